#!/usr/bin/env bash
# The camera example under a private X server, on a clock that moves only
# when this test moves it (see rocks_e2e.sh), so that it runs the same every
# run:
#   - Up held drives the rover and the camera follows: the world scrolls
#     under a rover that stays near the middle;
#   - X held zooms in and E held turns the camera; with the clock standing
#     still, the window, shown at twice the buffer's size, equals the golden
#     picture pixel for pixel (smooth shapes, lines and text through a
#     turned and zoomed camera);
#   - a click drops a flag where the pointer is;
#   - Escape ends it with status 0.
# Usage: camera_e2e.sh CAMERA GOLDEN-PNG
# LUMORB_UPDATE_GOLDEN=1 writes the window's picture as the golden one.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
program=$(realpath "$1")
golden=$2
title="Lumorb camera"

x_setup
x_start_server
x_start_stepped "$program"
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"
xdotool mousemove --window "$X_WINDOW" 600 440 && sleep 0.1
x_advance 2
sleep 0.3
x_capture "$X_WINDOW" "$X_TMP/start.png"
[[ $(identify -format '%wx%h' "$X_TMP/start.png") == 640x480 ]] ||
  x_fail "the window is $(identify -format '%wx%h' "$X_TMP/start.png"), not 640x480"

# Driving up: the picture changes, the rover (yellow) stays in the middle.
xdotool keydown Up && sleep 0.2
x_advance 10
xdotool keyup Up && sleep 0.2
x_advance 10
sleep 0.3
x_capture "$X_WINDOW" "$X_TMP/driven.png"
changed=$(compare -metric AE -alpha off "$X_TMP/start.png" "$X_TMP/driven.png" null: 2>&1 || true)
((${changed%% *} > 1000)) || x_fail "driving changed only $changed pixels"
yellow=$(convert "$X_TMP/driven.png" -crop 80x80+280+200 +repage -fill black +opaque 'rgb(250,210,90)' \
  -fill white -opaque 'rgb(250,210,90)' -format '%[fx:mean*w*h]' info:)
((${yellow%.*} > 50)) || x_fail "the rover is not in the middle ($yellow pixels of its colour there)"

xdotool keydown x keydown e && sleep 0.2
x_advance 5
xdotool keyup x keyup e && sleep 0.2
x_advance 5
sleep 0.3  # the clock stands still: every frame from here shows the same picture
x_capture "$X_WINDOW" "$X_TMP/frame.png"
if [[ ${LUMORB_UPDATE_GOLDEN:-} == 1 ]]; then
  convert "$X_TMP/frame.png" -alpha off -strip -define png:exclude-chunks=date,time "PNG24:$golden"
else
  compare -metric AE -alpha off "$golden" "$X_TMP/frame.png" null: 2>"$X_TMP/ae" ||
    x_fail "the frame differs from $golden in $(<"$X_TMP/ae") pixels"
fi

# A click drops a flag (red) near the pointer: its pole stands on the
# point clicked, 18 world units long, turned and zoomed with the camera.
xdotool mousemove --window "$X_WINDOW" 200 300 && sleep 0.1
xdotool click 1 && sleep 0.3
x_capture "$X_WINDOW" "$X_TMP/flag.png"
red=$(convert "$X_TMP/flag.png" -crop 240x240+80+180 +repage -fill black +opaque 'rgb(230,60,60)' \
  -fill white -opaque 'rgb(230,60,60)' -format '%[fx:mean*w*h]' info:)
((${red%.*} > 20)) || x_fail "no flag where the click was ($red pixels of its colour there)"

xdotool key Escape && sleep 0.2
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
