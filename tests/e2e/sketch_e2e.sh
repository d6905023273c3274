#!/usr/bin/env bash
# The sketch example under a private X server: a left drag leaves a line in
# the window, a pixel beside it keeps the paper colour, and closing the
# window ends the program with status 0. The drawing is done with no window
# manager, so that nothing moves the window under the pointer; one is
# started only to deliver the close request.
# Usage: sketch_e2e.sh SKETCH
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
sketch=$1
title="Lumorb sketch - left drag: line, right drag: box, right click: clear"

x_setup
x_start_server
x_start_demo "$sketch"
x_wait_window "$title"
sleep 0.3  # a few frames, so the first picture is up

# Colour of window pixel (x, y) as #RRGGBB.
pixel() {
  import -window "$X_WINDOW" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}

paper=$(pixel 200 150)
# A drag from (100, 100) to (300, 200) passes through (200, 150).
xdotool mousemove --window "$X_WINDOW" 100 100 && sleep 0.1
xdotool mousedown 1 && sleep 0.1
for x in 150 200 250 300; do
  xdotool mousemove --window "$X_WINDOW" "$x" $((100 + (x - 100) / 2)) && sleep 0.05
done
xdotool mouseup 1 && sleep 0.3

on_line=$(pixel 200 150)
beside=$(pixel 200 100)
# The page is #F4F0E6 and the first ink #1B3A6B.
[[ $paper == "#F4F0E6" ]] || x_fail "page is $paper before drawing"
[[ $on_line == "#1B3A6B" ]] || x_fail "pixel (200,150) on the line is $on_line"
[[ $beside == "$paper" ]] || x_fail "pixel (200,100) beside the line is $beside"

x_start_wm
# Ask until the window manager has taken the window over and passed it on.
asked_to_close() { wmctrl -c "$title" 2>/dev/null || true; x_gone "$X_DEMO"; }
x_wait_for "$X_TIMEOUT" asked_to_close || x_fail "sketch still running after its window was closed"
x_wait_exit "$X_DEMO" 1
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS" "$X_TMP/err"
