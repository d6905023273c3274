# lumorb_add_program's checks of its LICENSES, at configure time: a project
# that calls it with one program name and list of licence files after
# another, each bad one expected to stop the configuration with its own
# message, beside a dependency prefix that holds a licence folder of its
# own (share/licenses/SDL2/). A good list configures first, so that each
# failure is the list's alone.
# Usage: cmake -DPROGRAM=<LumorbProgram.cmake> -DWORK=<folder> [-DGENERATOR=<name>] -P program_licenses_test.cmake
foreach(variable PROGRAM WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "program_licenses_test: ${variable} not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
set(source ${WORK}/source)
set(outside ${WORK}/outside)
set(prefix ${WORK}/prefix)
file(MAKE_DIRECTORY ${source}/fonts ${outside} ${prefix}/share/licenses/SDL2)
foreach(file source/main.cpp source/fonts/OFL.txt source/COPYING outside/ofl.TXT prefix/share/licenses/SDL2/LICENSE.txt)
  file(WRITE ${WORK}/${file} "")
endforeach()
file(WRITE ${source}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(licences LANGUAGES CXX)
add_library(Lumorb::framework INTERFACE IMPORTED)
include(${PROGRAM})
include(\${CMAKE_CURRENT_SOURCE_DIR}/licences.cmake)
lumorb_add_program(game SOURCES main.cpp OUTPUT_NAME \${NAME} LICENSES \${LICENSES})
")
if(GENERATOR)
  set(generator -G ${GENERATOR})
endif()

# configure NAME LICENCES RESULT OUTPUT: configures the project with this
# program file name and list of licence files ("|" between them), in one
# build folder throughout.
function(configure name licences result output)
  string(REPLACE "|" ";" licences "${licences}")
  file(WRITE ${source}/licences.cmake "set(NAME [==[${name}]==])\nset(LICENSES [==[${licences}]==])\n")
  execute_process(COMMAND ${CMAKE_COMMAND} ${generator} -S ${source} -B ${WORK}/build
    -DCMAKE_PREFIX_PATH=${prefix}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

configure(game "fonts/OFL.txt|COPYING|x.txt" status out)
if(status EQUAL 0)
  message(FATAL_ERROR "a missing licence file (x.txt) configured:\n${out}")
endif()
configure(game "fonts/OFL.txt|COPYING|${outside}/../source/main.cpp" status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "good licence files did not configure:\n${out}")
endif()

# Each case: the program's file name, its licence files, then the message
# expected (a regular expression; CMake wraps long messages, so spaces
# match any white space).
set(cases
  game "COPYING|missing.txt"                "no licence file ${source}/missing.txt"
  game "fonts"                              "licence file fonts is a folder"
  game "fonts/OFL.txt|${outside}/ofl.TXT"
      "licence files ${source}/fonts/OFL.txt and ${outside}/ofl.TXT both go to licenses/game/ofl.TXT"
  sdl2 "COPYING"
      "its licence files would go to licenses/sdl2/, which holds the framework's own licence files"
  Lumorb "COPYING"
      "its licence files would go to licenses/Lumorb/, which holds the framework's own licence files")
set(failed 0)
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} name)
  list(GET cases ${j} licences)
  list(GET cases ${k} expected)
  string(REGEX REPLACE "([][+.*?()^$\\\\|])" "\\\\\\1" pattern "${expected}")
  string(REPLACE " " "[ \t\n]+" pattern "${pattern}")
  configure(${name} "${licences}" status out)
  if(status EQUAL 0)
    message(SEND_ERROR "${name} LICENSES ${licences}: configured, expected \"${expected}\"")
    set(failed 1)
  elseif(NOT out MATCHES "lumorb_add_program\\(game\\):[ \t\n]+${pattern}")
    message(SEND_ERROR "${name} LICENSES ${licences}: expected \"${expected}\", got:\n${out}")
    set(failed 1)
  endif()
endforeach()
if(NOT failed)
  file(REMOVE_RECURSE ${WORK})
endif()
