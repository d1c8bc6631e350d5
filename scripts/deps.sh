#!/usr/bin/env bash
# Installs the Debian 12 packages the app and its tests need; packages already present are skipped.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache lld clang libclang-rt-dev
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-positioning-dev libqt6positioning6-plugins
    qt6-webengine-dev qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev libqt6sql6-sqlite
    qtkeychain-qt6-dev libopencore-amrnb-dev zlib1g-dev libxkbcommon-dev libxcb1-dev libsqlite3-dev libbenchmark-dev
    fonts-noto-cjk dbus dbus-daemon gnome-keyring libgcr-base-3-1 xdg-utils xvfb
    sox libsox-fmt-all pulseaudio pulseaudio-utils
    libicu-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
echo "installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
