#!/usr/bin/env bash
# Runs the X11 input test on a private X server whose keymap holds é, €
# and ß each on a key of its own (x_map_text), so that xdotool types them
# as plain key presses. Usage: input_x11.sh TEST-PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
x_setup
x_start_server 640x480
x_map_text 'é€ß'
"$1"
