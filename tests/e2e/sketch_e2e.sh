#!/usr/bin/env bash
# The sketch example under a private X server, driven with the mouse and the
# keyboard, with the wall clock frozen so that the saved file's name is known:
#   - a left drag leaves a line in the first ink; key 3 picks the third ink
#     for the next line; O picks the circle tool: a drag of 40 pixels leaves
#     a circle of radius 40 around where it started; a middle click stamps
#     the sprite (its pixels over the paper, exactly);
#   - the bar along the bottom shows the ink chosen and the keys in text;
#   - S saves the page as sketch-<date>-<time>.png in the current folder and
#     prints that name; the file equals the window's content pixel for pixel
#     above the bar, which is not part of the page;
#   - S where that name is taken by a folder prints the error line, and the
#     program goes on: C clears the page;
#   - Escape ends it with status 0.
# A second run checks that closing the window ends it too. The drawing is
# done with no window manager, so that nothing moves the window under the
# pointer; one is started only to deliver the close request.
# Usage: sketch_e2e.sh SKETCH [LAUNCHER]
#   LAUNCHER runs the program (wine for sketch.exe); there the clock is not
#   frozen, and the saved file's name is checked by its form.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
sketch=$(realpath "$1")
launcher=${2:-}
stamp=$(dirname "$sketch")/sketch-stamp.png
title="Lumorb sketch - drag: line (left), box (right); middle: stamp; 1-6: ink; C: clear; S: save; Esc: quit"
when='2026-12-14 15:30:12'  # UTC, as x_start_demo_at sets TZ
saved=sketch-20261214-153012.png
paper='#F4F0E6'

x_setup
x_start_server
mkdir "$X_TMP/pages"
cd "$X_TMP/pages"  # where the sketch saves
if [[ -n $launcher ]]; then
  x_start_demo "$launcher" "$sketch"
else
  x_start_demo_at "$when" "$sketch"
fi
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"  # keys go to the focused window
sleep 0.3                               # a few frames, so the first picture is up

# Colour of window pixel (x, y) as #RRGGBB.
pixel() {
  import -window "$X_WINDOW" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}
expect_pixel() { # X Y COLOUR WHAT
  local got
  got=$(pixel "$1" "$2")
  [[ $got == "$3" ]] || x_fail "pixel ($1,$2) $4 is $got, not $3"
}
key() { xdotool key "$1" && sleep 0.2; }
# drag X0 Y0 X1 Y1: a left drag in four steps.
drag() {
  xdotool mousemove --window "$X_WINDOW" "$1" "$2" && sleep 0.1
  xdotool mousedown 1 && sleep 0.1
  local i
  for i in 1 2 3 4; do
    xdotool mousemove --window "$X_WINDOW" $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4)) && sleep 0.05
  done
  xdotool mouseup 1 && sleep 0.3
}
# Lines printed so far (Windows' line ends made plain).
printed() { tr -d '\r' <"$X_TMP/out"; }
printed_lines() { wc -l <"$X_TMP/out"; }
printed_at_least() { (($(printed_lines) >= $1)); }

# The first picture is up once the paper shows (after a few frames; under
# Wine after a second or more).
paper_shown() { [[ $(pixel 200 150) == "$paper" ]]; }
x_wait_for "$X_TIMEOUT" paper_shown || expect_pixel 200 150 "$paper" "before drawing"
drag 100 100 300 200  # passes through (200, 150)
expect_pixel 200 150 '#1B3A6B' "on the first line (first ink)"
expect_pixel 200 100 "$paper" "beside the line"

key 3
drag 100 300 300 300
expect_pixel 200 300 '#1E8449' "on the second line (third ink)"

# The bar: its swatch holds the ink, its text the bar's text colour (the
# stem of the "I" of "Ink" at column 6).
bar_top=466
expect_pixel 30 $((bar_top + 6)) '#1E8449' "in the bar's swatch"
expect_pixel 6 $((bar_top + 6)) '#F4F0E6' "on the bar's text"

key o
drag 450 300 490 300
expect_pixel 450 260 '#1E8449' "at the top of the circle"
expect_pixel 410 300 '#1E8449' "at the left of the circle"
expect_pixel 450 300 "$paper" "at the circle's centre"
key l

# The stamp, 24 x 24, centred on (450, 150): its top-left pixel is (438, 138).
xdotool mousemove --window "$X_WINDOW" 450 150 && sleep 0.1
xdotool click 2 && sleep 0.3
x_capture "$X_WINDOW" "$X_TMP/stamped.png"
convert "$stamp" -background "$paper" -flatten "$X_TMP/stamp-on-paper.png"
convert "$X_TMP/stamped.png" -crop 24x24+438+138 +repage "$X_TMP/stamp-shown.png"
compare -metric AE "$X_TMP/stamp-on-paper.png" "$X_TMP/stamp-shown.png" null: 2>"$X_TMP/ae" ||
  x_fail "the stamp differs from $stamp on paper in $(<"$X_TMP/ae") pixels"

