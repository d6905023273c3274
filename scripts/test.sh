#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite
# headless: Release build (unit, integration, end-to-end under Xvfb and
# Weston, the demo under valgrind's memcheck and a 10,000-frame soak), the
# framework as other programs take it in (every build option, an install,
# the subproject and the Debian packages), the web build in headless
# Chromium, the Windows build under Wine, then the unit and integration
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# unit tests built with clang and, cross-built, on 64-bit ARM under qemu,
# and last the image decoder under libFuzzer for a minute. Compiler warnings
# are errors here.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

# build DIR CMAKE-OPTIONS...: configures and builds; the compiler's output is
# shown only when the build fails.
build() {
  local dir=$1
  shift
  echo "Building $dir"
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" --parallel "$jobs" >"$dir/build.log" 2>&1 || { cat "$dir/build.log"; return 1; }
}

build build -DCMAKE_BUILD_TYPE=Release -DLUMORB_WERROR=ON
ctest --test-dir build --output-on-failure --parallel "$jobs"
scripts/test-package.sh
scripts/test-web.sh
scripts/test-windows.sh

build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DLUMORB_SANITIZE=ON -DLUMORB_WERROR=ON
# Not memcheck (valgrind cannot run sanitized programs) nor the soak.
ctest --test-dir build-sanitize --output-on-failure --parallel "$jobs" -LE 'e2e|bench|memcheck|soak'
scripts/test-clang.sh
scripts/test-aarch64.sh
scripts/test-fuzz.sh
