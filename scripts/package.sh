#!/usr/bin/env bash
# Makes the Debian packages in build-package/packages/: lumorb (the demo)
# and liblumorb-dev (the framework: static library, headers, CMake package,
# pkg-config file). A Release build for the prefix /usr of the demo and the
# framework alone, then cpack. Prints the packages' paths.
# Install them with: apt install ./build-package/packages/*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
dir=build-package

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLUMORB_BUILD_TESTS=OFF -DLUMORB_BUILD_BENCHMARKS=OFF -DLUMORB_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; exit 1; }
rm -rf "$dir/packages"
(cd "$dir" && cpack >cpack.log 2>&1) || { cat "$dir/cpack.log"; exit 1; }
ls "$dir"/packages/*.deb