key s
x_wait_for 5 printed_at_least 1 || x_fail "nothing printed after S" "$X_TMP/err"
# Under a launcher the name holds the date and time the page was saved at.
if [[ -n $launcher && $(printed) =~ ^sketch-[0-9]{8}-[0-9]{6}\.png$ ]]; then saved=$(printed); fi
[[ $(printed) == "$saved" ]] || x_fail "printed \"$(printed)\", not \"$saved\""
[[ -f $saved ]] || x_fail "no file $saved in the current folder"
x_capture "$X_WINDOW" "$X_TMP/shot.png"
[[ $(identify -format '%wx%h' "$saved") == 640x480 ]] || x_fail "$saved is $(identify -format '%wx%h' "$saved")"
convert "$saved" -crop "640x$bar_top+0+0" +repage "$X_TMP/page-above-bar.png"
convert "$X_TMP/shot.png" -crop "640x$bar_top+0+0" +repage "$X_TMP/shot-above-bar.png"
compare -metric AE -alpha off "$X_TMP/page-above-bar.png" "$X_TMP/shot-above-bar.png" null: 2>"$X_TMP/ae" ||
  x_fail "the saved page differs from the window in $(<"$X_TMP/ae") pixels"
[[ $(convert "$saved" -crop "640x14+0+$bar_top" -unique-colors -format '%k' info:) == 1 ]] ||
  x_fail "the saved page holds more than paper under the bar"

# The same name taken by a folder: one error line, and the program goes on.
# Under a launcher the clock runs on: the names of the next 20 seconds are
# all taken by folders, and the error names one of them.
rm "$saved"
folders=1
if [[ -n $launcher ]]; then
  now=$(date +%s)
  for ((folders = 0; folders < 20; folders++)); do
    mkdir "$(date -d "@$((now + folders))" +sketch-%Y%m%d-%H%M%S.png)"
  done
else
  mkdir "$saved"
fi
key s
x_wait_for 5 printed_at_least 2 || x_fail "nothing printed after the second S" "$X_TMP/err"
error=$(printed | sed -n 2p)
if [[ -n $launcher && $error =~ ^(sketch-[0-9]{8}-[0-9]{6}\.png):\  && -d ${BASH_REMATCH[1]} ]]; then
  saved=${BASH_REMATCH[1]}
fi
[[ $error == "$saved: cannot save: Is a directory" ]] || x_fail "error line \"$error\""
[[ -z $(find . -mindepth 1 -not -type d) && $(ls -A | wc -l) == "$folders" ]] ||
  x_fail "files left behind: $(find . -mindepth 1)"

key c
expect_pixel 200 150 "$paper" "on the first line after C"
expect_pixel 450 150 "$paper" "on the stamp after C"

# Ctrl+C copies the ink as text (natively; under Wine the clipboard is
# Wine's own).
if [[ -z $launcher ]]; then
  key ctrl+c
  copied=$(xclip -selection clipboard -o) || x_fail "nothing on the clipboard after Ctrl+C"
  [[ $copied == '#1E8449' ]] || x_fail "Ctrl+C copied \"$copied\", not #1E8449"
fi

# The wheel zooms about the pointer: at x2 a line on row 100 under the
# pointer covers window rows 100 and 101.
drag 100 100 300 100
xdotool mousemove --window "$X_WINDOW" 200 100 && sleep 0.1
expect_pixel 200 101 "$paper" "under the line before zooming"
xdotool click 4 && sleep 0.3
expect_pixel 200 101 '#1E8449' "under the line zoomed in"
expect_pixel 200 102 "$paper" "two rows under the line zoomed in"
expect_pixel 100 100 '#1E8449' "on the line's left part zoomed in"
xdotool click 5 && sleep 0.3
expect_pixel 200 101 "$paper" "under the line zoomed out again"
key c

key Escape
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
[[ $(printed_lines) == 2 ]] || x_fail "printed more than two lines: $(printed)"

# Closing the window ends the program too.
x_start_demo ${launcher:+"$launcher"} "$sketch"
x_wait_window "$title"
x_start_wm
# Ask until the window manager has taken the window over and passed it on.
asked_to_close() { wmctrl -c "$title" 2>/dev/null || true; x_gone "$X_DEMO"; }
x_wait_for "$X_TIMEOUT" asked_to_close || x_fail "sketch still running after its window was closed"
x_wait_exit "$X_DEMO" 1
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS" "$X_TMP/err"
