#!/usr/bin/env bash
# The sketch example under a private Xvfb: a left drag leaves a line in the
# window, a pixel beside it keeps the paper colour, and closing the window
# ends the program with status 0. The drawing is done with no window manager,
# so that nothing moves the window under the pointer; one is started only
# to deliver the close request.
# Usage: sketch_e2e.sh path/to/sketch
set -euo pipefail
sketch=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

"$sketch" >"$work/out" 2>&1 &
app=$!
pids+=("$app")
window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Lumorb sketch' 2>/dev/null | head -1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || fail "no sketch window"
sleep 0.3  # a few frames, so the first picture is up

# Colour of window pixel (x, y) as #RRGGBB.
pixel() {
  import -window "$window" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}

paper=$(pixel 200 150)
# A drag from (100, 100) to (300, 200) passes through (200, 150).
xdotool mousemove --window "$window" 100 100 && sleep 0.1
xdotool mousedown 1 && sleep 0.1
for x in 150 200 250 300; do
  xdotool mousemove --window "$window" "$x" $((100 + (x - 100) / 2)) && sleep 0.05
done
xdotool mouseup 1 && sleep 0.3

on_line=$(pixel 200 150)
beside=$(pixel 200 100)
# The page is #F4F0E6 and the first ink #1B3A6B.
[[ $paper == "#F4F0E6" ]] || fail "page is $paper before drawing"
[[ $on_line == "#1B3A6B" ]] || fail "pixel (200,150) on the line is $on_line"
[[ $beside == "$paper" ]] || fail "pixel (200,100) beside the line is $beside"

openbox >/dev/null 2>&1 &
pids+=($!)
# Ask until the window manager has taken the window over and passed it on.
for _ in $(seq 50); do
  wmctrl -c 'Lumorb sketch' 2>/dev/null || true
  sleep 0.2
  kill -0 "$app" 2>/dev/null || break
done
kill -0 "$app" 2>/dev/null && fail "sketch still running after its window was closed"
status=0
wait "$app" || status=$?
[[ $status == 0 ]] || fail "exit status $status; output: $(cat "$work/out")"
echo "line drawn ($paper -> $on_line), clean exit"
