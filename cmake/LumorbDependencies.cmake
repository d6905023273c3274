# The framework's public dependencies: a program built on the framework
# needs them as well. Each line below finds one for this build and records
# it for the three ways a program takes the framework in: the CMake
# package's find_dependency, the pkg-config file's Requires and the Debian
# development package's Depends.
#
# lumorb_public_dependency(<find_package arguments...> PKGCONFIG <module> DEB <package>)
function(lumorb_public_dependency)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "PKGCONFIG;DEB" "")
  find_package(${ARG_UNPARSED_ARGUMENTS} REQUIRED)
  list(JOIN ARG_UNPARSED_ARGUMENTS " " find_args)
  set(LUMORB_FIND_DEPENDENCIES "${LUMORB_FIND_DEPENDENCIES}find_dependency(${find_args})\n" PARENT_SCOPE)
  set(LUMORB_PKGCONFIG_REQUIRES ${LUMORB_PKGCONFIG_REQUIRES} ${ARG_PKGCONFIG} PARENT_SCOPE)
  set(LUMORB_DEB_DEPENDS ${LUMORB_DEB_DEPENDS} ${ARG_DEB} PARENT_SCOPE)
endfunction()

lumorb_public_dependency(SDL2 CONFIG PKGCONFIG sdl2 DEB libsdl2-dev)
# SDL2's companions' CMake packages name their target after the library's
# kind: a static build (as for the web) gives only <name>::<name>-static.
# lumorb_companion_target(<variable> <name>) sets variable to the one there.
function(lumorb_companion_target variable name)
  if(TARGET ${name}::${name})
    set(${variable} ${name}::${name} PARENT_SCOPE)
  else()
    set(${variable} ${name}::${name}-static PARENT_SCOPE)
  endif()
endfunction()

lumorb_public_dependency(SDL2_ttf CONFIG PKGCONFIG SDL2_ttf DEB libsdl2-ttf-dev)
lumorb_companion_target(LUMORB_SDL2_TTF SDL2_ttf)
# On Windows zlib (under libpng) is linked in, as the CMake package does for
# programs: Windows has no zlib1.dll.
if(WIN32 AND NOT DEFINED ZLIB_USE_STATIC_LIBS)
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
lumorb_public_dependency(PNG PKGCONFIG libpng16 DEB libpng-dev)
lumorb_public_dependency(SDL2_mixer CONFIG PKGCONFIG SDL2_mixer DEB libsdl2-mixer-dev)
lumorb_companion_target(LUMORB_SDL2_MIXER SDL2_mixer)
# giflib, for the recorder's animated GIFs (CMake's own FindGIF; Debian's
# package has a pkg-config file, the web and Windows prefixes get one).
lumorb_public_dependency(GIF PKGCONFIG libgif DEB libgif-dev)
