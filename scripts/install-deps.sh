#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    qt6-image-formats-plugins libgl-dev libicu-dev
    libqrencode-dev libbenchmark-dev zbar-tools
    fonts-dejavu-core fonts-roboto fonts-noto-color-emoji
    xvfb xauth
    openbox x11-utils
    clang libclang-rt-14-dev llvm
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
