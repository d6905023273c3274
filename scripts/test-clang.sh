#!/usr/bin/env bash
# Builds everything with clang (build-clang/, Release, warnings as errors)
# and runs the unit tests there. scripts/test.sh calls it after the GCC
# builds; it expects what scripts/setup.sh installs.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "Building build-clang"
CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON >/dev/null
cmake --build build-clang --parallel "$(nproc)" >build-clang/build.log 2>&1 || { cat build-clang/build.log; exit 1; }
ctest --test-dir build-clang --output-on-failure --parallel "$(nproc)" -L unit
