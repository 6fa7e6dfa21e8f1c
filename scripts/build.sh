#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Configures and builds the project into build/ (or $1) with the given build type (default Release).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
build_type=${BUILD_TYPE:-Release}
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type"
cmake --build "$build_dir" -j2
