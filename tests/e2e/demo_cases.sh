#!/usr/bin/env bash
# End-to-end checks of the built demo, each under its own X server.
# Usage: demo_cases.sh CASE DEMO [FIELD_IMAGE]
#   CASE: window | close | sigterm | bad-driver | no-display | arguments | picture
#   DEMO: the demo binary; FIELD_IMAGE: the reference picture tool (the cases
#   that wait for the demo's picture: window, close, arguments, picture)
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"

case_name=$1
demo=$2
field_image=${3:-}
title="Lumorb 4"

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [[ $1 == "$2" ]] || x_fail "$3: got '$1', expected '$2'"
}

# The demo's only window: 600 x 600, shown, and of fixed size.
check_window() {
  expect_eq "$(x_windows "$title" | wc -l)" 1 "windows titled \"$title\""
  local info hints
  info=$(xwininfo -id "$X_WINDOW")
  expect_eq "$(awk '/Width:/ { print $2 }' <<<"$info")x$(awk '/Height:/ { print $2 }' <<<"$info")" \
    600x600 "window size"
  hints=$(xprop -id "$X_WINDOW" WM_NORMAL_HINTS)
  grep -q 'program specified minimum size: 600 by 600' <<<"$hints" &&
    grep -q 'program specified maximum size: 600 by 600' <<<"$hints" ||
    x_fail "size hints do not fix the size: $hints"
}

x__managed() { wmctrl -l | grep -qF " $title"; }

# Closes the window as a user does; the demo must end with status 0 and print nothing.
close_and_check() {
  x_wait_for "$X_TIMEOUT" x__managed || x_fail "the window manager does not list \"$title\""
  wmctrl -c "$title"
  x_wait_exit "$X_DEMO" "$X_TIMEOUT"
  expect_eq "$X_STATUS" 0 "exit status after closing"
  expect_eq "$(<"$X_TMP/out")" "" "standard output"
  expect_eq "$(<"$X_TMP/err")" "" "standard error"
}

# start_demo_shown DEMO ARGUMENTS...: starts the demo with the wall clock
# frozen at a known second, so that its seed and picture are known, and
# waits until a window of its shows that picture. SDL2 may replace the
# window it maps first with another while it makes the renderer; only the
# window that shows the field is the demo's for good ($X_WINDOW).
when='2025-12-14 08:13:47'
start_demo_shown() {
  local seed
  seed=$(TZ=UTC date -d "$when" +%s)
  "$field_image" "$seed" "$X_TMP/expected.ppm"
  x_start_demo_at "$when" "$@"
  x_wait_window "$title"
  x_wait_for "$X_TIMEOUT" x__shows_field ||
    x_fail "the window differs from the field for seed $seed in $(<"$X_TMP/ae") pixels" "$X_TMP/import.log"
}
x__shows_field() {
  x__window_shown "$title" && x_capture "$X_WINDOW" "$X_TMP/shot.png" &&
    compare -metric AE "$X_TMP/expected.ppm" "$X_TMP/shot.png" null: 2>"$X_TMP/ae"
}

x_setup
case $case_name in
window)
  x_start_server
  x_start_wm
  start_demo_shown "$demo"
  check_window
  ;;
close)
  x_start_server
  x_start_wm
  start_demo_shown "$demo"
  close_and_check
  ;;
sigterm)
  x_start_server
  x_start_demo "$demo"
  x_wait_window "$title"
  kill -TERM "$X_DEMO"
  x_wait_exit "$X_DEMO" "$X_TIMEOUT"
  expect_eq "$X_STATUS" 0 "exit status after SIGTERM"
  ;;
bad-driver)
  x_start_server
  status=0
  SDL_VIDEODRIVER=no_such_driver timeout 10 "$demo" >"$X_TMP/out" 2>"$X_TMP/err" || status=$?
  expect_eq "$status" 1 "exit status"
  expect_eq "$(wc -l <"$X_TMP/out")" 1 "lines on standard output"
  [[ $(<"$X_TMP/out") == "Error in CSDL::Init : "?* ]] || x_fail "unexpected output: $(<"$X_TMP/out")"
  expect_eq "$(<"$X_TMP/err")" "" "standard error"
  ;;
no-display)
  # No X server, nothing in the environment but PATH and HOME: SDL2 falls
  # back on its offscreen driver, and the demo must say so and end at once.
  status=0
  env -i PATH="$PATH" HOME="$HOME" timeout 10 "$demo" >"$X_TMP/out" 2>"$X_TMP/err" || status=$?
  expect_eq "$status" 1 "exit status"
  expect_eq "$(wc -l <"$X_TMP/out")" 1 "lines on standard output"
  [[ $(<"$X_TMP/out") == "Error in CSDL::Init : no display was found: "*SDL_VIDEODRIVER* ]] ||
    x_fail "unexpected output: $(<"$X_TMP/out")"
  # libwayland complains on standard error when XDG_RUNTIME_DIR is unset;
  # nothing else may appear there.
  expect_eq "$(grep -v '^error: XDG_RUNTIME_DIR is invalid or not set in the environment\.$' \
    "$X_TMP/err" || true)" "" "standard error"
  ;;
arguments)
  x_start_server
  x_start_wm
  start_demo_shown "$demo" --help -v "" "two words" ünïcødé --fullscreen 42 -- -
  check_window
  close_and_check
  ;;
picture)
  x_start_server
  start_demo_shown "$demo"
  ;;
*)
  x_fail "unknown case $case_name"
  ;;
esac
