#!/usr/bin/env bash
# End-to-end cases on Wayland: the program runs as a client of Weston,
# through SDL2's Wayland video driver, with no X11 to fall back on.
#
# Set-up: Weston's X11 backend draws its output into a window of a private
# Xvfb, which is where the tests look (import) and where xdotool's pointer
# and keys go in (the backend passes X input on to the focused client).
# Weston's headless backend would need no X server, but SDL2 2.26.5 (Debian
# 12) crashes inside SDL_Init on it: a fault of that SDL2, not of ours.
# Weston runs with its desktop shell: no panel, no animations, no idling,
# a plain background, and one output exactly the size of the client's
# window content, so the shell, which places a new window at random where
# its content fits, has one choice: the output's origin. The title bar
# that SDL2 draws above the content through libdecor's cairo plugin
# (Debian package libdecor-0-plugin-1-cairo; Weston draws none itself) is
# then above the output, out of sight, until the window is moved down.
# Everything runs in a scratch folder that is removed on exit, with the
# processes, on success and on failure.
#
# Usage: weston.sh CASE PROGRAM [FIELD_IMAGE]
#   CASE: picture | close | sigterm | any-driver | sketch | text
#   PROGRAM: the demo (the sketch example for CASE sketch, typed_text for
#   CASE text);
#   FIELD_IMAGE: the reference picture tool (picture only)
# A case is: w_start with the window's size, w_run the program with its
# arguments, then checks on the output, the exit status and what it printed.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"

W_BAR=24                  # the height of libdecor's title bar, above the content
W_BACKGROUND='#204080'    # the desktop, where no window is
W_SOCKET=lumorb-weston    # the Wayland display's name, in $XDG_RUNTIME_DIR

# w_start WIDTH HEIGHT [WESTON OPTION...]: Xvfb and Weston with an output of
# WIDTH x HEIGHT, and a Wayland display for it. With --no-input Weston has
# no seat, hence no pointer drawn over the window. A Weston that ends, or
# shows no output with the shell's background within $X_TIMEOUT (a fault
# outside the program under test), is stopped with its server, and both
# are tried once more on a fresh display.
w_start() {
  W_WIDTH=$1 W_HEIGHT=$2
  shift 2
  w__start "$@" && return 0
  x__note "$W_FAULT" "$X_TMP/weston.log"
  [[ -z $W_WESTON ]] || x__drop "$W_WESTON"
  x__drop "$X_SERVER"
  w__start "$@" || { x_fail "$W_FAULT, twice" "$X_TMP/weston.log"; return 1; }
}

