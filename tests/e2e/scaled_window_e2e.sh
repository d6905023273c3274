#!/usr/bin/env bash
# A window opened with window options (tests/e2e/scaled_window.cpp: a 40x30
# buffer at x3, resizable) under a private X server with openbox:
#   - the window is 120x90 and shows every buffer pixel as a 3x3 block,
#     exactly (the buffer the program saved, enlarged without smoothing);
#   - resized by the window manager to 250x120, it shows the buffer at x4
#     (the largest whole scale that fits 120 rows), centred between two
#     black bars 45 pixels wide, exactly;
#   - a click arrives as the buffer pixel under it, and one on a bar as the
#     nearest edge pixel, outside;
#   - full-screen fills the 1024x768 screen with the buffer at x25, centred;
#     back from full-screen the window has its 250x120 again, where it was;
#   - with vsync switched on and off again, frames keep coming;
#   - Escape ends it with status 0.
# Usage: scaled_window_e2e.sh SCALED_WINDOW
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
program=$(realpath "$1")
title="Lumorb scaled window"

x_setup
x_start_server
x_start_wm
buffer=$X_TMP/buffer.png
x_start_demo "$program" "$buffer"
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"  # keys go to the focused window
sleep 0.3                               # a few frames, so the picture is up

printed_line() { grep -qx "$1" "$X_TMP/out"; }
expect_printed() { x_wait_for 5 printed_line "$1" || x_fail "\"$1\" not printed" "$X_TMP/out"; }
window_size() { xwininfo -id "$X_WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }
# The window's top-left corner on the screen, as X Y.
window_place() {
  xwininfo -id "$X_WINDOW" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 } END { print x " " y }'
}
size_is() { [[ $(window_size) == "$1" ]]; }
expect_size() { x_wait_for 5 size_is "$1" || x_fail "the window is $(window_size), not $1"; }
# Colour of window pixel (x, y) as #RRGGBB.
pixel() {
  import -window "$X_WINDOW" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}
expect_pixel() { # X Y COLOUR WHAT
  local got
  got=$(pixel "$1" "$2")
  [[ $got == "$3" ]] || x_fail "pixel ($1,$2) $4 is $got, not $3"
}
# expect_picture NAME WIDTH HEIGHT SCALE X Y: the window's content equals
# the buffer enlarged SCALE times without smoothing, at (X, Y) on black.
expect_picture() {
  x_capture "$X_WINDOW" "$X_TMP/$1-shot.png"
  convert -size "$2x$3" xc:black \( "$buffer" -filter point -resize "$((100 * $4))%" \) \
    -geometry "+$5+$6" -composite "$X_TMP/$1-expected.png"
  compare -metric AE -alpha off "$X_TMP/$1-expected.png" "$X_TMP/$1-shot.png" null: 2>"$X_TMP/ae" ||
    x_fail "$1: the window differs from the buffer at x$4 in $(<"$X_TMP/ae") pixels"
}
key() { xdotool key "$1" && sleep 0.2; }

expect_printed ready
expect_size 120x90
expect_picture opened 120 90 3 0 0
# Buffer pixel (10, 7) is red 10 + 6 * 10, green 10 + 8 * 7, blue 255
# (10 xor 7 is odd); (0, 0) is red 10, green 10, blue 128.
expect_pixel 31 22 '#4642FF' "in buffer pixel (10, 7)'s block"
expect_pixel 0 0 '#0A0A80' "in buffer pixel (0, 0)'s block"

wmctrl -i -r "$X_WINDOW" -e 0,-1,-1,250,120
expect_size 250x120
expect_printed resized
sleep 0.3
expect_picture resized 250 120 4 45 0
expect_pixel 44 60 '#000000' "on the left bar"
expect_pixel 205 60 '#000000' "on the right bar"
expect_pixel 204 119 '#F4F280' "in buffer pixel (39, 29)'s block"

# Window (86, 30) is drawable (86, 30): buffer ((86 - 45) / 4, 30 / 4).
xdotool mousemove --window "$X_WINDOW" 86 30 click 1
expect_printed "click 10 7 inside"
xdotool mousemove --window "$X_WINDOW" 10 50 click 1
expect_printed "click 0 12 outside"

place=$(window_place)
[[ $place =~ ^-?[0-9]+\ -?[0-9]+$ ]] || x_fail "no window position in xwininfo's report: \"$place\""
key f
expect_printed "fullscreen 1"
expect_size 1024x768
sleep 0.3
# min(1024 / 40, 768 / 30) = 25: 1000x750, from (12, 9).
expect_picture fullscreen 1024 768 25 12 9
key f
expect_printed "fullscreen 0"
expect_size 250x120
sleep 0.3
[[ $(window_place) == "$place" ]] || x_fail "back from full-screen the window is at $(window_place), not $place"
expect_picture restored 250 120 4 45 0

# frames_advance: two reports half a second apart, the second at least 10
# frames on (at 60 a second, 30 are due).
reports=0
frame_report() { grep -c '^frame ' "$X_TMP/out" || true; }
reported() { (($(frame_report) >= reports)); }
frames_advance() {
  key p
  reports=$((reports + 1))
  x_wait_for 5 reported || x_fail "no frame report"
  sleep 0.5
  key p
  reports=$((reports + 1))
  x_wait_for 5 reported || x_fail "no frame report"
  local a b
  a=$(grep '^frame ' "$X_TMP/out" | tail -n2 | head -n1 | cut -d' ' -f2)
  b=$(grep '^frame ' "$X_TMP/out" | tail -n1 | cut -d' ' -f2)
  ((b - a >= 10)) || x_fail "$1: only $((b - a)) frames in half a second"
}
key v
expect_printed "vsync 1"
frames_advance "vsync on"
key v
expect_printed "vsync 0"
frames_advance "vsync off"

key Escape
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
