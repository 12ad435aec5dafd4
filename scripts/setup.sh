#!/usr/bin/env bash
# Installs what building, running and testing need, once: Debian packages
# through apt and the icon font through npm. Silent when nothing is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    # toolchain
    clang cmake ninja-build pkg-config
    # libraries
    qt6-base-dev qt6-qpa-plugins qt6-multimedia-dev qt6-svg-dev qt6-wayland
    qcoro-qt6-dev libturbojpeg0-dev libxkbcommon-dev libgl-dev
    # unpacks the icon font at build time, so it opens in milliseconds at start
    libfreetype-dev
    # the dates cameras write into photos
    libexif-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # media: ffmpeg and the players' GStreamer backend
    ffmpeg gstreamer1.0-libav gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # fonts; fontTools makes the icon font's filled style at build time
    fonts-roboto fonts-noto-color-emoji python3-fonttools python3-brotli
    # looking at the app and measuring it against reference tools
    xvfb xauth imagemagick libglib2.0-bin fd-find ncdu bc
    # opening files with their default application
    xdg-utils
    # the Windows program: cross-built with mingw-w64, tested under Wine
    g++-mingw-w64-x86-64-posix wine wine64
)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f node_modules/material-symbols/material-symbols-outlined.woff2 ]; then
    echo "Fetching the icon font"
    npm ci --no-audit --no-fund --silent
fi
