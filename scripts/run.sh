#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel --target lumorb >build/build.log 2>&1 || { cat build/build.log; exit 1; }
exec build/lumorb "$@"
