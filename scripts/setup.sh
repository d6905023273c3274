#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the demo and the tests
# need and is not there yet. Quiet and quick when everything is installed.
set -euo pipefail

# NAME, or NAME:ARCH for a package of another architecture.
packages=(
  build-essential cmake pkg-config file lintian
  libsdl2-dev libgl1-mesa-dri libpng-dev clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  xvfb xauth openbox wmctrl x11-utils xdotool imagemagick faketime python3 valgrind
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64
)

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

# Sourced (by the tests): only the definitions above.
[[ ${BASH_SOURCE[0]} == "$0" ]] || return 0

mapfile -t missing < <(
  dpkg-query -W -f='${db:Status-Abbrev}${Package}:${Architecture}\n' "${packages[@]}" 2>/dev/null |
    missing_packages "$(dpkg --print-architecture)" "${packages[@]}"
)
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The arm64 packages, for cross-building, need dpkg to know that architecture.
dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo_cmd[@]}" dpkg --add-architecture arm64
apt_get=("${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=300)
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# Some font packages leave their fonts out of fontconfig's cache; without it
# every program that draws text (the window manager among them) rescans them
# and can stall for many seconds at its first start.
"${sudo_cmd[@]}" fc-cache
