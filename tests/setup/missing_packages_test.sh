#!/usr/bin/env bash
# scripts/setup.sh's decision of what is missing, for a table of dpkg-query
# outputs: Multi-Arch packages installed in one or more architectures,
# packages asked for with an architecture, "all" packages, and states other
# than installed.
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

((failures == 0)) || exit 1
echo "all cases pass"
