#!/usr/bin/env bash
# Fuzzes the PNG decoder behind LoadImageFile for a bounded time with
# clang's libFuzzer, AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, starting from small PNGs of every colour type
# and bit depth, interlaced too, made here with ImageMagick. Fails on any
# crash, leak, hang or undefined behaviour; the input that caused it is
# kept in build-fuzz/ as crash-*, leak-* or timeout-*.
# Usage: scripts/test-fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
seconds=${1:-60}
dir=build-fuzz

echo "Building $dir"
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLUMORB_BUILD_FUZZERS=ON -DLUMORB_BUILD_TESTS=OFF -DLUMORB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$dir" --target load_image_fuzzer --parallel "$(nproc)" >"$dir/build.log" 2>&1 ||
  { cat "$dir/build.log"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/seeds" "$work/corpus"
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

echo "Fuzzing the PNG decoder for $seconds s ($(ls "$work/seeds" | wc -l) seeds)"
status=0
"$dir/tests/fuzz/load_image_fuzzer" -max_total_time="$seconds" -timeout=20 -detect_leaks=1 \
  -print_final_stats=1 -artifact_prefix="$dir/" "$work/corpus" "$work/seeds" \
  >"$work/log" 2>&1 || status=$?
if ((status != 0)); then
  tail -n 60 "$work/log"
  echo "FAIL: the fuzzer stopped with status $status" >&2
  exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/log" || true
