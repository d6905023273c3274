# Shared by the end-to-end tests and scripts/screenshot.sh: a private X
# server, a window manager when one is needed, and the demo running under
# them. Source this file, call x_setup once, then the functions below;
# everything started here is stopped when the shell exits.

# How long to wait for anything to happen, in seconds: generous, since a
# loaded machine can be slow to start a server or map a window.
X_TIMEOUT=${X_TIMEOUT:-30}

# x_setup: makes a scratch directory ($X_TMP) and installs the exit trap.
# Programs started here keep their save folders (SDL_GetPrefPath's, in
# $XDG_DATA_HOME) in $X_TMP/data: each test starts with none, and no test
# writes into the user's own.
x_setup() {
  X_TMP=$(mktemp -d)
  export XDG_DATA_HOME=$X_TMP/data
  X_PIDS=()
  trap x_cleanup EXIT
}

# Stops every process started here, the latest first, then removes $X_TMP.
x_cleanup() {
  local i
  for ((i = ${#X_PIDS[@]} - 1; i >= 0; i--)); do x_stop "${X_PIDS[i]}"; done
  rm -rf "$X_TMP"
}

# x_stop PID: SIGTERM, then SIGKILL if it is still there after two seconds.
x_stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  x_wait_for 2 x_gone "$1" || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null || true
}

x_gone() { ! kill -0 "$1" 2>/dev/null; }

# x_wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds;
# fails when SECONDS have passed without success.
x_wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# x_start_server [WIDTHxHEIGHT]: starts Xvfb (depth 24, 1024x768 unless
# given) on a free display, waits until it answers a client, and exports
# DISPLAY; its pid is $X_SERVER. A server that ends or does not answer
# within $X_TIMEOUT (a fault outside the program under test) is stopped
# and a fresh one, on a fresh display, tried once more.
# The server never resets. By default an X server resets when its last
# client leaves and drops every connection still being set up at that
# moment: a poll (wmctrl, xwininfo) leaving just as openbox or the program
# connected ended them with "Failed to open the display" on loaded
# machines. It also keeps a keymap set by xmodmap, which leaves at once.
x_start_server() {
  x__start_server "$@" && return 0
  x__note "Xvfb did not start or answer" "$X_TMP/xvfb.log"
  x__start_server "$@" || { x_fail "Xvfb did not start or answer, twice" "$X_TMP/xvfb.log"; return 1; }
}

x__start_server() {
  X_SIZE=${1:-1024x768}
  : >"$X_TMP/display"
  Xvfb -displayfd 3 -screen 0 "${X_SIZE}x24" -nolisten tcp -noreset \
    3>"$X_TMP/display" >"$X_TMP/xvfb.log" 2>&1 &
  X_SERVER=$!
  X_PIDS+=("$X_SERVER")
  if x_wait_for "$X_TIMEOUT" x__server_settled && ! x_gone "$X_SERVER"; then
    export DISPLAY=:$X__NUMBER
    return 0
  fi
  x__drop "$X_SERVER"
  return 1
}

# Whether the server has ended, or has written its display's number (a
# whole line) and answers a client there.
x__server_settled() {
  x_gone "$X_SERVER" && return 0
  read -r X__NUMBER <"$X_TMP/display" || return 1
  DISPLAY=:$X__NUMBER xdpyinfo >/dev/null 2>&1
}

# x_start_wm: starts openbox and waits until it manages windows; its pid is
# $X_WM. Openbox answers wmctrl before its start-up is over, and a window
# mapped during that start-up may never be managed (its program then waits
# for ever for the window to show): so a probe window (xmessage) is opened
# until one is managed, each given two seconds, then closed. An openbox
# that ends or manages nothing within $X_TIMEOUT is stopped and a fresh one
# tried once more: on a fresh display when nothing but the server was
# started yet, else on the same one.
x_start_wm() {
  x__start_wm && return 0
  x__note "openbox did not start or manages no window" "$X_TMP/openbox.log"
  if [[ ${X_PIDS[*]} == "$X_SERVER" ]]; then
    x__drop "$X_SERVER"
    x_start_server "$X_SIZE" || return 1
  fi
  x__start_wm || { x_fail "openbox did not start or manages no window, twice" "$X_TMP/openbox.log"; return 1; }
}

x__start_wm() {
  openbox --sm-disable >"$X_TMP/openbox.log" 2>&1 &
  X_WM=$!
  X_PIDS+=("$X_WM")
  local deadline=$((SECONDS + X_TIMEOUT)) probe managed=no
  if x_wait_for "$X_TIMEOUT" x__wm_settled && ! x_gone "$X_WM"; then
    while [[ $managed == no ]] && ((SECONDS < deadline)) && ! x_gone "$X_WM"; do
      xmessage -title lumorb-probe probe >/dev/null 2>&1 &
      probe=$!
      x_wait_for 2 x__wm_lists lumorb-probe && managed=yes
      kill "$probe" 2>/dev/null || true
      wait "$probe" 2>/dev/null || true
    done
  fi
  [[ $managed == yes ]] && return 0
  x__drop "$X_WM"
  return 1
}

# Whether openbox has ended, or answers as the window manager.
x__wm_settled() { x_gone "$X_WM" || x_quiet wmctrl -m; }

# x__drop PID: stops a process started here and forgets it.
x__drop() {
  x_stop "$1"
  local i
  for i in "${!X_PIDS[@]}"; do [[ ${X_PIDS[i]} != "$1" ]] || unset 'X_PIDS[i]'; done
  X_PIDS=("${X_PIDS[@]}")
}

# x__note MESSAGE LOG: says on standard error that a start-up is tried
# again, with LOG's content.
x__note() {
  echo "note: $1; trying once more" >&2
  if [[ -s $2 ]]; then sed 's/^/  | /' "$2" >&2; fi
}

x__wm_lists() { wmctrl -l 2>/dev/null | grep -q " $1\$"; }

x_quiet() { "$@" >/dev/null 2>&1; }

# x_map_text TEXT: gives each character of TEXT beyond ASCII a key of its
# own in the server's keymap (a keycode that has none, with the character's
# Unicode keysym on both levels), so that xdotool types TEXT as plain key
# presses. Unmapped, xdotool binds such a character to a spare keycode for
# one press and restores the keymap at once; a client that reads the press
# later (slowed by a loaded machine) looks the keycode up in the keymap of
# that later moment and gets nothing, or the character bound after it:
# 'Zoë Ω€' typed into a program stopped meanwhile read "Zo " (and xev, a
# plain Xlib client, reads NoSymbol the same way).
x_map_text() {
  local codes free expressions=() code i=0
  mapfile -t codes < <(printf '%s' "$1" | iconv -f UTF-8 -t UTF-32BE | od -An -v -tx1 -w4 |
    tr -d ' ' | sort -u)
  mapfile -t free < <(xmodmap -pke | awk '$4 == "" { print $2 }')
  for code in "${codes[@]}"; do
    ((16#$code > 16#7f)) || continue
    ((i < ${#free[@]})) || { x_fail "no free keycode left for U+$code"; return 1; }
    expressions+=(-e "keycode ${free[i]} = U$code U$code")
    i=$((i + 1))
  done
  ((${#expressions[@]} == 0)) || xmodmap "${expressions[@]}"
}

# x_start_demo COMMAND...: runs COMMAND in the background with its standard
# output and error in $X_TMP/out and $X_TMP/err; its pid is $X_DEMO.
x_start_demo() {
  "$@" >"$X_TMP/out" 2>"$X_TMP/err" &
  X_DEMO=$!
  X_PIDS+=("$X_DEMO")
}

# x_start_demo_at WHEN COMMAND...: x_start_demo with the wall clock frozen
# at WHEN (UTC), so that time(NULL), and with it the demo's seed, is known.
# Only the wall clock is faked; the monotonic clock keeps running.
x_start_demo_at() {
  local when=$1
  shift
  x_start_demo env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f "$when" "$@"
}

# x_start_stepped COMMAND...: x_start_demo on a clock that moves only when
# the test moves it: libfaketime reads the time from $X_TMP/clock at every
# call. x_advance TENTHS moves it on a tenth of a second at a time, each
# step long enough in real time for a frame to see it alone.
x_start_stepped() {
  local lib
  lib=$(find /usr/lib -path '*/faketime/libfaketime.so.1' | head -n1)
  [[ -n $lib ]] || { echo "FAIL: libfaketime not found" >&2; return 1; }
  X_TENTHS=0
  x__set_clock
  x_start_demo env FAKETIME_TIMESTAMP_FILE="$X_TMP/clock" FAKETIME_NO_CACHE=1 LD_PRELOAD="$lib" "$@"
}
x__set_clock() {
  printf '2026-12-14 10:%02d:%02d.%d\n' $((X_TENTHS / 600)) $((X_TENTHS / 10 % 60)) $((X_TENTHS % 10)) >"$X_TMP/clock"
}
x_advance() {
  local i
  for ((i = 0; i < $1; i++)); do
    X_TENTHS=$((X_TENTHS + 1))
    x__set_clock
    sleep 0.1
  done
}

# x_windows TITLE: the ids of all windows named exactly TITLE.
x_windows() {
  xwininfo -root -tree | awk -v name="\"$1\":" 'index($0, name) { print $1 }'
}

# x_wait_window TITLE: waits until a window named TITLE is mapped; its id is $X_WINDOW.
x_wait_window() {
  x_wait_for "$X_TIMEOUT" x__window_shown "$1" && return 0
  {
    echo "demo's standard error:"; cat "$X_TMP/err"
    echo "demo running: $(kill -0 "$X_DEMO" 2>/dev/null && echo yes || echo no)"
    echo "windows:"; xwininfo -root -tree
    echo "server log:"; cat "$X_TMP/xvfb.log"
    echo "openbox log:"; cat "$X_TMP/openbox.log"
  } >"$X_TMP/diagnosis" 2>&1 || true
  x_fail "no window \"$1\" appeared on $DISPLAY" "$X_TMP/diagnosis"
}

x__window_shown() {
  X_WINDOW=$(x_windows "$1" | head -n1)
  [[ -n $X_WINDOW ]] && xwininfo -id "$X_WINDOW" | grep -q 'Map State: IsViewable'
}

# x_capture WINDOW FILE: the window's content as an image file.
x_capture() {
  import -window "$1" "$2" 2>>"$X_TMP/import.log"
}

# x_wait_exit PID SECONDS: waits for PID to end; its exit status is $X_STATUS.
# Fails if it is still running after SECONDS.
x_wait_exit() {
  x_wait_for "$2" x_gone "$1" || { x_fail "process $1 still running after $2 s"; return 1; }
  X_STATUS=0
  wait "$1" || X_STATUS=$?
}

# x_fail MESSAGE [LOG]: reports a failure on standard error, with LOG's content.
x_fail() {
  echo "FAIL: $1" >&2
  if [[ -n ${2:-} && -s $2 ]]; then sed 's/^/  | /' "$2" >&2; fi
  return 1
}
