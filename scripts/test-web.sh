#!/usr/bin/env bash
# The web build's tests: builds the pages (scripts/build-web.sh) and the
# native field_image, then loads every page in headless Chromium
# (tests/web/run.mjs): the demo's canvas must equal the native exact picture
# of the balls the page drew, the sketch must draw, stamp, save and quit on
# the mouse and keyboard, a program built on the installed framework with
# its usual CMake file (tests/consumer) must pass its own checks, the audio
# probe's page must play what the native probe plays, sample for sample,
# the synth must show and sound a held note, text typed into the text
# probe's page must reach it through CInput byte for byte (none before text
# input is on), fingers touched on the touch probe's page (several at once,
# through the DevTools protocol's touch events) must reach it through CInput
# in their slots at their buffer pixels, each tap counted once, the save
# probe's page must find after a reload what it saved in its save folder
# (IndexedDB), the README's own program built
# with the README's web command must show its picture and end with status 0
# on Escape, and no page may log an error.
# Last, the field pass in the browser must take at most twice native SSE4's
# time, and the anti-aliased shapes drawn in the browser must equal the
# native build's, checksum for checksum (scripts/bench-web.sh --check).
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
cmake --build "$native" --target lumorb_field_image lumorb_audio_probe --parallel 2 >/dev/null

# The consumer program, with find_package against the web prefix, as emcc
# makes a program by default; the test's page hosts it and reads its exit
# status.
consumer=$web/consumer
mkdir -p "$consumer/src"
for file in tests/consumer/main.cpp tests/consumer/find_package/CMakeLists.txt; do
  cmp -s "$root/$file" "$consumer/src/$(basename "$file")" || cp "$root/$file" "$consumer/src/"
done
export EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1
{
  [[ -f $consumer/build/CMakeCache.txt ]] ||
    emcmake cmake -G Ninja -S "$consumer/src" -B "$consumer/build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_FIND_ROOT_PATH="$web/prefix" -DCMAKE_EXE_LINKER_FLAGS=-sEXIT_RUNTIME=1
  cmake --build "$consumer/build"
} >"$consumer/build.log" 2>&1 || { cat "$consumer/build.log"; exit 1; }

# The README's own program, built in a new folder with the README's web
# command against the prefix alone, in a plain environment: the package
# itself sets what emcc needs.
source "$root/tests/e2e/own_program.sh"
own=$web/own
rm -rf "$own"
own_program_folder "$own"
command=$(own_program_command 2)
(cd "$own" && env -u NODE_PATH -u EMSDK_PYTHON -u EMCC_SKIP_SANITY_CHECK LUMORB_WEB="$web/prefix" \
  bash -c "$command") >"$own.log" 2>&1 || { cat "$own.log"; echo "the README's web command failed"; exit 1; }

node "$root/tests/web/run.mjs" "$web/build/site" "$web/node/node_modules" "$native/tests/e2e/field_image" \
  "$consumer/build" "$native/tests/audio_probe" "$own/build-web" "$(own_program_sun_colour)"

"$root/scripts/bench-web.sh" --check 15 "$web" "$native"