# w__start [WESTON OPTION...]: one try of w_start; says why it failed in
# $W_FAULT.
w__start() {
  W_WESTON=
  W_FAULT="Xvfb did not start"
  x_start_server "${W_WIDTH}x${W_HEIGHT}" || return 1
  # Weston's X11 backend takes its keymap from the X server's layout name.
  [[ -z ${W_LAYOUT:-} ]] || setxkbmap -layout "$W_LAYOUT"
  W_RUNTIME=$X_TMP/runtime
  rm -rf "$W_RUNTIME"
  mkdir -m 700 "$W_RUNTIME"
  cat >"$X_TMP/weston.ini" <<EOF
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff${W_BACKGROUND#\#}
animation=none
close-animation=none
startup-animation=none
focus-animation=none
locking=false
[input-method]
path=
EOF
  XDG_RUNTIME_DIR=$W_RUNTIME weston --backend=x11-backend.so --use-pixman \
    --width="$W_WIDTH" --height="$W_HEIGHT" --socket="$W_SOCKET" \
    --config="$X_TMP/weston.ini" --log="$X_TMP/weston.log" "$@" >/dev/null 2>&1 &
  W_WESTON=$!
  X_PIDS+=("$W_WESTON")
  W_FAULT="Weston did not start"
  x_wait_for "$X_TIMEOUT" w__output_settled && ! x_gone "$W_WESTON" || return 1
  # The shell's background drawn: from now on, what covers it is a client's.
  W_FAULT="Weston shows no background"
  x_wait_for "$X_TIMEOUT" w__background || return 1
}

# Whether Weston has ended, or has its Wayland socket and its output's
# window ($W_OUTPUT).
w__output_settled() {
  x_gone "$W_WESTON" && return 0
  [[ -S $W_RUNTIME/$W_SOCKET ]] || return 1
  W_OUTPUT=$(x_windows "Weston Compositor - screen0")
  [[ -n $W_OUTPUT ]]
}
# Weston's X11 backend moves its pointer by the X pointer's motion, from
# wherever its own pointer starts (its cursor may hide the pixel looked at),
# held inside the output: it is placed exactly only where it enters the
# window, and the output fills the screen, so it never does. A move to the
# top-left corner, then one as wide and high as the output, leaves both
# pointers in the bottom-right corner, and from there they move together.
w__background() {
  xdotool mousemove 0 0 mousemove $((W_WIDTH - 1)) $((W_HEIGHT - 1))
  [[ $(w_pixel 0 0) == "$W_BACKGROUND" ]]
}

# The environment of a Wayland client of that Weston, with DISPLAY unset:
# SDL2's video driver is $W_DRIVER, or SDL2's own choice if that is empty.
W_DRIVER=wayland
w__client_env() {
  W_ENV=(env -u DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$W_RUNTIME" WAYLAND_DISPLAY="$W_SOCKET")
  [[ -z $W_DRIVER ]] || W_ENV+=(SDL_VIDEODRIVER="$W_DRIVER")
}

# w_run COMMAND...: x_start_demo as a Wayland client.
w_run() { w__client_env; x_start_demo "${W_ENV[@]}" "$@"; }

# w_run_at WHEN COMMAND...: the same with the wall clock frozen at WHEN
# (UTC), as x_start_demo_at does, but with libfaketime loaded straight into
# the program: $X_DEMO is then the program itself, which the clean-up must
# stop before Weston. (faketime(1) would be a parent that dies of SIGTERM
# and leaves the program running; SDL2 2.26.5 with libdecor does not end
# when its compositor goes, it spins.)
w_run_at() {
  local when=$1 lib
  shift
  lib=$(dpkg -L "libfaketime:$(dpkg --print-architecture)" | grep '/libfaketime\.so\.1$')
  w__client_env
  x_start_demo "${W_ENV[@]}" TZ=UTC LD_PRELOAD="$lib" FAKETIME="$when" \
    FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"
}

# w_capture FILE: Weston's output, as shown.
w_capture() { timeout 20 import -window "$W_OUTPUT" "$1" 2>>"$X_TMP/import.log"; }

# w_pixel X Y: the colour of output pixel (X, Y) as #RRGGBB.
w_pixel() {
  timeout 20 import -window "$W_OUTPUT" -crop "1x1+$1+$2" -depth 8 txt:- \
    2>>"$X_TMP/import.log" | sed -n 2p | grep -o '#[0-9A-F]\{6\}'
}

# No pixel of the background is left: the window's content covers the output
# (its decoration's shadow, mapped first, covers only some of it).
w__shown() {
  w_capture "$X_TMP/shown.png" || return 1
  local colours
  colours=$(convert "$X_TMP/shown.png" -format %c histogram:info:) || return 1
  [[ $colours != *" $W_BACKGROUND "* ]]
}

# w_wait_picture FILE WHAT: waits until the output equals the picture in
# FILE, pixel for pixel.
w_wait_picture() {
  w__same() {
    w_capture "$X_TMP/shot.png" && compare -metric AE "$1" "$X_TMP/shot.png" null: 2>"$X_TMP/ae"
  }
  x_wait_for "$X_TIMEOUT" w__same "$1" ||
    x_fail "the output differs from $2 in $(<"$X_TMP/ae") pixels" "$X_TMP/import.log"
}

# w_wait_window: waits until the window's content fills the output.
w_wait_window() {
  x_wait_for "$X_TIMEOUT" w__shown && return 0
  import -window "$W_OUTPUT" "$X_TMP/output.png" 2>/dev/null || true
  {
    echo "client running: $(kill -0 "$X_DEMO" 2>/dev/null && echo yes || echo no)"
    echo "client's standard error:"; cat "$X_TMP/err"
    echo "Weston's log:"; cat "$X_TMP/weston.log"
  } >"$X_TMP/diagnosis" 2>&1 || true
  x_fail "no window appeared in Weston's output" "$X_TMP/diagnosis"
}

# Pointer and keys, in output coordinates (the output fills the X screen).
# w_move X Y goes through a neighbouring pixel: Weston learns where the
# pointer is only from motion, and the pointer may be at (X, Y) already.
w_move() { xdotool mousemove $(($1 ^ 1)) "$2" mousemove "$1" "$2" && sleep 0.1; }
w_click() { w_move "$1" "$2" && xdotool click 1 && sleep 0.2; }
w_key() { xdotool key "$1" && sleep 0.2; }
# w_drag X0 Y0 X1 Y1: a left drag in four steps.
w_drag() {
  w_move "$1" "$2"
  xdotool mousedown 1 && sleep 0.1
  local i
  for ((i = 1; i <= 4; i++)); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4)) && sleep 0.05
  done
  xdotool mouseup 1 && sleep 0.3
}

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() { [[ $1 == "$2" ]] || x_fail "$3: got '$1', expected '$2'"; }

