#!/usr/bin/env bash
# The synth example under a private X server, its sound captured by SDL2's
# disk audio driver:
#   - at rest the key for C4 (A) is white and the waveform a flat line;
#   - with A held, the key turns orange and the waveform leaves the line;
#   - the capture holds a sine of C4 (261.63 Hz, within 1 %) at the synth's
#     amplitude (6,000), and ends in silence after the key came up;
#   - Escape ends it with status 0.
# Usage: synth_e2e.sh SYNTH [LAUNCHER]
#   LAUNCHER runs the program (wine for synth.exe). SDL 2.26's disk driver
#   on Windows reads its two variables through one buffer, the delay's
#   value replacing the file's name: there both get one value, a file in
#   the current folder whose name starts with the delay in milliseconds.
set -euo pipefail
source "$(dirname "$0")/xvfb.sh"
synth=$(realpath "$1")
launcher=${2:-}
title="Lumorb synth"

x_setup
x_start_server
cd "$X_TMP"
if [[ -n $launcher ]]; then
  x_start_demo env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=5-sound.raw SDL_DISKAUDIODELAY=5-sound.raw \
    "$launcher" "$synth"
else
  x_start_demo env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$X_TMP/5-sound.raw" "$synth"
fi
x_wait_window "$title"
xdotool windowfocus --sync "$X_WINDOW"
sleep 0.3
[[ $(xwininfo -id "$X_WINDOW" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }') == 960x540 ]] ||
  x_fail "the window is not 960x540 (the buffer at 3x)"

# Colour of buffer pixel (x, y) as #RRGGBB: the window shows it 3x.
pixel() {
  import -window "$X_WINDOW" -crop "1x1+$(($1 * 3 + 1))+$(($2 * 3 + 1))" -depth 8 txt:- | sed -n 2p |
    grep -o '#[0-9A-F]\{6\}'
}
# Pixels of the waveform's colour in the band's rows 16..61, above its
# middle line (row 66).
wave_pixels() {
  import -window "$X_WINDOW" -crop 960x138+0+48 -depth 8 txt:- | grep -c '#7CFC9A' || true
}

# The first picture may take a while under an emulator.
x__key_at_rest() { [[ $(pixel 20 160) == '#F0F0F0' ]]; }
x_wait_for 10 x__key_at_rest || x_fail "key A at rest is $(pixel 20 160)"
[[ $(wave_pixels) == 0 ]] || x_fail "the waveform moves before any key"
xdotool keydown a
sleep 0.6
held=$(pixel 20 160)
moving=$(wave_pixels)
xdotool keyup a
[[ $held == '#FFB347' ]] || x_fail "key A held is $held"
((moving > 0)) || x_fail "the waveform stays flat while A is held"
sleep 0.4
xdotool key Escape
x_wait_exit "$X_DEMO" 10
[[ $X_STATUS == 0 ]] || x_fail "exit status $X_STATUS after Escape" "$X_TMP/err"

python3 - "$X_TMP/5-sound.raw" <<'PY' || x_fail "the synth's sound" "$X_TMP/out"
import array, sys
assert sys.byteorder == "little"
sound = array.array("h", open(sys.argv[1], "rb").read())
left = sound[0::2]
first = next((i for i, s in enumerate(left) if s != 0), None)
if first is None: sys.exit("silent")
if sound[0::2] != sound[1::2]: sys.exit("left and right differ")
# 0.3 s from 20 ms after the start: the note at its full level.
part = left[first + 960 : first + 960 + 14400]
rises = [i for i in range(1, len(part)) if part[i - 1] < 0 <= part[i]]
frequency = (len(rises) - 1) * 48000 / (rises[-1] - rises[0])
if abs(frequency / 261.6256 - 1) > 0.01: sys.exit(f"a note of {frequency:.2f} Hz, not C4")
peak = max(abs(s) for s in part)
if not 5900 <= peak <= 6000: sys.exit(f"a peak of {peak}, not 6000")
if any(left[-4800:]): sys.exit("still sounding 0.1 s before the end")
PY
