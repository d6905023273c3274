#!/usr/bin/env bash
# The web build's tests: builds the pages (scripts/build-web.sh) and the
# native field_image, then loads every page in headless Chromium
# (tests/web/run.mjs): the demo's canvas must equal the native exact picture
# of the balls the page drew, the sketch must draw, stamp, save and quit on
# the mouse and keyboard, and no page may log an error.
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

# puppeteer-core, as the lock file pins it, in the web build's folder; it
# drives Debian's Chromium and downloads no browser of its own.
node_dir=$web/node
if [[ ! -d $node_dir/node_modules ]] || ! cmp -s "$root/tests/web/package-lock.json" "$node_dir/package-lock.json"; then
  rm -rf "$node_dir"
  mkdir -p "$node_dir"
  cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$node_dir/"
  (cd "$node_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

node "$root/tests/web/run.mjs" "$web/build/site" "$native/tests/e2e/field_image" "$node_dir/node_modules"
