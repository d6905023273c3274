#!/usr/bin/env bash
# Cross-builds for 64-bit Windows (scripts/build-windows.sh) and tests the
# build under Wine, on a private X server:
#   - the unit, integration and image tests, through CTest (each test
#     program runs under Wine; headless on SDL2's dummy video driver and
#     software renderer; the audio tests on SDL2's disk audio driver, whose
#     captures must follow the mix rule sample for sample, as on Linux);
#   - the save folder: a file saved lands in the prefix's roaming AppData;
#   - a program built on the installed framework (find_package(Lumorb));
#   - the ZIP: it holds the programs, their DLLs and files and the licences;
#     the demo and the sketch below run from it, unpacked, as on Windows;
#   - the demo: its window shows, bit for bit, the field of the balls it
#     drew, and closing the window (wmctrl) ends it with status 0;
#   - the README's own program built with its Windows command: its ZIP,
#     unpacked, imports only Windows' own DLLs and its own (no zlib1.dll),
#     runs in a clean Wine prefix, shows its picture and ends with status 0
#     when its window is closed;
#   - the sketch (tests/e2e/sketch_e2e.sh): lines, inks, the stamp, saving
#     the page, which equals the window, a failed save, Escape, closing;
#   - the synth (tests/e2e/synth_e2e.sh): a key held shows and sounds its
#     note, captured by SDL2's disk audio driver.
# Wine's prefix is private and kept in ~/.cache/lumorb/windows.
# Usage: scripts/test-windows.sh [BUILD-DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build-windows}
jobs=${LUMORB_JOBS:-2}
scripts/build-windows.sh "$build"
build=$(realpath "$build")

cache=${LUMORB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/lumorb}/windows
export WINEDEBUG=-all
# No Mono nor Gecko: nothing here needs them, and Wine would offer to
# download them while it makes the prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export WINEPREFIX=$cache/wineprefix-$(wine --version | tr -c 'A-Za-z0-9.\n-' _)
source scripts/cache-entry.sh
# make_wineprefix WORK: cache_entry's command for a Wine prefix.
make_wineprefix() {
  echo "Making a Wine prefix in $cache"
  mkdir "$1/entry"
  WINEPREFIX=$1/entry DISPLAY= wineboot -i </dev/null >/dev/null 2>&1
  WINEPREFIX=$1/entry wineserver -w
}
cache_entry "$WINEPREFIX" make_wineprefix

# The programs in the build tree find SDL2.dll and the other DLLs in the
# dependency prefixes' bin folders; those in the ZIP need no such help.
winepath=()
IFS=';' read -ra prefixes <<<"$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")"
for prefix in "${prefixes[@]}"; do
  if [[ -d $prefix/bin ]]; then winepath+=("Z:${prefix//\//\\}\\bin"); fi
done
build_winepath=$(IFS=';' && echo "${winepath[*]}")

source tests/e2e/xvfb.sh
x_setup
# Wine's server last: it outlives the programs.
trap 'wineserver -k >/dev/null 2>&1 || true; x_cleanup' EXIT
x_start_server
# Wine started once, its output going nowhere: otherwise the helper
# processes of the first program hold CTest's output pipe for seconds.
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1

echo "Testing $build under Wine"
# A test whose Wine process fails before the program prints anything (about
# one start in a thousand here, gone when run again) is run once more; every
# test also runs natively, sanitized, with clang and on aarch64, once each.
WINEPATH=$build_winepath SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software \
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --repeat until-pass:2

echo "The save folder in Wine's prefix"
# The save folder's test once more, keeping its file: it must lie in the
# prefix's roaming AppData, as on Windows.
saved=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"Lumorb Tests")
rm -rf "${saved[@]}"
WINEPATH=$build_winepath LUMORB_TEST_KEEP_SAVE=1 wine "$build/tests/lumorb_save_folder_integration_test.exe" \
  </dev/null >"$X_TMP/save.log" 2>&1 || x_fail "the save folder's test failed" "$X_TMP/save.log"
