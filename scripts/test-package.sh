#!/usr/bin/env bash
# Builds and runs a program on the framework from outside this tree, each
# way the README gives: against an installed prefix with find_package and
# with pkg-config, as a subproject with add_subdirectory, and against the
# development package unpacked. Checks the Debian packages' fields, files
# and lintian's verdict. Installs nothing into the system.
# Reuses the Release build in build/ (scripts/test.sh makes it) and makes
# the packages with scripts/package.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The consumer opens its screen headless.
export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software

fail() {
  echo "Package test FAILED: $*" >&2
  exit 1
}
# quiet LOG COMMAND...: runs it; its output is shown only when it fails.
quiet() {
  local log=$1
  shift
  "$@" >>"$log" 2>&1 || { cat "$log"; fail "$*"; }
}
# consumer DIR VARIANT: the consumer program with one of its CMake files in DIR.
consumer() {
  mkdir -p "$1"
  cp tests/consumer/main.cpp "$1/"
  [[ -z ${2:-} ]] || cp "tests/consumer/$2/CMakeLists.txt" "$1/"
}
# run_consumer EXE: the program checks its own pixels; it writes its PNG
# in its own folder.
run_consumer() {
  (cd "$(dirname "$1")" && "./$(basename "$1")") || fail "$1 exited with status $?"
}
# with_cmake DIR CMAKE-OPTIONS...: configures, builds and runs the consumer in DIR.
with_cmake() {
  local dir=$1
  shift
  quiet "$dir.log" cmake -S "$dir" -B "$dir/build" "$@"
  quiet "$dir.log" cmake --build "$dir/build"
  run_consumer "$dir/build/consumer"
}
# with_pkg_config DIR PC-DIR: builds the consumer in DIR with the README's
# one line, lumorb.pc taken from PC-DIR, and runs it.
with_pkg_config() {
  local dir=$1
  consumer "$dir"
  (cd "$dir" && PKG_CONFIG_PATH=$2 quiet build.log \
    sh -c 'c++ main.cpp $(pkg-config --cflags --libs lumorb) -o consumer')
  run_consumer "$dir/consumer"
}
# installed_tree ROOT: builds the consumer both ways against a tree
# installed (or unpacked) at ROOT, and compiles each installed header alone.
installed_tree() {
  local root=$1 name
  name=$(basename "$root")
  consumer "$tmp/$name-find_package" find_package
  with_cmake "$tmp/$name-find_package" -DCMAKE_PREFIX_PATH="$root"
  local pc
  pc=$(find "$root" -name lumorb.pc)
  [[ -n $pc ]] || fail "no lumorb.pc under $root"
  with_pkg_config "$tmp/$name-pkg-config" "$(dirname "$pc")"
  # Every installed header compiles on its own, with nothing else of the
  # framework's: no header leans on one left out of the install.
  mkdir "$tmp/$name-headers"
  cp tests/consumer/headers/CMakeLists.txt "$tmp/$name-headers/"
  quiet "$tmp/$name-headers.log" cmake -S "$tmp/$name-headers" -B "$tmp/$name-headers/build" \
    -DCMAKE_PREFIX_PATH="$root"
  quiet "$tmp/$name-headers.log" cmake --build "$tmp/$name-headers/build" --parallel "$(nproc)"
  # Nothing installed refers to this tree, and the framework's target
  # brings no compile options of the project's own into a program.
  ! grep -rIl -e "$src" "$root" || fail "installed files refer to the build tree"
  ! grep -rl INTERFACE_COMPILE_OPTIONS "$root" || fail "the exported target carries compile options"
}

echo "Package test: every combination of the build options configures; some build and install"
# One build folder reconfigured for each combination of LUMORB_BUILD_DEMO,
# _EXAMPLES, _TESTS and _BENCHMARKS (the full build in build/ is all four
# on). The rows marked "install" are also built and installed, each into a
# prefix of its own, and hold the framework and, with the demo, the demo
# and its manual page. The framework alone is the README's install
# command, with Highway made unavailable: the framework does not need it.
options=$tmp/options
for combination in $(seq 0 15); do
  demo=$((combination & 1)) examples=$((combination >> 1 & 1))
  tests=$((combination >> 2 & 1)) benchmarks=$((combination >> 3 & 1))
  no_hwy=$((!(demo || tests || benchmarks)))
  quiet "$tmp/options.log" cmake -S . -B "$options" -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON \
    -DLUMORB_BUILD_DEMO=$demo -DLUMORB_BUILD_EXAMPLES=$examples -DLUMORB_BUILD_TESTS=$tests \
    -DLUMORB_BUILD_BENCHMARKS=$benchmarks -DCMAKE_DISABLE_FIND_PACKAGE_hwy=$no_hwy
  case $demo$examples$tests$benchmarks in
  0000) name=framework ;;
  1000) name=demo ;;
  0100) name=examples ;;
  *) continue ;;
  esac
  quiet "$tmp/options.log" cmake --build "$options" --parallel "$(nproc)"
  quiet "$tmp/options.log" cmake --install "$options" --prefix "$tmp/$name"
  [[ -f $tmp/$name/lib/liblumorb.a && -f $tmp/$name/lib/pkgconfig/lumorb.pc ]] || fail "$name: no framework installed"
  if ((demo)); then
    [[ -x $tmp/$name/bin/lumorb && -f $tmp/$name/share/man/man6/lumorb.6.gz ]] || fail "$name: no demo installed"
  else
    [[ ! -e $tmp/$name/bin && ! -e $tmp/$name/share/man ]] || fail "$name: installs the demo"
  fi
