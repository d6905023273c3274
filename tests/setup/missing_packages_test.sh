#!/usr/bin/env bash
# scripts/setup.sh's decisions: which packages each purpose asks for, what
# is missing for a table of dpkg-query outputs (Multi-Arch packages
# installed in one or more architectures, packages asked for with an
# architecture, "all" packages, states other than installed), and which
# architectures dpkg must be told of first.
# Usage: missing_packages_test.sh SETUP_SCRIPT
set -euo pipefail
source "$1"

failures=0
# check LABEL NATIVE DPKG-OUTPUT EXPECTED-MISSING PACKAGE...
check() {
  local label=$1 native=$2 output=$3 expected=$4
  shift 4
  local got
  got=$(printf '%s' "$output" | missing_packages "$native" "$@" | paste -sd' ' -)
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $label: missing '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

both=$'ii libsdl2-dev:amd64\nii libsdl2-dev:arm64\n'
check "installed, one architecture" amd64 $'ii cmake:amd64\n' "" cmake
check "Multi-Arch, installed in two architectures" amd64 "$both" "" libsdl2-dev
check "Multi-Arch, only the foreign one installed" amd64 $'ii libsdl2-dev:arm64\n' \
  "libsdl2-dev" libsdl2-dev
check "asked for arm64, both installed" amd64 "$both" "" libsdl2-dev:arm64
check "asked for arm64, only the native one installed" amd64 $'ii libsdl2-dev:amd64\n' \
  "libsdl2-dev:arm64" libsdl2-dev:arm64
check "asked for both, only the native one installed" amd64 $'ii libsdl2-dev:amd64\n' \
  "libsdl2-dev:arm64" libsdl2-dev libsdl2-dev:arm64
check "architecture all" amd64 $'ii cmake-data:all\n' "" cmake-data
check "on an arm64 machine" arm64 $'ii cmake:arm64\n' "" cmake
check "on an arm64 machine, only amd64 installed" arm64 $'ii cmake:amd64\n' "cmake" cmake
check "unknown to dpkg" amd64 "" "valgrind" valgrind
check "removed, configuration left" amd64 $'rc xvfb:amd64\n' "xvfb" xvfb
check "known, never installed" amd64 $'un xvfb:amd64\n' "xvfb" xvfb
check "unpacked, not configured" amd64 $'iU xvfb:amd64\n' "xvfb" xvfb
check "installed, reinstallation required" amd64 $'iiR xvfb:amd64\n' "xvfb" xvfb
check "held, installed" amd64 $'hi xvfb:amd64\n' "" xvfb
check "a name that is the prefix of another" amd64 $'ii libgmock-dev:amd64\n' "libgmock" libgmock
check "several, in the order asked" amd64 \
  $'ii cmake:amd64\nii libhwy-dev:amd64\nii libhwy-dev:arm64\nrc xauth:amd64\n' \
  "xvfb xauth python3" \
  cmake xvfb libhwy-dev xauth libhwy-dev:arm64 python3

# The purposes: running needs the compiler, CMake, SDL2, SDL2_ttf, libpng
# and Highway's headers, and nothing that only the tests use; testing needs
# all of that and more.
run=$(packages_for run | paste -sd' ' -)
test=$(packages_for test | paste -sd' ' -)
for p in build-essential cmake libsdl2-dev libsdl2-ttf-dev libpng-dev libhwy-dev; do
  [[ " $run " == *" $p "* ]] || { echo "FAIL: running does not ask for $p" >&2; failures=$((failures + 1)); }
done
for p in clang valgrind qemu-user xvfb weston libgtest-dev libbenchmark-dev g++-aarch64-linux-gnu; do
  [[ " $run " != *" $p "* ]] || { echo "FAIL: running asks for $p" >&2; failures=$((failures + 1)); }
  [[ " $test " == *" $p "* ]] || { echo "FAIL: testing does not ask for $p" >&2; failures=$((failures + 1)); }
done
[[ $run != *:* ]] || { echo "FAIL: running asks for another architecture: $run" >&2; failures=$((failures + 1)); }
[[ " $test " == " $run "* ]] || { echo "FAIL: testing does not ask for all that running does" >&2; failures=$((failures + 1)); }
# The web build needs what running needs, Emscripten and a browser, and
# nothing that only the native tests use; the Windows build MinGW-w64 and
# Wine. The test command builds and tests both, so testing asks for all;
# running asks for none of it.
web=$(packages_for web | paste -sd' ' -)
windows=$(packages_for windows | paste -sd' ' -)
[[ " $web " == " $run "* ]] || { echo "FAIL: the web build does not ask for all that running does" >&2; failures=$((failures + 1)); }
for p in emscripten chromium g++-mingw-w64-x86-64-posix wine; do
  [[ " $run " != *" $p "* ]] || { echo "FAIL: running asks for $p" >&2; failures=$((failures + 1)); }
  [[ " $test " == *" $p "* ]] || { echo "FAIL: testing does not ask for $p" >&2; failures=$((failures + 1)); }
done
for p in emscripten chromium; do
  [[ " $web " == *" $p "* ]] || { echo "FAIL: the web build does not ask for $p" >&2; failures=$((failures + 1)); }
  [[ " $windows " != *" $p "* ]] || { echo "FAIL: the Windows build asks for $p" >&2; failures=$((failures + 1)); }
done
for p in g++-mingw-w64-x86-64-posix wine; do
  [[ " $windows " == *" $p "* ]] || { echo "FAIL: the Windows build does not ask for $p" >&2; failures=$((failures + 1)); }
  [[ " $web " != *" $p "* ]] || { echo "FAIL: the web build asks for $p" >&2; failures=$((failures + 1)); }
done
[[ " $web " != *" valgrind "* ]] || { echo "FAIL: the web build asks for valgrind" >&2; failures=$((failures + 1)); }
[[ $(packages_for test | sort | uniq -d) == "" ]] || { echo "FAIL: testing names a package twice" >&2; failures=$((failures + 1)); }
if packages_for bench >/dev/null 2>&1; then
  echo "FAIL: an unknown purpose is accepted" >&2
  failures=$((failures + 1))
fi

# check_arch LABEL NATIVE KNOWN EXPECTED PACKAGE...
check_arch() {
  local label=$1 native=$2 known=$3 expected=$4
  shift 4
  local got
  got=$(foreign_architectures "$native" "$known" "$@" | paste -sd' ' -)
  if [[ $got != "$expected" ]]; then
    echo "FAIL: $label: architectures '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}
check_arch "native packages only" amd64 "" "" cmake libsdl2-dev
check_arch "an arm64 package, arm64 unknown" amd64 "" "arm64" cmake libsdl2-dev:arm64
check_arch "several arm64 packages, named once" amd64 "" "arm64" libsdl2-dev:arm64 libpng-dev:arm64
check_arch "arm64 already known" amd64 "i386 arm64" "" libsdl2-dev:arm64
check_arch "the native architecture named" arm64 "" "" cmake:arm64

((failures == 0)) || exit 1
echo "all cases pass"