marker=("$WINEPREFIX"/drive_c/users/*/AppData/Roaming/"Lumorb Tests"/saves/marker.txt)
[[ -f ${marker[0]} && $(<"${marker[0]}") == "saved by the save folder's test" ]] ||
  x_fail "no saved file in $WINEPREFIX/drive_c/users/*/AppData/Roaming/Lumorb Tests/saves" "$X_TMP/save.log"
echo "  ${marker[0]#"$WINEPREFIX"/} holds it"
rm -rf "$(dirname "$(dirname "${marker[0]}")")"

echo "A program on the installed framework"
# tests/consumer/main.cpp built with find_package(Lumorb) on $build/prefix;
# it checks its own pixels and its PNG file.
consumer=$X_TMP/consumer
mkdir "$consumer"
cp tests/consumer/main.cpp tests/consumer/find_package/CMakeLists.txt "$consumer/"
prefix_path=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")
{
  cmake -S "$consumer" -B "$consumer/build" --toolchain "$root/cmake/x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZLIB_USE_STATIC_LIBS=ON -DCMAKE_PREFIX_PATH="$build/prefix;$prefix_path" &&
    cmake --build "$consumer/build"
} >"$consumer.log" 2>&1 || x_fail "the consumer does not build" "$consumer.log"
(cd "$consumer/build" && WINEPATH=$build_winepath SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software \
  wine consumer.exe </dev/null >"$consumer.log" 2>&1) || x_fail "the consumer failed" "$consumer.log"
echo "  builds with find_package(Lumorb) and runs"

# expect_eq ACTUAL EXPECTED WHAT
expect_eq() {
  [[ $1 == "$2" ]] || x_fail "$3: got '$1', expected '$2'"
}
# Standard output with Windows' line ends made plain.
printed() { tr -d '\r' <"$X_TMP/out"; }

echo "The ZIP"
zip=$(ls "$build"/packages/lumorb-*-win64.zip)
mkdir "$X_TMP/unpacked"
(cd "$X_TMP/unpacked" && cmake -E tar xf "$zip")
unpacked=$(echo "$X_TMP"/unpacked/lumorb-*-win64)
for file in lumorb.exe sketch.exe sketch-stamp.png SDL2.dll licenses/lumorb/LICENSE.txt \
  licenses/SDL2/LICENSE.txt licenses/libpng/LICENSE licenses/zlib/copyright \
  licenses/freetype/FTL.TXT licenses/SDL2_ttf/LICENSE.txt licenses/highway/LICENSE \
  licenses/mingw-w64/copyright breakout.exe breakout-brick.wav synth.exe SDL2_mixer.dll \
  licenses/SDL2_mixer/LICENSE.txt licenses/giflib/COPYING licenses/sketch/sketch-stamp-LICENSE.txt; do
  [[ -f $unpacked/$file ]] || x_fail "the ZIP has no $file"
done
# Every DLL a program there loads is Windows' own or lies beside it.
for program in "$unpacked"/*.exe; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p'); do
    [[ -f $unpacked/$dll || -f $WINEPREFIX/drive_c/windows/system32/${dll,,} ]] ||
      x_fail "$(basename "$program") needs $dll, which the ZIP lacks"
  done
done
echo "  it holds the programs, their DLLs and files, and the licences"

echo "The README's own program, as a ZIP in a clean Wine prefix"
# Built in a new folder with the README's Windows command against the
# framework's prefix alone, packed by cpack; unpacked, it runs in a Wine
# prefix of its own, never used for anything else. Everything it loads is
# Windows' own or in the ZIP: Wine has a zlib1.dll, which Windows lacks,
# but Debian's Wine needs it itself (its user32.dll imports it), so that no
# binary of the ZIP imports or names it is checked instead.
source tests/e2e/own_program.sh
own=$X_TMP/own
own_program_folder "$own"
command=$(own_program_command 3)
(cd "$own" && LUMORB_WINDOWS="$build/prefix" bash -c "$command") >"$own.log" 2>&1 ||
  x_fail "the README's Windows command failed" "$own.log"
own_zip=$(ls "$own"/build-windows/sun*-win64.zip 2>/dev/null | head -1)
[[ -n $own_zip ]] || x_fail "cpack made no ZIP" "$own.log"
mkdir "$X_TMP/own-unpacked"
(cd "$X_TMP/own-unpacked" && cmake -E tar xf "$own_zip")
own_dir=$X_TMP/own-unpacked/$(basename "$own_zip" .zip)
for file in sun.exe sun.png SDL2.dll licenses/lumorb/LICENSE.txt licenses/SDL2/LICENSE.txt \
  licenses/libpng/LICENSE licenses/zlib/copyright licenses/mingw-w64/copyright; do
  [[ -f $own_dir/$file ]] || x_fail "the program's ZIP has no $file"
done
clean_prefix=$cache/wineprefix-clean-$(wine --version | tr -c 'A-Za-z0-9.\n-' _)
cache_entry "$clean_prefix" make_wineprefix
# Each DLL that a program or DLL of the ZIP imports lies in the ZIP or is
# one of Windows' own; zlib1.dll, libstdc++, libgcc and winpthreads are
# not, though Wine has some of them.
for binary in "$own_dir"/*.exe "$own_dir"/*.dll; do
  for dll in $(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p'); do
    [[ -f $own_dir/$dll ]] && continue
    [[ ${dll,,} != zlib1.dll && ${dll,,} != lib* && -f $clean_prefix/drive_c/windows/system32/${dll,,} ]] ||
      x_fail "$(basename "$binary") needs $dll, which neither the ZIP nor Windows has"
  done
  # Nor loaded by name at run time.
  ! grep -qai 'zlib1\.dll' "$binary" || x_fail "$(basename "$binary") names zlib1.dll"
done
x_start_wm
x_start_demo env WINEPREFIX="$clean_prefix" wine "$own_dir/sun.exe"
x_wait_window Sun
own_program_wait_picture "$X_WINDOW"
x__managed_sun() { wmctrl -l | grep -q " Sun\$"; }
x_wait_for "$X_TIMEOUT" x__managed_sun || x_fail "the window manager does not list \"Sun\""
wmctrl -c Sun
x_wait_exit "$X_DEMO" "$X_TIMEOUT"
expect_eq "$X_STATUS" 0 "the program's exit status after closing its window"
WINEPREFIX=$clean_prefix wineserver -k >/dev/null 2>&1 || true
echo "  its ZIP holds what it loads; unpacked, it shows its picture and ends with status 0"

echo "Demo under Wine"
title="Lumorb 4"
first_second=$(date +%s)
x_start_demo wine "$unpacked/lumorb.exe"
x_wait_window "$title"
# The demo seeds rand() with time(NULL) once its window is up, and the
# clock under Wine cannot be frozen: the seed is one of the seconds from the
# start until the picture is there. The field of each such seed, computed by
# the same C library's rand(), is compared with the window; one must match.
matched=
for attempt in $(seq 1 60); do
  x_capture "$X_WINDOW" "$X_TMP/shot.png"
  last_second=$(date +%s)
  for ((seed = first_second; seed <= last_second; seed++)); do
    if [[ ! -f $X_TMP/field-$seed.ppm ]]; then
      WINEPATH=$build_winepath wine "$build/tests/field_image.exe" "$seed" "$(winepath -w "$X_TMP/field-$seed.ppm")" \
        </dev/null >/dev/null 2>&1 || x_fail "field_image.exe failed for seed $seed"
    fi
    if compare -metric AE "$X_TMP/field-$seed.ppm" "$X_TMP/shot.png" null: 2>/dev/null; then
      matched=$seed
      break 2
    fi
  done
  sleep 0.2
done
[[ -n $matched ]] ||
  x_fail "the window shows none of the fields for seeds $first_second to $last_second"
echo "  the window shows the field for seed $matched, bit for bit"
x__managed() { wmctrl -l | grep -qF " $title"; }
x_wait_for "$X_TIMEOUT" x__managed || x_fail "the window manager does not list \"$title\""
wmctrl -c "$title"
x_wait_exit "$X_DEMO" "$X_TIMEOUT"
expect_eq "$X_STATUS" 0 "the demo's exit status after closing its window"
expect_eq "$(printed)" "" "the demo's standard output"
echo "  closing the window ended it with status 0"

echo "Sketch under Wine"
bash "$root/tests/e2e/sketch_e2e.sh" "$unpacked/sketch.exe" wine
echo "Synth under Wine"
bash "$root/tests/e2e/synth_e2e.sh" "$unpacked/synth.exe" wine
echo "Windows tests passed"
