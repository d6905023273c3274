# Debian packages from the install components, made by cpack in a build
# configured for the prefix /usr (scripts/package.sh):
#   lumorb         the demo; its Depends computed from the binary's libraries;
#   liblumorb-dev  the framework for programs built on it; it depends on the
#                  -dev packages of the framework's public dependencies.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Lumorb 4 developers <lumorb4@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE lumorb)
set(CPACK_COMPONENTS_ALL dev)

if(TARGET lumorb)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${LUMORB_PACKAGE_RUNTIME})
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_RUNTIME_DESCRIPTION [[metaballs drawn in software on SDL2
Lumorb 4 opens a 600x600 window, places six metaballs at random positions
with random strengths and, frame after frame, computes their field for all
360,000 pixels on the CPU, with the widest vector instructions the
processor offers, and shows it in grey levels until the window is closed.
It takes no options and reads and writes no files.]])
endif()

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${LUMORB_PACKAGE_DEV})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
list(JOIN LUMORB_DEB_DEPENDS ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_DEV_DESCRIPTION [[small 2-D framebuffer framework on SDL2
The framework under the Lumorb 4 demo, as a static library for C++20
programs: an error-checking wrapper over the SDL2 calls it needs, a
framebuffer screen with pixel access, keyboard, mouse and quit input, a
millisecond stopwatch and delay, raster primitives (rectangle outline,
filled rectangle, line), images in memory with PNG files in and out
(libpng) and sprite blitting, text in a built-in bitmap font and in
TrueType fonts (SDL2_ttf), sound effects, music and generated audio
(SDL2_mixer), recordings of the screen as animated GIFs (giflib), and a
two-dimensional vector.
.
This package holds the library, its headers under /usr/include/lumorb, a
CMake package (find_package(Lumorb)) and a pkg-config file (lumorb).]])

include(CPack)