# w_expect_exit STATUS WHAT: the client ends within 10 s with STATUS.
w_expect_exit() {
  x_wait_exit "$X_DEMO" 10 || { x_fail "its standard error:" "$X_TMP/err"; return 1; }
  [[ $X_STATUS == "$1" ]] || x_fail "exit status $X_STATUS $2, expected $1" "$X_TMP/err"
}

case_name=$1
program=$(realpath "$2")
field_image=${3:-}

x_setup
case $case_name in
picture)
  # The demo seeds rand() with time(NULL): with the wall clock frozen at a
  # known second, the window shows the field for that seed, pixel for pixel.
  when='2025-12-14 08:13:47'
  seed=$(TZ=UTC date -d "$when" +%s)
  "$field_image" "$seed" "$X_TMP/expected.ppm"
  w_start 600 600 --no-input
  w_run_at "$when" "$program"
  w_wait_window
  w_wait_picture "$X_TMP/expected.ppm" "the field for seed $seed"
  ;;
close)
  # As a user does: the window dragged down with Super and the left
  # button until its title bar shows, then the close button clicked (16
  # pixels from the right, halfway down the bar). Status 0, nothing printed.
  w_start 600 600
  w_run "$program"
  w_wait_window
  xdotool keydown super
  w_drag 300 300 300 $((300 + 2 * W_BAR))
  xdotool keyup super
  expect_eq "$(w_pixel 300 0)" "$W_BACKGROUND" "output pixel (300,0) after moving the window down"
  w_click $((W_WIDTH - 16)) $((W_BAR + W_BAR / 2))
  w_expect_exit 0 "after the close button"
  expect_eq "$(<"$X_TMP/out")" "" "standard output"
  expect_eq "$(<"$X_TMP/err")" "" "standard error"
  ;;
sigterm)
  w_start 600 600
  w_run "$program"
  w_wait_window
  kill -TERM "$X_DEMO"
  w_expect_exit 0 "after SIGTERM"
  ;;
any-driver)
  # A Wayland session with no X server and no driver asked for: SDL2 finds
  # the Wayland display by itself, and the demo runs there.
  w_start 600 600
  W_DRIVER=
  w_run "$program"
  w_wait_window
  kill -TERM "$X_DEMO"
  w_expect_exit 0 "after SIGTERM"
  ;;
sketch)
  # A drag in the third ink, S to save, Escape to quit. With the wall clock
  # frozen the saved file's name is known.
  when='2026-12-14 15:30:12'
  saved=sketch-20261214-153012.png
  paper='#F4F0E6' ink3='#1E8449'
  w_start 640 480
  mkdir "$X_TMP/pages"
  cd "$X_TMP/pages" # where the sketch saves
  w_run_at "$when" "$program"
  w_wait_window
  expect_eq "$(w_pixel 200 150)" "$paper" "pixel (200,150) before drawing"
  w_key 3
  w_drag 100 100 300 200 # passes through (200, 150)
  expect_eq "$(w_pixel 200 150)" "$ink3" "pixel (200,150) on the line"
  w_key s
  printed() { [[ -s $X_TMP/out ]]; }
  x_wait_for 5 printed || x_fail "nothing printed after S" "$X_TMP/err"
  expect_eq "$(<"$X_TMP/out")" "$saved" "printed name"
  [[ -f $saved ]] || x_fail "no file $saved in the current folder"
  saved_pixel() { convert "$saved" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 2p | grep -o '#[0-9A-F]\{6\}'; }
  expect_eq "$(identify -format '%wx%h' "$saved")" 640x480 "size of $saved"
  expect_eq "$(saved_pixel 200 150)" "$ink3" "saved pixel (200,150) on the line"
  expect_eq "$(saved_pixel 100 100)" "$ink3" "saved pixel (100,100), the line's start"
  expect_eq "$(saved_pixel 200 100)" "$paper" "saved pixel (200,100) beside the line"
  w_key Escape
  w_expect_exit 0 "after Escape"
  ;;
text)
  # Typed text in a German layout: u-umlaut and sharp s on keys of their
  # own, Z and Y trading places, shift for the capital.
  W_LAYOUT=de
  w_start 320 240
  w_run "$program"
  w_wait_window
  w_move 160 120
  expected=$'Gr\xc3\xbc\xc3\x9fe Zy'
  xdotool type --delay 50 "$expected"
  typed() { [[ $(tr -d '\n' <"$X_TMP/out") == "$expected" ]]; }
  x_wait_for 5 typed || x_fail "typed \"$expected\", the program read \"$(tr -d '\n' <"$X_TMP/out")\"" "$X_TMP/err"
  w_key Escape
  w_expect_exit 0 "after Escape"
  ;;
*)
  x_fail "unknown case $case_name"
  ;;
esac