done

echo "Package test: the framework installed alone, a program built with find_package and pkg-config"
mv "$tmp/framework" "$tmp/prefix"
installed_tree "$tmp/prefix"

echo "Package test: the README's quick-start program, built with its pkg-config line"
mkdir "$tmp/quickstart"
sed -n '/^## Quick start for framework users/,/^## /p' README.md | sed -n '/^```cpp$/,/^```$/p' |
  sed '1d;$d' >"$tmp/quickstart/sun.cpp"
[[ -s $tmp/quickstart/sun.cpp ]] || fail "no program in the README's quick start"
(cd "$tmp/quickstart" && export PKG_CONFIG_PATH=$tmp/prefix/lib/pkgconfig &&
  quiet build.log sh -c 'c++ sun.cpp $(pkg-config --cflags --libs lumorb) -o sun')
# It runs until asked to quit: SDL2 turns SIGTERM into a quit event.
"$tmp/quickstart/sun" >"$tmp/quickstart/out" 2>&1 &
sun=$!
sleep 1
kill -0 $sun 2>/dev/null || { cat "$tmp/quickstart/out"; fail "the quick-start program ended by itself"; }
kill -TERM $sun
status=0
wait $sun || status=$?
((status == 0)) || { cat "$tmp/quickstart/out"; fail "the quick-start program ended with status $status after SIGTERM"; }
echo "Package test: the README's own program, built with its Linux command"
# The section's program and CMake file in a folder of their own, built with
# the section's first command against the framework installed above; it
# shows its picture, read beside it, and ends with status 0 on SIGTERM.
source tests/e2e/own_program.sh
own_program_folder "$tmp/own"
command=$(own_program_command 1)
(cd "$tmp/own" && LUMORB=$tmp/prefix quiet "$tmp/own.log" bash -c "$command")
(
  # (set -e does not hold in a subshell whose status is tested: each step
  # says itself when it fails.)
  source tests/e2e/xvfb.sh
  x_setup
  x_start_server || exit 1
  cd "$tmp/own"
  x_start_demo env SDL_VIDEODRIVER=x11 build/sun
  x_wait_window Sun || exit 1
  own_program_wait_picture "$X_WINDOW" || exit 1
  kill -TERM "$X_DEMO"
  x_wait_exit "$X_DEMO" "$X_TIMEOUT" || exit 1
  ((X_STATUS == 0)) || x_fail "the program ended with status $X_STATUS after SIGTERM" "$X_TMP/out" || exit 1
) || fail "the README's own program on Linux"
echo "Package test: lumorb_add_program's assets keep their folder; a missing one is an error"
mkdir -p "$tmp/assets/images" "$tmp/assets-outside"
cp tests/consumer/main.cpp "$tmp/assets/"
cp examples/sketch-stamp.png "$tmp/assets/images/stamp.png"
cp examples/breakout-sprites.png "$tmp/assets-outside/sheet.png"
cat >"$tmp/assets/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(assets LANGUAGES CXX)
find_package(Lumorb 0.4 CONFIG REQUIRED)
lumorb_add_program(assets SOURCES main.cpp ASSETS images/stamp.png $tmp/assets-outside/sheet.png \${EXTRA})
EOF
quiet "$tmp/assets.log" cmake -S "$tmp/assets" -B "$tmp/assets/build" -DCMAKE_PREFIX_PATH="$tmp/prefix"
quiet "$tmp/assets.log" cmake --build "$tmp/assets/build"
cmp -s "$tmp/assets/images/stamp.png" "$tmp/assets/build/images/stamp.png" &&
  cmp -s "$tmp/assets-outside/sheet.png" "$tmp/assets/build/sheet.png" ||
  fail "lumorb_add_program put the assets elsewhere: $(cd "$tmp/assets/build" && find . -name '*.png')"
if cmake -S "$tmp/assets" -B "$tmp/assets/build" -DEXTRA=missing.png >"$tmp/assets-missing.log" 2>&1 ||
  ! grep -q "no asset $tmp/assets/missing.png" "$tmp/assets-missing.log"; then
  cat "$tmp/assets-missing.log"
  fail "lumorb_add_program took a missing asset"
fi

