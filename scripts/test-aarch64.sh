#!/usr/bin/env bash
# Cross-builds the framework, the demo and the tests for 64-bit ARM
# (build-aarch64/, Release, warnings as errors) and runs the unit tests
# under qemu-aarch64; then checks that the exact picture of a few seeds is
# the same, byte for byte, as the x86-64 Release build's (build/). Called by
# scripts/test.sh; it expects what scripts/setup.sh installs.
#
# No kind of unit test is left out: with the C library and loader of the
# multiarch packages (see cmake/aarch64-linux-gnu.cmake), forked children
# and SDL2 itself run under qemu-aarch64 as they do natively.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# long double is IEEE binary128 on aarch64, done in software, and slower
# still under emulation: the exact pass takes seconds per scene there, so
# the field pass is compared with it on ten seeded scenes, not 200.
echo "Building build-aarch64"
cmake -S . -B build-aarch64 --toolchain cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON -DLUMORB_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS=-DLUMORB_TEST_SEED_SCENES=10 >/dev/null
cmake --build build-aarch64 --parallel "$jobs" >build-aarch64/build.log 2>&1 || { cat build-aarch64/build.log; exit 1; }
ctest --test-dir build-aarch64 --output-on-failure --parallel "$jobs" -L unit

echo "Comparing the exact pictures of x86-64 and aarch64"
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel "$jobs" --target lumorb_field_image >/dev/null
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for seed in 1 42 1765700027; do
  build/tests/e2e/field_image "$seed" "$dir/x86-64.ppm"
  # The same emulator as in cmake/aarch64-linux-gnu.cmake.
  qemu-aarch64 -L / build-aarch64/tests/e2e/field_image "$seed" "$dir/aarch64.ppm"
  cmp "$dir/x86-64.ppm" "$dir/aarch64.ppm"
done
