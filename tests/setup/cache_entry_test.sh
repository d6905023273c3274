#!/usr/bin/env bash
# scripts/cache-entry.sh, as the dependency builds use it, with a recipe
# whose builds are counted and which can be held mid-build: runs at once
# build an entry once and both use it; a run never deletes the work of a
# live build, even one whose script was killed while its build goes on,
# and does remove what a dead run left; a failed build ends with an error
# naming the entry and leaves no entry.
# Usage: cache_entry_test.sh CACHE_ENTRY_SCRIPT
set -euo pipefail
helper=$(realpath "$1")
tmp=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
cache=$tmp/cache
entry=$cache/thing-1.0-abc
work=$cache/.building-thing-1.0-abc

failures=0
fail() {
  echo "FAIL: $1" >&2
  failures=$((failures + 1))
}

# wait_until COMMAND...: polls COMMAND every 20 ms, for at most 30 s.
wait_until() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# The recipe: counts its builds in $tmp/builds, marks its work folder,
# waits while $tmp/hold exists (a build in progress, as long as the test
# likes), then leaves the entry, or fails if $tmp/break exists.
cat >"$tmp/run.sh" <<'EOF'
set -euo pipefail
source "$1"
recipe() {
  echo build >>"$tmp/builds"
  echo "$BASHPID" >"$1/builder"
  while [[ -e $tmp/hold ]]; do sleep 0.02; done
  [[ ! -e $tmp/break ]]
  mkdir "$1/entry"
  echo made >"$1/entry/content"
}
cache_entry "$2" recipe
[[ $(<"$2/content") == made ]]
EOF
export tmp

# run NAME: one run in the background, its output in $tmp/NAME.err, its
# status in $tmp/NAME.status when it ends; its pid is $last.
run() {
  (
    status=0
    bash "$tmp/run.sh" "$helper" "$entry" >"$tmp/$1.out" 2>"$tmp/$1.err" || status=$?
    echo "$status" >"$tmp/$1.status"
  ) &
  last=$!
  pids+=("$last")
}
ended() { [[ -s $tmp/$1.status ]]; }
# finish NAME...: waits for those runs to end.
finish() {
  local name
  for name; do wait_until ended "$name" || { fail "run $name did not end"; exit 1; }; done
}
status_of() { cat "$tmp/$1.status"; }
builds() { if [[ -f $tmp/builds ]]; then wc -l <"$tmp/builds"; else echo 0; fi; }
waiting() { grep -q 'waiting for another run' "$tmp/$1.err"; }
reset() {
  rm -rf "$cache" "$tmp"/*.status "$tmp"/*.err "$tmp"/*.out "$tmp/builds" "$tmp/hold" "$tmp/break"
  mkdir -p "$cache"
}

# 1. A missing entry is built once; a second run uses it.
reset
run first
finish first
[[ $(status_of first) == 0 && $(builds) == 1 ]] || fail "a missing entry: status $(status_of first), $(builds) builds"
[[ ! -e $work ]] || fail "the work folder is left after a build"
run second
finish second
[[ $(status_of second) == 0 && $(builds) == 1 ]] ||
  fail "a built entry: status $(status_of second), $(builds) builds, expected 0 and 1"

# 2. Two runs at once against a built entry both use it.
run a
run b
finish a b
[[ $(status_of a) == 0 && $(status_of b) == 0 && $(builds) == 1 ]] ||
  fail "two runs on a built entry: statuses $(status_of a) $(status_of b), $(builds) builds, expected one"

# 3. A second run while the first builds waits, leaves the first one's work
# alone, then uses what it made.
reset
touch "$tmp/hold"
run builder
wait_until test -s "$work/builder" || fail "the first run did not start building"
run second
wait_until waiting second || fail "the second run did not wait: $(cat "$tmp/second.err")"
[[ -s $work/builder ]] || fail "the second run deleted the live build's work folder"
! ended second || fail "the second run ended while the first still built"
rm "$tmp/hold"
finish builder second
[[ $(status_of builder) == 0 && $(status_of second) == 0 && $(builds) == 1 ]] ||
  fail "a run beside a build: statuses $(status_of builder) $(status_of second), $(builds) builds, expected one"

# 4. The build goes on after its script is killed (its processes hold the
# lock): a new run waits for it and keeps its work folder, then, the build
# over without an entry made, removes what it left and builds afresh.
reset
touch "$tmp/hold"
bash "$tmp/run.sh" "$helper" "$entry" >/dev/null 2>&1 &
script=$!
pids+=("$script")
wait_until test -s "$work/builder" || fail "the build did not start"
recipe_pid=$(<"$work/builder")
pids+=("$recipe_pid")
{
  kill -KILL "$script"
  wait "$script" || true
} 2>/dev/null
run after
wait_until waiting after || fail "a run beside an orphaned live build did not wait"
[[ -s $work/builder ]] || fail "a run deleted the work folder of a live build whose script was killed"
rm "$tmp/hold"
finish after
[[ $(status_of after) == 0 && $(builds) == 2 && -d $entry && ! -e $work ]] ||
  fail "after the orphaned build: status $(status_of after), $(builds) builds, expected 2"

# 5. What a dead run left is removed before building.
reset
mkdir -p "$work/half"
echo stale >"$work/half/file"
run clean
finish clean
[[ $(status_of clean) == 0 && ! -e $work && $(<"$entry/content") == made && ! -e $entry/half ]] ||
  fail "a dead run's leftover: status $(status_of clean), work folder left: $([[ -e $work ]] && echo yes || echo no)"

# 6. A failed build ends the run with an error naming the entry, makes no
# entry and keeps the work folder for its logs; the next run builds.
reset
touch "$tmp/break"
run broken
finish broken
[[ $(status_of broken) != 0 && ! -e $entry && -d $work ]] ||
  fail "a failed build: status $(status_of broken), entry made: $([[ -e $entry ]] && echo yes || echo no)"
grep -q "building $entry failed" "$tmp/broken.err" || fail "a failed build's error: $(cat "$tmp/broken.err")"
rm "$tmp/break"
run mended
finish mended
[[ $(status_of mended) == 0 && -d $entry && ! -e $work ]] || fail "the run after a failed build: status $(status_of mended)"

((failures == 0)) || exit 1
echo "all cases pass"
