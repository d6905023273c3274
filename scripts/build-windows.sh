#!/usr/bin/env bash
# Cross-builds everything for 64-bit Windows with MinGW-w64: installs what is
# missing (scripts/setup.sh windows), builds SDL2, libpng and the other
# libraries from Debian's sources once into ~/.cache/lumorb/windows
# (scripts/windows-deps.sh), then the demo lumorb.exe, the examples, the
# framework and its tests (which scripts/test-windows.sh runs under Wine),
# installs the framework for MinGW programs (static library, headers, CMake
# package) and makes the ZIP for Windows users.
#
# Usage: scripts/build-windows.sh [BUILD-DIR]   (default build-windows)
#   BUILD-DIR/lumorb.exe, BUILD-DIR/examples/*.exe   the programs
#   BUILD-DIR/prefix/                                the installed framework, with
#                                                    every library it needs
#   BUILD-DIR/packages/lumorb-<version>-win64.zip    the ZIP
# Compiler warnings are errors. LUMORB_JOBS sets the parallel jobs (2).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build-windows}")
jobs=${LUMORB_JOBS:-2}

scripts/setup.sh windows
prefixes=$(scripts/windows-deps.sh)

echo "Building $build"
# Ninja for a new build folder; one made before keeps its generator.
generator=(-G Ninja)
if [[ -f $build/CMakeCache.txt ]]; then generator=(); fi
mkdir -p "$build"
# zlib linked in, as libpng is: the programs need no zlib1.dll.
cmake -S . -B "$build" "${generator[@]}" --toolchain cmake/x86_64-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Release \
  -DLUMORB_WERROR=ON -DLUMORB_BUILD_BENCHMARKS=OFF -DZLIB_USE_STATIC_LIBS=ON \
  -DCMAKE_PREFIX_PATH="$prefixes" -DCMAKE_INSTALL_PREFIX="$build/prefix" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" --parallel "$jobs" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
# The framework's prefix for MinGW programs holds every library it needs as
# well, with their CMake packages, DLLs and licences, and the toolchain file:
# that one prefix builds any program.
rm -rf "$build/prefix" && mkdir -p "$build/prefix"
IFS=';' read -ra dependency_prefixes <<<"$prefixes"
for dir in "${dependency_prefixes[@]}"; do cp -a "$dir/." "$build/prefix/"; done
cmake --install "$build" >"$build/install.log" 2>&1 || { cat "$build/install.log"; exit 1; }
(cd "$build" && cpack -G ZIP >cpack.log 2>&1) || { cat "$build/cpack.log"; exit 1; }
ls "$build"/packages/*.zip
