#!/usr/bin/env bash
# The rocks example under a private X server, played on a clock that moves
# only when this test moves it (libfaketime reads the time from a file at
# every call; the game takes 10 steps for each tenth of a second the test
# adds, and keys change only while the clock stands still), so that the
# game plays the same every run, however fast the machine:
#   - Up held thrusts the ship, Left and then Right held turn it while
#     Space fires again and again; with the clock standing still, the
#     window, shown at twice the buffer's size, equals the golden picture
#     pixel for pixel (the turned sprite, smooth rocks and shots, thick-line
#     debris where shots hit);
#   - P pauses over a dimmed picture; F12 then saves it as
#     screenshot-0001.png in the game's save folder, the buffer's 320x240
#     pixels, which equal the window's picture at half its size;
#   - Escape ends it with status 0.
# Usage: rocks_e2e.sh ROCKS GOLDEN-PNG
# LUMORB_UPDATE_GOLDEN=1 writes the window's picture as the golden one.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
game=$(realpath "$1")
golden=$2
title="Lumorb rocks"

x_setup
x_start_server
x_start_stepped "$game"
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"
sleep 0.3
key() { xdotool key "$1" && sleep 0.2; }

xdotool keydown Up && sleep 0.2
x_advance 3
xdotool keyup Up && sleep 0.2
xdotool keydown Left && sleep 0.2
for ((n = 0; n < 8; n++)); do key space; x_advance 1; done
xdotool keyup Left && sleep 0.2
x_advance 3
xdotool keydown Right && sleep 0.2
for ((n = 0; n < 6; n++)); do key space; x_advance 1; done
xdotool keyup Right && sleep 0.2
x_advance 2
# The clock stands still: every frame from here shows the same picture.
sleep 0.3

x_capture "$X_WINDOW" "$X_TMP/frame.png"
[[ $(identify -format '%wx%h' "$X_TMP/frame.png") == 640x480 ]] ||
  x_fail "the window is $(identify -format '%wx%h' "$X_TMP/frame.png"), not 640x480"
if [[ ${LUMORB_UPDATE_GOLDEN:-} == 1 ]]; then
  convert "$X_TMP/frame.png" -alpha off -strip -define png:exclude-chunks=date,time "PNG24:$golden"
else
  compare -metric AE -alpha off "$golden" "$X_TMP/frame.png" null: 2>"$X_TMP/ae" ||
    x_fail "the game's frame differs from $golden in $(<"$X_TMP/ae") pixels"
fi

# P pauses over a dimmed picture.
key p
x_capture "$X_WINDOW" "$X_TMP/paused.png"
[[ $(convert "$X_TMP/paused.png" -format '%[fx:mean]' info:) < $(convert "$X_TMP/frame.png" -format '%[fx:mean]' info:) ]] ||
  x_fail "P did not dim the picture"
shots=$XDG_DATA_HOME/Lumorb/rocks
key F12
x_wait_for 10 test -f "$shots/screenshot-0001.png" || x_fail "F12 saved no screenshot in $shots" "$X_TMP/out"
convert "$X_TMP/paused.png" -sample 50% -alpha off "PNG24:$X_TMP/half.png"
compare -metric AE -alpha off "$X_TMP/half.png" "$shots/screenshot-0001.png" null: 2>"$X_TMP/ae" ||
  x_fail "the screenshot differs from the window's picture in $(<"$X_TMP/ae") pixels"

key Escape
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
