# lumorb_add_program's checks of its LICENSES, at configure time: a project
# that calls it with one program name and list of licence files after
# another, each bad one expected to stop the configuration with its own
# message, beside a dependency prefix that holds a licence folder of its
# own (share/licenses/SDL2/). A good list configures first, so that each
# failure is the list's alone.
# Usage: cmake -DPROGRAM=<LumorbProgram.cmake> -DWORK=<folder> [-DGENERATOR=<name>] -P program_licenses_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ProgramTest.cmake)
set(prefix ${WORK}/prefix)
file(MAKE_DIRECTORY ${source}/fonts ${outside} ${prefix}/share/licenses/SDL2)
foreach(file source/main.cpp source/fonts/OFL.txt source/COPYING outside/ofl.TXT prefix/share/licenses/SDL2/LICENSE.txt)
  file(WRITE ${WORK}/${file} "")
endforeach()
file(WRITE ${source}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(licences LANGUAGES CXX)
add_library(Lumorb::framework INTERFACE IMPORTED)
include(${PROGRAM})
include(\${CMAKE_CURRENT_SOURCE_DIR}/settings.cmake)
lumorb_add_program(game SOURCES main.cpp OUTPUT_NAME \${NAME} LICENSES \${LICENSES})
")
# configure NAME LICENCES RESULT OUTPUT: configures the project with this
# program file name and list of licence files ("|" between them).
function(configure name licences result output)
  string(REPLACE "|" ";" licences "${licences}")
  configure_with("set(NAME [==[${name}]==])\nset(LICENSES [==[${licences}]==])\n" status out
    -DCMAKE_PREFIX_PATH=${prefix})
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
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
# expected.
set(cases
  game "COPYING|missing.txt"                "no licence file ${source}/missing.txt"
  game "fonts"                              "licence file fonts is a folder"
  game "fonts/OFL.txt|${outside}/ofl.TXT"
      "licence files ${source}/fonts/OFL.txt and ${outside}/ofl.TXT both go to licenses/game/ofl.TXT"
  sdl2 "COPYING"
      "its licence files would go to licenses/sdl2/, which holds the framework's own licence files"
  Lumorb "COPYING"
      "its licence files would go to licenses/Lumorb/, which holds the framework's own licence files")
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} name)
  list(GET cases ${j} licences)
  list(GET cases ${k} expected)
  configure(${name} "${licences}" status out)
  expect_error("${name} LICENSES ${licences}" game "${expected}" "${status}" "${out}")
endforeach()
finish()
