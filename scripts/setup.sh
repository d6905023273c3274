#!/usr/bin/env bash
# Installs from Debian's packages whatever is needed for a purpose and is
# not there yet. Quiet and quick when everything is installed.
#
# Usage: scripts/setup.sh [run|test|web|windows]
#   run      (the default) build the framework and the demo, and run them:
#            compiler, CMake, SDL2 and SDL2_ttf, libpng, Highway's headers;
#   web      what run needs and the web build and its tests besides:
#            Emscripten, Ninja, the tools that unpack Debian's source
#            packages, Node's npm and Chromium;
#   windows  cross-build for 64-bit Windows and test under Wine
#            (scripts/build-windows.sh, scripts/test-windows.sh): MinGW-w64,
#            its zlib, Wine, and Xvfb, a window manager and the X tools;
#   test     all of these and what the rest of the test command needs:
#            clang, GoogleTest and Benchmark, Xvfb and a window manager,
#            Weston, valgrind, and an arm64 cross toolchain with arm64
#            libraries.
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libpng-dev libgif-dev libhwy-dev libgl1-mesa-dri
)
# NAME, or NAME:ARCH for a package of another architecture.
test_packages=(
  file lintian clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox wmctrl x11-utils xdotool imagemagick faketime python3 valgrind
  weston libdecor-0-plugin-1-cairo fonts-dejavu-core sox libsox-fmt-mp3 xclip x11-xserver-utils
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64 libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64
  libpng-dev:arm64 libgif-dev:arm64
  libpixman-1-dev libsdl2-gfx-dev libcairo2-dev libagg-dev  # only the benchmarks compare with them
)
# The web build compiles SDL2 and the libraries under it from Debian's
# sources (dpkg-dev unpacks them) and tests its pages in Chromium, driven
# from Node with a module from npm (Debian's npm package only where no npm
# is there: another Node.js may bring its own, and conflict with it).
web_packages=(
  emscripten ninja-build dpkg-dev xz-utils nodejs chromium python3
)
# SDL2, libpng and the rest are built from Debian's sources
# (scripts/windows-deps.sh), which dpkg-dev unpacks.
windows_packages=(
  cmake ninja-build dpkg-dev g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64
  xvfb xauth openbox wmctrl x11-utils xdotool imagemagick
)

# packages_for PURPOSE: the packages a purpose needs, one a line; an
# unknown purpose is an error.
packages_for() {
  case $1 in
  run) printf '%s\n' "${run_packages[@]}" ;;
  test)
    {
      printf '%s\n' "${run_packages[@]}" "${test_packages[@]}" "${web_packages[@]}" "${windows_packages[@]}"
      command -v npm >/dev/null || echo npm
    } | awk '!seen[$0]++'
    ;;
  web)
    printf '%s\n' "${run_packages[@]}" "${web_packages[@]}"
    command -v npm >/dev/null || echo npm
    ;;
  windows) printf '%s\n' "${windows_packages[@]}" ;;
  *)
    echo "scripts/setup.sh: unknown purpose '$1' (run, test, web or windows)" >&2
    return 1
    ;;
  esac
}

# missing_packages NATIVE-ARCH PACKAGE...: reads dpkg-query's lines
# "${db:Status-Abbrev}${Package}:${Architecture}" (such as "ii cmake:amd64")
# and prints each PACKAGE that is not installed in the architecture asked
# for, the native one when none is given. A Multi-Arch package gives one
# line per architecture it is known in; an "all" package serves every one.
missing_packages() {
  local native=$1 line p name arch
  shift
  local -A installed=()
  while IFS= read -r line; do
    # Status installed (second letter "i") with no error flag (third blank).
    [[ $line == ?"i "* ]] && installed[${line:3}]=1
  done
  for p in "$@"; do
    name=${p%%:*}
    arch=${p#"$name"}
    arch=${arch#:}
    arch=${arch:-$native}
    [[ -n ${installed[$name:$arch]:-} || -n ${installed[$name:all]:-} ]] || echo "$p"
  done
}

# foreign_architectures NATIVE-ARCH KNOWN-FOREIGN PACKAGE...: the
# architectures, one a line, that dpkg must be told of before the packages
# can be installed: those the packages name that are neither the native one
# nor among KNOWN-FOREIGN (dpkg's list, separated by blanks).
foreign_architectures() {
  local native=$1 known=" $2 " p arch
  shift 2
  local -A seen=()
  for p in "$@"; do
    [[ $p == *:* ]] || continue
    arch=${p#*:}
    [[ $arch == "$native" || $known == *" $arch "* || -n ${seen[$arch]:-} ]] && continue
    seen[$arch]=1
    echo "$arch"
  done
}

# Sourced (by the tests): only the definitions above.
[[ ${BASH_SOURCE[0]} == "$0" ]] || return 0

mapfile -t wanted < <(packages_for "${1:-run}")
native=$(dpkg --print-architecture)
mapfile -t missing < <(
  dpkg-query -W -f='${db:Status-Abbrev}${Package}:${Architecture}\n' "${wanted[@]}" 2>/dev/null |
    missing_packages "$native" "${wanted[@]}"
)
# Some font packages leave their fonts out of fontconfig's cache, and so do
# packages installed by other means; without it every program that draws
# text (the window manager among them) rescans them and can stall for many
# seconds when it first draws. Bringing the cache up to date costs nothing
# when it is; as a user other than root, fc-cache keeps that user's cache.
refresh_font_cache() {
  if command -v fc-cache >/dev/null; then "$@" fc-cache; fi
}

if ((${#missing[@]} == 0)); then
  refresh_font_cache
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Packages of another architecture (arm64, for cross-building) need dpkg to
# know that architecture first.
mapfile -t architectures < <(foreign_architectures "$native" "$(dpkg --print-foreign-architectures | xargs)" "${missing[@]}")
for arch in "${architectures[@]}"; do "${sudo_cmd[@]}" dpkg --add-architecture "$arch"; done
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300)
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
refresh_font_cache "${sudo_cmd[@]}"
