#!/usr/bin/env bash
# Fuzzes the PNG decoder behind LoadPng, then LoadImageFile's other
# formats (the header checks, SDL2_image and giflib), then CSound::Load,
# CMusic::Load and the mix playing what they load, each for a bounded time
# with clang's libFuzzer, AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer: the PNGs start from small pictures of every
# colour type and bit depth, interlaced too, made here with ImageMagick;
# the other formats from the real test images of Debian's source packages
# that the image file tests use (tests/image/image_references.sh); the
# sounds from short WAV, AIFF, FLAC, OGG Vorbis and MP3 files of many
# encodings, made here with sox, and an MP3 with tags at its end. The
# mutations are seeded (FUZZ_SEED, 1 unless set). Fails on any crash,
# leak, hang (a load or a mix stalled past -timeout) or undefined
# behaviour; the input that caused it is kept in build-fuzz/ as crash-*,
# leak-* or timeout-*.
# Usage: scripts/test-fuzz.sh [SECONDS [SOUND-SECONDS [FORMAT-SECONDS]]]
#   (default 60, 45 and 30)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
seconds=${1:-60}
sound_seconds=${2:-45}
format_seconds=${3:-30}
seed=${FUZZ_SEED:-1}
dir=build-fuzz

echo "Building $dir"
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORB_BUILD_FUZZERS=ON -DLUMORB_BUILD_TESTS=OFF -DLUMORB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target load_image_fuzzer load_image_formats_fuzzer load_sound_fuzzer --parallel "$(nproc)" >"$dir/build.log" 2>&1 ||
  { cat "$dir/build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds"
# The seeds: one small picture with a translucent patch, in every form.
# seed NAME FORMAT CONVERT-OPTIONS...: FORMAT is ImageMagick's PNG, PNG24 ...
picture=(-size 12x9 gradient:'#204080-#F0C030' -fill '#80000080' -draw 'rectangle 2,2 7,5')
seed() {
  local name=$1 format=$2
  shift 2
  convert "${picture[@]}" "$@" "$format:$work/seeds/$name" 2>/dev/null
  [[ -s $work/seeds/$name ]] || { echo "FAIL: could not make the seed $name" >&2; exit 1; }
}
gray() { echo -colorspace Gray -alpha off -depth "$1" -define png:bit-depth="$1" -define png:color-type=0; }
for depth in 1 2 4 8 16; do seed "gray$depth.png" PNG $(gray "$depth"); done
seed gray1-interlaced.png PNG $(gray 1) -interlace PNG
seed gray-alpha8.png PNG -colorspace Gray -depth 8 -define png:color-type=4
seed gray-alpha16.png PNG -colorspace Gray -depth 16 -define png:color-type=4
seed rgb8.png PNG24 -alpha off
seed rgb16.png PNG48 -alpha off
seed rgba8.png PNG32
seed rgba16.png PNG64
seed rgba8-interlaced.png PNG32 -interlace PNG
for colours in 2 4 16; do seed "palette$colours.png" PNG -colors "$colours" -define png:color-type=3; done
seed palette256.png PNG8
seed palette-interlaced.png PNG8 -interlace PNG

# fuzz NAME WHAT SECONDS TIMEOUT SEEDS: runs build-fuzz's NAME from SEEDS.
fuzz() {
  local name=$1 what=$2 time=$3 timeout=$4 seeds=$5 status=0
  echo "Fuzzing $what for $time s ($(ls "$seeds" | wc -l) seeds)"
  mkdir -p "$work/corpus-$name"
  "$dir/tests/fuzz/$name" -max_total_time="$time" -timeout="$timeout" -detect_leaks=1 -seed="$seed" \
    -print_final_stats=1 -artifact_prefix="$dir/" "$work/corpus-$name" "$seeds" \
    >"$work/log-$name" 2>&1 || status=$?
  if ((status != 0)); then
    tail -n 60 "$work/log-$name"
    echo "FAIL: $name stopped with status $status" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/log-$name" || true
}
fuzz load_image_fuzzer "the PNG decoder" "$seconds" 20 "$work/seeds"

# JPEG, BMP, GIF (animations too), TGA, QOI and WebP files of up to 40 KB.
tests/image/image_references.sh "$PWD" "$work/references" >/dev/null
mkdir "$work/formats"
find "$work/references" -maxdepth 1 -type f -size -40k \
  \( -name '*.jpg' -o -name '*.bmp' -o -name '*.gif' -o -name '*.tga' -o -name '*.qoi' -o -name '*.webp' \) \
  -exec cp {} "$work/formats/" \;
fuzz load_image_formats_fuzzer "the other image formats" "$format_seconds" 20 "$work/formats"

# The sounds: 50 ms of two tones, in every format and many encodings.
mkdir "$work/sounds"
sox -q -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 0.05 sine 440 sine 660 vol 0.5
sound() {
  local name=$1
  shift
  sox -q "$work/tone.wav" "$@" "$work/sounds/$name" 2>/dev/null
  [[ -s $work/sounds/$name ]] || { echo "FAIL: could not make the seed $name" >&2; exit 1; }
}
sound pcm16.wav
sound pcm8-mono.wav -b 8 -e unsigned-integer -c 1
sound pcm24.wav -b 24
sound pcm32.wav -b 32
sound float.wav -e floating-point
sound ulaw.wav -e u-law
sound alaw-22k.wav -e a-law -r 22050
sound ima-adpcm.wav -e ima-adpcm
sound ms-adpcm.wav -e ms-adpcm
sound s16.aiff
sound s8-mono.aiff -b 8 -c 1
sound s24.aiff -b 24
sound aifc.aifc
sound mono.8svx -b 8 -c 1 -r 8000
sound s16.flac
sound s24-fast.flac -b 24 -C 0
sound mono-best.flac -c 1 -C 8
sound three.flac -c 3
sound stereo.ogg
sound mono-low.ogg -c 1 -C -1
sound stereo.mp3
sound mono-low.mp3 -c 1 -C 32 -r 22050
# The MP3 again, with the tags SDL2_mixer's MP3 reader walks (and the
# loader checks first): ID3v2.3 (a title) at its start; APEv2 (a header,
# one item, a footer), Lyrics3v2 and ID3v1 at its end.
{
  printf 'ID3\x03\0\0\0\0\0\x12TIT2\0\0\0\x08\0\0\0A title'
  cat "$work/sounds/stereo.mp3"
  printf 'APETAGEX\xd0\x07\0\0\x35\0\0\0\x01\0\0\0\0\0\0\xa0\0\0\0\0\0\0\0\0'
  printf '\x07\0\0\0\0\0\0\0Title\0A title'
  printf 'APETAGEX\xd0\x07\0\0\x35\0\0\0\x01\0\0\0\0\0\0\x80\0\0\0\0\0\0\0\0'
  printf 'LYRICSBEGINsome words000021LYRICS200'
  printf 'TAG%-125s' 'A title'
} >"$work/sounds/tags.mp3"
# A load or a mix of these tiny files takes milliseconds: seconds mean a
# stall. Leaks inside libmodplug, a fault of the library's, are let pass
# (tests/fuzz/sound_leaks.supp says which); every other leak fails.
LSAN_OPTIONS=suppressions="$PWD/tests/fuzz/sound_leaks.supp" \
  fuzz load_sound_fuzzer "the sound and music loaders" "$sound_seconds" 10 "$work/sounds"
