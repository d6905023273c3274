# lumorb_add_program: a program on the framework, built the same way for
# Linux, for the web and for Windows. Part of the CMake package
# (find_package(Lumorb) defines it) and used by the project's own programs.
#
# lumorb_add_program(<name> SOURCES <file>... [ASSETS <file>...]
#                    [LICENSES <file>...]
#                    [OUTPUT_NAME <file name>] [TITLE <title>] [TEXT <text>])
#
# Builds the executable <name> (its file named OUTPUT_NAME if given) from
# SOURCES, linked with Lumorb::framework (and SDL2main where SDL2 has one).
# ASSETS are files the program reads, found with AssetPath
# (<lumorb/platform/AssetPath.h>): a relative path is taken from the
# current source folder and keeps that path beside the program
# (ASSETS images/sun.png is AssetPath("images/sun.png")); an absolute one
# goes beside it by its file name. A changed asset relinks the program, so
# it is copied or packed again. These stop the configuration with an error
# naming the asset: a file that does not exist or is a folder; a relative
# path that climbs out of the source folder (../x); a place that is the
# program's own file name or begins with it as a folder (compared without
# letter case, with and without .exe, on every system); two assets, the
# same file or not, going to one place (letter case aside). Then:
#   Linux      the assets are copied beside the program in the build folder;
#   the web    (emcmake) the program is a page, <file name>.html with its
#              .js and .wasm, its assets packed into the page's files at
#              "/", which is AssetPath's folder there; when main returns, the
#              program ends;
#   Windows    (MinGW) the assets are copied beside the program, and
#              `cmake --install` and `cpack` put the program, its assets and
#              the DLLs it loads (SDL2.dll and the like; the C++ runtime and
#              zlib are linked in) into one folder, with the licences of the
#              libraries in licenses/: cpack makes <project>-<version>-win64.zip
#              of it, which runs on Windows with nothing else installed.
#              A project that includes CPack itself keeps its own settings.
# LICENSES are the program's own licence files (a bundled font's, for
# instance), a relative path taken from the current source folder: each
# goes by its file name into licenses/<file name of the program>/, beside
# the framework's own licences (licenses/lumorb/, licenses/SDL2/ and the
# rest): in the Windows folder and ZIP, and beside the program in the build
# folder (on the web, the page's folder). A changed licence file relinks
# the program, so it is copied again. These stop the configuration with an
# error naming the file: a file that does not exist or is a folder; two
# files of one name (letter case aside); a program whose folder there would
# be one of the framework's own (lumorb, or a folder the dependency
# prefixes or the framework's prefix hold under share/licenses/, letter
# case aside).
# TITLE and TEXT name and describe the page in this project's own site.
include_guard(GLOBAL)

function(lumorb_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT_NAME;TITLE;TEXT" "SOURCES;ASSETS;LICENSES")
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "lumorb_add_program(${name}): no SOURCES given")
  endif()
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "lumorb_add_program(${name}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME})
  endif()
  target_link_libraries(${name} PRIVATE Lumorb::framework)
  if(TARGET SDL2::SDL2main)
    target_link_libraries(${name} PRIVATE SDL2::SDL2main)
  endif()

  # In this project's own build, install() options for the programs (the
  # Windows ZIP's component); another project installs them plainly.
  set(install_options ${LUMORB_PROGRAM_INSTALL_OPTIONS})
  # The program's own file, which no asset may replace or make a folder of:
  # compared without letter case and with and without .exe, on every
  # system, so that a list of assets that works on one works on all.
  if(ARG_OUTPUT_NAME)
    set(program_file ${ARG_OUTPUT_NAME})
  else()
    set(program_file ${name})
  endif()
  string(TOLOWER "${program_file}" program_key)
  set(places)  # each asset's place, lower case, in the order given
  set(sources) # the file each place takes, in the same order
  foreach(asset IN LISTS ARG_ASSETS)
    if(IS_ABSOLUTE "${asset}")
      set(file ${asset})
      get_filename_component(where ${asset} NAME)
    else()
      set(file ${CMAKE_CURRENT_SOURCE_DIR}/${asset})
      cmake_path(NORMAL_PATH asset OUTPUT_VARIABLE where)
    endif()
    if(where STREQUAL "" OR where STREQUAL ".." OR where MATCHES "^\\.\\./")
      message(FATAL_ERROR "lumorb_add_program(${name}): asset ${asset} would lie outside the program's "
        "folder; a relative asset path may not climb above the source folder with ..")
    endif()
    string(REGEX REPLACE "/.*" "" top "${where}")
    string(TOLOWER "${top}" top)
    if(top STREQUAL program_key OR top STREQUAL "${program_key}.exe")
      message(FATAL_ERROR "lumorb_add_program(${name}): asset ${asset} would take the place of the "
        "program's own file, ${program_file}")
    endif()
    string(TOLOWER "${where}" key)
    lumorb__claim_file(${name} asset ${asset} ${file} "${key}" "${where} beside the program" places sources)
    if(EMSCRIPTEN)
      target_link_options(${name} PRIVATE "SHELL:--preload-file ${file}@/${where}")
    else()
      get_filename_component(folder ${where} DIRECTORY)
      add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${name}>/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} $<TARGET_FILE_DIR:${name}>/${where}
        VERBATIM)
      if(WIN32)
        install(FILES ${file} DESTINATION ./${folder} ${install_options})
      endif()
    endif()
  endforeach()

  if(ARG_LICENSES)
    lumorb__program_licenses(${name} ${program_file} "${install_options}" ${ARG_LICENSES})
  endif()

  if(EMSCRIPTEN)
    if(COMMAND lumorb_web_page)
      # This project's site: its page template and index.
      if(NOT ARG_TITLE)
        set(ARG_TITLE ${name})
      endif()
      lumorb_web_page(${name} TITLE "${ARG_TITLE}" TEXT "${ARG_TEXT}")
    else()
      # emcc's own page around the canvas. Lumorb::framework brings
      # -sMINIFY_HTML=0, which the page needs with Debian's emcc.
      set_target_properties(${name} PROPERTIES SUFFIX .html)
      target_link_options(${name} PRIVATE -sEXIT_RUNTIME=1)
    endif()
  elseif(WIN32)
    install(TARGETS ${name} RUNTIME DESTINATION . ${install_options})
    install(FILES $<TARGET_RUNTIME_DLLS:${name}> DESTINATION . ${install_options})
    if(NOT DEFINED LUMORB_PROGRAM_INSTALL_OPTIONS)
      lumorb__program_package()
    endif()
  endif()
