# Shared by the scripts that check lumorb_add_program's errors at configure
# time: each makes a project under WORK that includes PROGRAM, configures it
# once per case and expects each bad case to stop with its own message.

foreach(variable PROGRAM WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "${CMAKE_SCRIPT_MODE_FILE}: ${variable} not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
set(source ${WORK}/source)
set(outside ${WORK}/outside)
if(GENERATOR)
  set(generator -G ${GENERATOR})
endif()
set(failed 0)

# configure_with(SETTINGS RESULT OUTPUT [ARGS...]): configures the project in
# ${source} with SETTINGS written to its settings.cmake first, in one build
# folder throughout, with any further cmake arguments.
function(configure_with settings result output)
  file(WRITE ${source}/settings.cmake "${settings}")
  execute_process(COMMAND ${CMAKE_COMMAND} ${generator} -S ${source} -B ${WORK}/build ${ARGN}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

# expect_error(CASE PROGRAM EXPECTED STATUS OUTPUT): a case that must have
# stopped with lumorb_add_program(PROGRAM)'s message EXPECTED (CMake wraps
# long messages, so spaces match any white space); else the test fails.
function(expect_error case program expected status output)
  string(REGEX REPLACE "([][+.*?()^$\\\\|])" "\\\\\\1" pattern "${expected}")
  string(REPLACE " " "[ \t\n]+" pattern "${pattern}")
  if(status EQUAL 0)
    message(SEND_ERROR "${case}: configured, expected \"${expected}\"")
    set(failed 1 PARENT_SCOPE)
  elseif(NOT output MATCHES "lumorb_add_program\\(${program}\\):[ \t\n]+${pattern}")
    message(SEND_ERROR "${case}: expected \"${expected}\", got:\n${output}")
    set(failed 1 PARENT_SCOPE)
  endif()
endfunction()

# The work folder goes once every case has passed; else it is kept to look at.
macro(finish)
  if(NOT failed)
    file(REMOVE_RECURSE ${WORK})
  endif()
endmacro()
