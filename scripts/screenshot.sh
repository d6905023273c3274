#!/usr/bin/env bash
# Makes docs/screenshot.png: the demo's window under a private X server,
# with the wall clock frozen so that the seed, and so the picture, is
# always the same.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/xvfb.sh

when='2025-12-14 08:13:47'
scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --parallel --target lumorb >/dev/null

x_setup
x_start_server
x_start_demo_at "$when" build/lumorb
x_wait_window "Lumorb 4"

# No pixel of the field is darker than grey 14, so a capture without black
# shows a whole frame.
frame_shown() {
  x_capture "$X_WINDOW" "$X_TMP/shot.png" &&
    [[ $(convert "$X_TMP/shot.png" -format '%[fx:minima]' info:) != 0 ]]
}
x_wait_for "$X_TIMEOUT" frame_shown || x_fail "no frame appeared in the window" "$X_TMP/import.log"
mkdir -p docs
cp "$X_TMP/shot.png" docs/screenshot.png
echo "docs/screenshot.png"
