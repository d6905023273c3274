# The ZIP for Windows users (cpack in a build for Windows; made by
# scripts/build-windows.sh): one folder lumorb-<version>-win64 with the
# demo lumorb.exe, the example programs with the files they load, the DLLs
# they need (SDL2.dll and the like, found from the imported targets they
# link) and, under licenses/, the licence of each thing they carry: ours,
# and those the dependency prefixes in CMAKE_PREFIX_PATH hold under
# share/licenses/<name>/ (scripts/windows-deps.sh puts them there).
# Its install component, zip, is left out of a plain `cmake --install`, which
# installs the framework for MinGW programs as on Linux, with the licence
# and the toolchain file: scripts/build-windows.sh adds the libraries'
# prefixes, so that the one prefix builds any program (see the toolchain).
# The programs, their files and DLLs are installed into it by
# lumorb_add_program (LUMORB_PROGRAM_INSTALL_OPTIONS in CMakeLists.txt).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION licenses/lumorb RENAME LICENSE.txt
  COMPONENT zip EXCLUDE_FROM_ALL)
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  if(IS_DIRECTORY ${prefix}/share/licenses)
    install(DIRECTORY ${prefix}/share/licenses/ DESTINATION licenses COMPONENT zip EXCLUDE_FROM_ALL)
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/lumorb
  RENAME LICENSE.txt COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/x86_64-w64-mingw32.cmake DESTINATION ${LUMORB_CMAKE_DIR} COMPONENT dev)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGE_FILE_NAME lumorb-${PROJECT_VERSION}-win64)
# The zip component alone, in one archive with one folder.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zip)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
