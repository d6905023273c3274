#!/usr/bin/env bash
# Installs from Debian's packages whatever the build, the demo and the tests
# need and is not there yet. Quiet and quick when everything is installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev libhwy-dev
  xvfb xauth openbox wmctrl x11-utils xdotool imagemagick faketime python3
  clang
  g++-aarch64-linux-gnu qemu-user
  libsdl2-dev:arm64 libhwy-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64 libpng-dev:arm64
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
((EUID == 0)) || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The arm64 packages, for cross-building, need dpkg to know that architecture.
dpkg --print-foreign-architectures | grep -qx arm64 || "${sudo_cmd[@]}" dpkg --add-architecture arm64
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# Some font packages leave their fonts out of fontconfig's cache; without it
# every program that draws text (the window manager among them) rescans them
# and can stall for many seconds at its first start.
"${sudo_cmd[@]}" fc-cache
