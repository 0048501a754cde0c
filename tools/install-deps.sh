#!/usr/bin/env bash
# Installs the Debian 12 packages Wordmill needs to build, run and test,
# skipping what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libsdl2-mixer-dev qt6-translations-l10n
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-liberation fonts-noto-cjk
  xvfb xauth xdotool x11-utils
  desktop-file-utils appstream dpkg-dev lintian
  clang libclang-rt-14-dev
  python3 python3-pyatspi python3-xlib at-spi2-core dbus
  libquazip1-qt6-dev libsodium-dev flite sox libsox-fmt-mp3 lame python3-openpyxl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
