# Cross-building for 64-bit Windows with Debian's MinGW-w64 compiler
# (g++-mingw-w64-x86-64-posix: the POSIX thread model, which std::thread
# needs); the programs run under Wine, so that CTest and GoogleTest's test
# discovery can start them:
#   cmake -S . -B build-windows --toolchain cmake/x86_64-w64-mingw32.cmake \
#     -DCMAKE_PREFIX_PATH="<SDL2, libpng... built for MinGW>"
# scripts/build-windows.sh builds those libraries and the whole project.
# The framework's prefix for Windows (build-windows/prefix) carries this file
# in lib/cmake/Lumorb/, with the libraries beside the framework: used from
# there, it adds that prefix to the search paths itself, so a program of
# one's own needs only
#   cmake -S . -B build-windows --toolchain <prefix>/lib/cmake/Lumorb/x86_64-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries, headers and CMake packages from the MinGW tree (zlib among them)
# and from the prefixes in CMAKE_PREFIX_PATH, never from the host's own
# (Debian's libpng-dev has a libpng16.a too); programs are the host's.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/LumorbConfig.cmake)
  get_filename_component(lumorb_prefix ${CMAKE_CURRENT_LIST_DIR}/../../.. ABSOLUTE)
  if(NOT lumorb_prefix IN_LIST CMAKE_PREFIX_PATH)
    list(APPEND CMAKE_PREFIX_PATH ${lumorb_prefix})
  endif()
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every library that has a static archive is linked in (the C++ and GCC
# runtimes, the POSIX thread layer libwinpthread, zlib...), so that a
# program needs no MinGW DLL beside it; a library named by its import
# library, as SDL2's CMake package names SDL2.dll's, stays a DLL.
# The libraries built here as DLLs (SDL2.dll) take the same flag.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Windows keeps the stack aligned to 16 bytes only, and GCC does not realign
# it for the 32- and 64-byte AVX values it spills there: the assembler makes
# every aligned vector move an unaligned one, which is as fast on aligned
# data, so that the AVX2 and AVX-512 code of the field kernel cannot fault.
set(CMAKE_C_FLAGS_INIT -Wa,-muse-unaligned-vector-move)
set(CMAKE_CXX_FLAGS_INIT -Wa,-muse-unaligned-vector-move)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
