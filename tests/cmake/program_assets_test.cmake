# lumorb_add_program's checks of its ASSETS, at configure time: a project
# that calls it with one list of assets after another, each bad list
# expected to stop the configuration with its own message. A good list
# configures first, so that each failure is the list's alone.
# Usage: cmake -DPROGRAM=<LumorbProgram.cmake> -DWORK=<folder> [-DGENERATOR=<name>] -P program_assets_test.cmake
include(${CMAKE_CURRENT_LIST_DIR}/ProgramTest.cmake)
file(MAKE_DIRECTORY ${source}/images ${outside}/a ${outside}/b)
foreach(file source/main.cpp source/stamp.png source/images/stamp.png source/Sun.exe
    outside/a/sheet.png outside/b/sheet.png outside/a/Stamp.png)
  file(WRITE ${WORK}/${file} "")
endforeach()
file(WRITE ${source}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(assets LANGUAGES CXX)
add_library(Lumorb::framework INTERFACE IMPORTED)
include(${PROGRAM})
include(\${CMAKE_CURRENT_SOURCE_DIR}/settings.cmake)
lumorb_add_program(sun SOURCES main.cpp ASSETS \${ASSETS})
")
# configure ASSETS RESULT OUTPUT: configures the project with this list of
# assets ("|" between them).
function(configure assets result output)
  string(REPLACE "|" ";" assets "${assets}")
  configure_with("set(ASSETS [==[${assets}]==])\n" status out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

configure("images/stamp.png|stamp.png|${outside}/a/sheet.png|images/../images/../stamp2.png" status out)
if(status EQUAL 0)
  message(FATAL_ERROR "a missing asset (stamp2.png) configured:\n${out}")
endif()
configure("images/stamp.png|./stamp.png|${outside}/a/sheet.png" status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "good assets did not configure:\n${out}")
endif()

# Each case: the list of assets, then the message expected.
set(cases
  "../main.cpp"                                 "asset ../main.cpp would lie outside the program's folder"
  "images/../../source/stamp.png"               "asset images/../../source/stamp.png would lie outside the program's folder"
  "images/.."                                   "asset images/.. is a folder"
  "images"                                      "asset images is a folder"
  "Sun.exe"                                     "asset Sun.exe would take the place of the program's own file, sun"
  "images/../sun"                               "asset images/../sun would take the place of the program's own file, sun"
  "${outside}/a/SUN"                            "asset ${outside}/a/SUN would take the place of the program's own file, sun"
  "sun.exe/stamp.png"                           "asset sun.exe/stamp.png would take the place of the program's own file, sun"
  "${outside}/a/sheet.png|${source}/main.cpp|x" "no asset ${source}/x"
  "main.cpp|images/stamp.png|${outside}/a/../../source/main.cpp"
      "assets ${source}/main.cpp and ${outside}/a/../../source/main.cpp both go to main.cpp beside the program"
  "${outside}/a/sheet.png|${outside}/b/sheet.png"
      "assets ${outside}/a/sheet.png and ${outside}/b/sheet.png both go to sheet.png beside the program"
  "stamp.png|${outside}/a/Stamp.png"
      "assets ${source}/stamp.png and ${outside}/a/Stamp.png both go to Stamp.png beside the program"
  "images/stamp.png|images/./stamp.png"
      "assets ${source}/images/stamp.png and ${source}/images/./stamp.png both go to images/stamp.png beside the program")
list(LENGTH cases length)
math(EXPR last "${length} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} assets)
  list(GET cases ${j} expected)
  configure("${assets}" status out)
  expect_error("ASSETS ${assets}" sun "${expected}" "${status}" "${out}")
endforeach()
finish()
