#!/usr/bin/env bash
# Runs the X11 input test on a private X server that keeps its keymap
# (-noreset: without it the server resets when xmodmap, its only client,
# disconnects, and drops the keymap), with é, € and ß each on a keycode of
# its own (free ones in Xvfb's keymap), so that xdotool types them as
# plain key presses. Usage: input_x11.sh TEST-PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
x_setup
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$X_TMP/display" >"$X_TMP/xvfb.log" 2>&1 &
X_PIDS+=($!)
x_wait_for "$X_TIMEOUT" test -s "$X_TMP/display" || { x_fail "Xvfb did not start" "$X_TMP/xvfb.log"; exit 1; }
export DISPLAY=":$(<"$X_TMP/display")"
xmodmap -e 'keycode 93 = eacute' -e 'keycode 97 = EuroSign' -e 'keycode 103 = ssharp'
"$1"
