#!/usr/bin/env bash
# Runs the X11 input test on a private X server that keeps its keymap
# (-noreset: without it the server resets when xmodmap, its only client,
# disconnects, and drops the keymap), with é, € and ß each on a keycode of
# its own (free ones in Xvfb's keymap), so that xdotool types them as
# plain key presses. Usage: input_x11.sh TEST-PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
x_setup
X_NORESET=1 x_start_server 640x480
xmodmap -e 'keycode 93 = eacute' -e 'keycode 97 = EuroSign' -e 'keycode 103 = ssharp'
"$1"
