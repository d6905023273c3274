#!/usr/bin/env bash
# The shipped demo under valgrind's memcheck on SDL2's dummy video driver:
# it loads, runs frames, takes SIGTERM as a quit request (SDL2 turns the
# signal into a quit event) and ends with status 0, with no memory error
# and no block lost.
# Usage: lumorb_memcheck.sh DEMO VALGRIND [VALGRIND-OPTIONS...]
set -euo pipefail
demo=$1
shift

tmp=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $1" >&2
  sed 's/^/  | /' "$tmp/log" "$tmp/out" "$tmp/err" >&2 2>/dev/null || true
  exit 1
}

SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software \
  "$@" --trace-signals=yes --log-file="$tmp/log" "$demo" >"$tmp/out" 2>"$tmp/err" &
pid=$!

# Before SDL_Init has installed SDL2's SIGTERM handler the signal would just
# kill the demo; valgrind's trace of the program's sigaction calls shows
# when it is in place (a non-null new action for signal 15).
deadline=$((SECONDS + 120))
until grep -q 'sys_sigaction: sigNo 15, new 0x[1-9a-f]' "$tmp/log" 2>/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the demo ended before SDL2 was initialised"
  ((SECONDS < deadline)) || fail "SDL2 was not initialised within 120 s"
  sleep 0.1
done
sleep 2  # let it run frames under memcheck
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "exit status $status after SIGTERM"
[[ ! -s $tmp/out && ! -s $tmp/err ]] || fail "the demo printed something"
grep -q 'ERROR SUMMARY: 0 errors' "$tmp/log" || fail "no clean error summary"
