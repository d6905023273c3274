#!/usr/bin/env bash
# Typed text beyond ASCII through SDL2's X11 driver into CInput, typed
# with xdotool on a keymap that holds every character (x_map_text): read
# as typed while the program runs, and when the program was stopped for
# the whole typing, as on a loaded machine, and reads every press at once
# when it goes on.
# Usage: typed_text_e2e.sh TYPED_TEXT-PROGRAM
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
program=$1
text='Hi, Zoë Ω€ ß!'

x_setup
x_start_server 640x480
x_map_text "$text"
typed() { [[ $(tr -d '\n' <"$X_TMP/out") == "$text" ]]; }
for mode in running stopped; do
  x_start_demo "$program"
  x_wait_window "Lumorb typed text"
  xdotool windowfocus --sync "$X_WINDOW"
  [[ $mode == running ]] || kill -STOP "$X_DEMO"
  xdotool type --delay 20 "$text"
  [[ $mode == running ]] || kill -CONT "$X_DEMO"
  x_wait_for 10 typed || x_fail "typed \"$text\" into the program $mode, it read \"$(tr -d '\n' <"$X_TMP/out")\"" "$X_TMP/err"
  xdotool key Escape
  x_wait_exit "$X_DEMO" "$X_TIMEOUT"
  [[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
done
