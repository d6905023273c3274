# Cross-building for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 multiarch packages (libsdl2-dev:arm64
# and so on); the programs run under qemu-aarch64, so that CTest and
# GoogleTest's test discovery can start them:
#   cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries, headers and CMake packages come from the cross compiler's own
# tree and from the multiarch directories (/usr/lib/aarch64-linux-gnu,
# chosen by the library architecture above); programs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The programs load the C library of the multiarch package libc6:arm64,
# found by its dynamic loader /lib/ld-linux-aarch64.so.1: "-L /" makes qemu
# take that one. The cross compiler's loader (-L /usr/aarch64-linux-gnu)
# comes from another build of glibc; paired with the multiarch C library it
# makes forked children and SDL2's initialisation hang.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
