#!/usr/bin/env bash
# The web build's tests: builds the pages (scripts/build-web.sh) and the
# native field_image, then loads every page in headless Chromium
# (tests/web/run.mjs): the demo's canvas must equal the native exact picture
# of the balls the page drew, the sketch must draw, stamp, save and quit on
# the mouse and keyboard, a program built on the installed framework with
# its usual CMake file (tests/consumer) must pass its own checks, and no page
# may log an error.
#
# Usage: scripts/test-web.sh [WEB-BUILD-DIR] [NATIVE-RELEASE-BUILD-DIR]
#   (default: build-web and build; the native build is configured if needed)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=$(realpath -m "${1:-$root/build-web}")
native=$(realpath -m "${2:-$root/build}")

"$root/scripts/build-web.sh" "$web"

if [[ ! -f $native/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON >/dev/null
fi
cmake --build "$native" --target lumorb_field_image --parallel 2 >/dev/null

# The consumer program, with find_package against the web prefix, as a page
# that ends with the program's exit status.
consumer=$web/consumer
rm -rf "$consumer"
mkdir -p "$consumer/src"
cp "$root/tests/consumer/main.cpp" "$root/tests/consumer/find_package/CMakeLists.txt" "$consumer/src/"
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1
emcmake cmake -G Ninja -S "$consumer/src" -B "$consumer/build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_FIND_ROOT_PATH="$web/prefix" -DCMAKE_EXECUTABLE_SUFFIX=.html \
  -DCMAKE_EXE_LINKER_FLAGS="-sEXIT_RUNTIME=1 -sMINIFY_HTML=0" >"$consumer/build.log" 2>&1 &&
  cmake --build "$consumer/build" >>"$consumer/build.log" 2>&1 || { cat "$consumer/build.log"; exit 1; }

node "$root/tests/web/run.mjs" "$web/build/site" "$web/node/node_modules" "$native/tests/e2e/field_image" \
  "$consumer/build"
