#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs every Debian 12 package the project needs to build, run and test. Does nothing (and
# asks no package server) when all of them are installed already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    qt6-image-formats-plugins libgl-dev libicu-dev libfontconfig-dev
    desktop-file-utils appstream dpkg-dev reuse
    libqrencode-dev libbenchmark-dev zbar-tools poppler-utils
    fonts-dejavu-core fonts-roboto fonts-noto-color-emoji
    xvfb xauth
    openbox x11-utils iproute2
    clang libclang-rt-14-dev llvm clang-format clang-tidy clazy
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi
echo "Installing missing packages: ${missing[*]}" >&2

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
