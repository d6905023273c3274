#!/usr/bin/env bash
# The breakout example under a private X server, played for a few seconds
# on a clock that moves only when this test moves it: libfaketime reads the
# time from a file at every call, the game takes 10 steps for each tenth of
# a second the test adds, and keys change only while the clock stands
# still. So the game plays the same every run, however fast the machine:
#   - Right held for half a second moves the paddle; Space launches the
#     ball; two seconds of play; P pauses: the window, shown at twice the
#     buffer's size, equals the golden picture pixel for pixel;
#   - Escape ends it with status 0; its save folder, for its best score,
#     is the user's data folder's Lumorb/breakout (here under $X_TMP);
#   - its sound, captured by SDL2's disk audio driver, begins with the
#     start tune's first note (a square wave of 523.25 Hz for 0.12 s) and
#     holds the one brick's sound, the file beside the game, sample for
#     sample.
# Usage: breakout_e2e.sh BREAKOUT GOLDEN-PNG
# LUMORB_UPDATE_GOLDEN=1 writes the window's picture as the golden one.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
game=$(realpath "$1")
golden=$2
title="Lumorb breakout"

x_setup
x_start_server
x_start_stepped \
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$X_TMP/sound.raw" "$game"
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"
sleep 0.3
key() { xdotool key "$1" && sleep 0.2; }

xdotool keydown Right && sleep 0.2
x_advance 5
xdotool keyup Right && sleep 0.2
key space
x_advance 14
key p

x_capture "$X_WINDOW" "$X_TMP/paused.png"
[[ $(identify -format '%wx%h' "$X_TMP/paused.png") == 640x480 ]] ||
  x_fail "the window is $(identify -format '%wx%h' "$X_TMP/paused.png"), not 640x480"
if [[ ${LUMORB_UPDATE_GOLDEN:-} == 1 ]]; then
  convert "$X_TMP/paused.png" -alpha off -strip -define png:exclude-chunks=date,time "PNG24:$golden"
else
  compare -metric AE -alpha off "$golden" "$X_TMP/paused.png" null: 2>"$X_TMP/ae" ||
    x_fail "the paused game differs from $golden in $(<"$X_TMP/ae") pixels"
fi

key Escape
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"
[[ -d $XDG_DATA_HOME/Lumorb/breakout ]] || x_fail "no save folder in $XDG_DATA_HOME" "$X_TMP/out"

python3 - "$X_TMP/sound.raw" "$(dirname "$game")/breakout-brick.wav" <<'PY' || x_fail "the game's sound" "$X_TMP/out"
import array, sys, wave
sound = array.array("h", open(sys.argv[1], "rb").read())
assert sys.byteorder == "little"
first = next((i for i, s in enumerate(sound) if s != 0), None)
if first is None: sys.exit("silent")
# The first note, left channel: 0.12 s of +-2500 changing sign twice a cycle.
note = sound[first - first % 2 : first - first % 2 + 2 * 5760 : 2]
if set(note) != {2500, -2500}: sys.exit(f"the first note holds other values: {sorted(set(note))[:8]}")
changes = sum(1 for a, b in zip(note, note[1:]) if a != b)
if not 124 <= changes <= 127: sys.exit(f"the first note changes sign {changes} times, not 125 or 126")
brick = wave.open(sys.argv[2]).readframes(1 << 20)
if sound.tobytes().find(brick) < 0: sys.exit("the brick's sound is not in the capture")
PY