endfunction()

# lumorb__claim_file(<name> <kind> <given> <file> <key> <destination> <keys> <files>):
# stops the configuration unless file, given to program name as given, is
# a file that no earlier one goes to the same place: keys and files are
# the lists of the places (key, lower case) and files so far, to which it
# is added. kind names it in the errors ("asset", "licence file"),
# destination says where it goes. The program depends on the file.
function(lumorb__claim_file name kind given file key destination keys_var files_var)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "lumorb_add_program(${name}): no ${kind} ${file}")
  endif()
  if(IS_DIRECTORY ${file})
    message(FATAL_ERROR "lumorb_add_program(${name}): ${kind} ${given} is a folder; list its files")
  endif()
  list(FIND ${keys_var} "${key}" other)
  if(other GREATER_EQUAL 0)
    list(GET ${files_var} ${other} other_file)
    message(FATAL_ERROR "lumorb_add_program(${name}): ${kind}s ${other_file} and ${file} both go to ${destination}")
  endif()
  list(APPEND ${keys_var} "${key}")
  list(APPEND ${files_var} "${file}")
  set(${keys_var} "${${keys_var}}" PARENT_SCOPE)
  set(${files_var} "${${files_var}}" PARENT_SCOPE)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()

# The framework's own licence folders, lower case: lumorb and those under
# share/licenses/ in the dependency prefixes and the framework's prefix.
function(lumorb__framework_licence_folders variable)
  set(folders lumorb)
  foreach(prefix IN LISTS CMAKE_PREFIX_PATH LUMORB_PREFIX)
    file(GLOB entries LIST_DIRECTORIES true ${prefix}/share/licenses/*)
    foreach(entry IN LISTS entries)
      if(IS_DIRECTORY ${entry})
        get_filename_component(folder ${entry} NAME)
        string(TOLOWER "${folder}" folder)
        list(APPEND folders ${folder})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${variable} ${folders} PARENT_SCOPE)
endfunction()

# lumorb__program_licenses(<name> <program file> <install options> <file>...):
# the LICENSES checks and copies described above.
function(lumorb__program_licenses name program_file install_options)
  string(TOLOWER "${program_file}" key)
  lumorb__framework_licence_folders(reserved)
  if(key IN_LIST reserved)
    message(FATAL_ERROR "lumorb_add_program(${name}): its licence files would go to licenses/${program_file}/, "
      "which holds the framework's own licence files; give the program another OUTPUT_NAME")
  endif()
  set(names)  # each file's name, lower case, in the order given
  set(files)
  foreach(licence IN LISTS ARGN)
    if(IS_ABSOLUTE "${licence}")
      set(file ${licence})
    else()
      set(file ${CMAKE_CURRENT_SOURCE_DIR}/${licence})
    endif()
    get_filename_component(file_name ${file} NAME)
    string(TOLOWER "${file_name}" lower)
    lumorb__claim_file(${name} "licence file" ${licence} ${file} "${lower}" "licenses/${program_file}/${file_name}"
      names files)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${name}>/licenses/${program_file}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} $<TARGET_FILE_DIR:${name}>/licenses/${program_file}/${file_name}
      VERBATIM)
    if(WIN32)
      install(FILES ${file} DESTINATION licenses/${program_file} ${install_options})
    endif()
  endforeach()
endfunction()

# Once per project, for another project's Windows programs: the licences
# the framework's prefix carries (its own and its libraries') into the
# installed folder, and a ZIP package made by cpack unless the project
# includes CPack itself.
function(lumorb__program_package)
  get_property(done GLOBAL PROPERTY LUMORB_PROGRAM_PACKAGE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY LUMORB_PROGRAM_PACKAGE ON)
  if(LUMORB_PREFIX AND IS_DIRECTORY ${LUMORB_PREFIX}/share/licenses)
    install(DIRECTORY ${LUMORB_PREFIX}/share/licenses/ DESTINATION licenses)
  endif()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lumorb__program_cpack)
endfunction()

# At the end of the top folder's CMakeLists.txt: CPack for a ZIP of one
# folder, <project>-<version>-win64, unless the project set CPack up itself.
function(lumorb__program_cpack)
  if(DEFINED CPACK_OUTPUT_CONFIG_FILE)
    return()
  endif()
  set(package ${CMAKE_PROJECT_NAME})
  if(CMAKE_PROJECT_VERSION)
    string(APPEND package -${CMAKE_PROJECT_VERSION})
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${package}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endfunction()
