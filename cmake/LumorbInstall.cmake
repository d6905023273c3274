# What `cmake --install` puts under the prefix, in two components:
#   dev      the framework for programs built on it: liblumorb.a, the public
#            headers under include/lumorb/ (not those in detail/, which are
#            internal), the CMake package and lumorb.pc;
#   runtime  the demo, bin/lumorb, with its manual page.
# Each component also gets the licence and the release notes in
# share/doc/<package>/, for the Debian package it becomes.
include(CMakePackageConfigHelpers)

set(LUMORB_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Lumorb)
set(LUMORB_PACKAGE_DEV liblumorb-dev)
set(LUMORB_PACKAGE_RUNTIME lumorb)

install(TARGETS lumorb_framework EXPORT LumorbTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
foreach(dir IN LISTS LUMORB_PUBLIC_HEADER_DIRS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumorb
    COMPONENT dev FILES_MATCHING PATTERN "*.h" PATTERN detail EXCLUDE)
endforeach()

# The CMake package. The targets file finds the prefix from its own place,
# so an installed tree can be moved or unpacked anywhere.
install(EXPORT LumorbTargets NAMESPACE Lumorb:: DESTINATION ${LUMORB_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/LumorbConfig.cmake.in LumorbConfig.cmake
  INSTALL_DESTINATION ${LUMORB_CMAKE_DIR})
# Before 1.0 a minor release may break programs, so 0.4 accepts only 0.4.x;
# from 1.0 on, any release of the same major version.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(compatibility SameMinorVersion)
else()
  set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(LumorbConfigVersion.cmake COMPATIBILITY ${compatibility})
install(FILES ${PROJECT_BINARY_DIR}/LumorbConfig.cmake ${PROJECT_BINARY_DIR}/LumorbConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/LumorbProgram.cmake DESTINATION ${LUMORB_CMAKE_DIR} COMPONENT dev)
# On the web, the list of JavaScript library functions SDL2's audio needs
# linked and the script that mounts the save folder (see src/CMakeLists.txt).
if(EMSCRIPTEN)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/web/audio-functions.json ${PROJECT_SOURCE_DIR}/cmake/web/save-folder.js
    DESTINATION ${LUMORB_CMAKE_DIR} COMPONENT dev)
endif()

# The pkg-config file. Its prefix is a path relative to the file's own
# folder, so that it, too, works wherever the tree lies.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH LUMORB_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" LUMORB_PC_PREFIX ${LUMORB_PC_PREFIX})
list(JOIN LUMORB_PKGCONFIG_REQUIRES " " LUMORB_PC_REQUIRES)
configure_file(cmake/lumorb.pc.in lumorb.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/lumorb.pc DESTINATION ${pc_dir} COMPONENT dev)

# The licence in Debian's machine-readable copyright format, from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)\n\n(.*)" found "${license}")
if(NOT found)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) <holder>\" line followed by the licence text")
endif()
set(LUMORB_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" text)
string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
string(REPLACE "\n" "\n " text "${text}")
set(LUMORB_LICENSE_TEXT " ${text}")
configure_file(packaging/copyright.in copyright @ONLY)

# lumorb_gzip(<file> <variable>): <file>.gz, made in the build, named in
# <variable>. Debian wants manual pages and changelogs gzipped; -n keeps
# time stamps out of the archive.
function(lumorb_gzip source variable)
  get_filename_component(name ${source} NAME)
  set(gz ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9nc ${source} > ${gz}
    DEPENDS ${source} VERBATIM)
  add_custom_target(lumorb_gzip_${name} ALL DEPENDS ${gz})
  set(${variable} ${gz} PARENT_SCOPE)
endfunction()

# The release notes, in Debian's changelog format: each release adds its
# entry on top, for the version above.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog top LIMIT_COUNT 1)
if(NOT top MATCHES "^lumorb \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the first entry is not for version ${PROJECT_VERSION}")
endif()
lumorb_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog_gz)

set(components dev)
if(TARGET lumorb)
  list(APPEND components runtime)
  install(TARGETS lumorb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  configure_file(packaging/lumorb.6.in packaging/lumorb.6 @ONLY)
  lumorb_gzip(${PROJECT_BINARY_DIR}/packaging/lumorb.6 man_gz)
  install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT runtime)
endif()
foreach(component IN LISTS components)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${LUMORB_PACKAGE_${upper}} COMPONENT ${component})
endforeach()