headers=$(cd src && ls draw/*.h platform/*.h math/*.h audio/*.h save/*.h record/*.h)
[[ $(cd "$tmp/prefix/include/lumorb" && ls draw/*.h platform/*.h math/*.h audio/*.h save/*.h record/*.h) == "$headers" ]] ||
  fail "installed headers differ from src/draw, src/platform, src/math, src/audio, src/save and src/record"

# find_package takes the same minor version while below 1.0, where a minor
# release may break programs, and the same major version from 1.0 on.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
IFS=. read -r major minor _ <<<"$version"
accepts=("$major.$minor" "$version")
rejects=("$major.$((minor + 1))" "$((major + 1)).0")
if ((minor > 0)); then
  if ((major == 0)); then rejects+=("0.$((minor - 1))"); else accepts+=("$major.$((minor - 1))"); fi
fi
mkdir "$tmp/versions"
cat >"$tmp/versions/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(versions LANGUAGES CXX)
foreach(version IN LISTS VERSIONS)
  find_package(Lumorb ${version} CONFIG QUIET)
  if(Lumorb_FOUND)
    message(STATUS "accepts ${version}")
  endif()
endforeach()
EOF
all=("${accepts[@]}" "${rejects[@]}")
accepted=$(cmake -S "$tmp/versions" -B "$tmp/versions/build" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  -DVERSIONS="$(IFS=';' && echo "${all[*]}")" | sed -n 's/^-- accepts //p' | xargs)
[[ $accepted == "${accepts[*]}" ]] || fail "find_package(Lumorb <version>) accepts $accepted of ${all[*]}"

echo "Package test: the source tree as a subproject, without GoogleTest, Benchmark or Highway"
consumer "$tmp/subproject" subproject
with_cmake "$tmp/subproject" -DLUMORB_DIR="$src" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_hwy=ON
# The parent's own code compiles with none of the project's flags, and its
# build type stays its own.
python3 - "$tmp/subproject/build/compile_commands.json" <<'PY' || fail "the project's flags reach the parent's code"
import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("subproject/main.cpp"):
        flags = entry["command"]
        sys.exit(any(f in flags for f in ("-Wpedantic", "-ffp-contract", "-fsanitize")))
sys.exit(1)
PY
grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$tmp/subproject/build/CMakeCache.txt" ||
  fail "the subproject set the parent's build type"

echo "Package test: Debian packages"
scripts/package.sh >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; fail "scripts/package.sh"; }
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
arch=$(dpkg --print-architecture)
runtime=build-package/packages/lumorb_${version}_$arch.deb
dev=build-package/packages/liblumorb-dev_${version}_$arch.deb
[[ -f $runtime && -f $dev ]] || fail "no $runtime and $dev"

# files DEB: the regular files a package holds, sorted.
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
expected_runtime=$(printf '%s\n' ./usr/bin/lumorb ./usr/share/man/man6/lumorb.6.gz \
  ./usr/share/doc/lumorb/copyright ./usr/share/doc/lumorb/changelog.gz | sort)
lib=./usr/lib/$multiarch
expected_dev=$(
  {
    for h in $headers; do echo "./usr/include/lumorb/$h"; done
    printf '%s\n' "$lib/liblumorb.a" "$lib/pkgconfig/lumorb.pc" \
      "$lib/cmake/Lumorb/LumorbConfig.cmake" "$lib/cmake/Lumorb/LumorbConfigVersion.cmake" \
      "$lib/cmake/Lumorb/LumorbTargets.cmake" "$lib/cmake/Lumorb/LumorbTargets-release.cmake" \
      "$lib/cmake/Lumorb/LumorbProgram.cmake" \
      ./usr/share/doc/liblumorb-dev/copyright ./usr/share/doc/liblumorb-dev/changelog.gz
  } | sort
)
[[ $(files "$runtime") == "$expected_runtime" ]] || fail "lumorb holds: $(files "$runtime")"
[[ $(files "$dev") == "$expected_dev" ]] || fail "liblumorb-dev holds: $(files "$dev")"

# The demo's Depends come from its binary's libraries (Highway's headers
# alone are used, so no libhwy, it draws no text, so no SDL2_ttf, and it is
# silent, so no SDL2_mixer, and records nothing, so no giflib); the -dev
# package needs the development files of SDL2, SDL2_ttf, libpng, SDL2_mixer
# and giflib, not the demo.
runtime_depends=$(dpkg-deb -f "$runtime" Depends)
[[ $runtime_depends == *libc6* && $runtime_depends == *libsdl2-2.0-0* && $runtime_depends != *-dev* &&
  $runtime_depends != *libhwy* && $runtime_depends != *ttf* && $runtime_depends != *mixer* &&
  $runtime_depends != *libgif* ]] ||
  fail "lumorb Depends: $runtime_depends"
dev_depends=$(dpkg-deb -f "$dev" Depends)
[[ $dev_depends == "libsdl2-dev, libsdl2-ttf-dev, libpng-dev, libsdl2-mixer-dev, libgif-dev" ]] || fail "liblumorb-dev Depends: $dev_depends"

lintian --fail-on error "$runtime" "$dev" ||
  fail "lintian found errors"

echo "Package test: build a program against the unpacked development package"
dpkg-deb -x "$dev" "$tmp/deb"
installed_tree "$tmp/deb/usr"
echo "Package test: passed"
