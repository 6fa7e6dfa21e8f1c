#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs what is needed, checks that every C++ file follows .clang-format (first, so that a
# formatting slip fails in seconds rather than after the build), builds the test tree with
# AddressSanitizer and UndefinedBehaviorSanitizer (the `asan` preset, in build-asan/, where every
# compiler warning is an error) and runs the whole suite (offscreen) through CTest; the sanitizer
# options come with each test (cmake/NubeskaTesting.cmake). Then it builds the Release tree users
# run (the `default` preset, in build/, with the -Os/-O3 of cmake/Optimisation.cmake) and runs the
# same suite there, since the optimiser can break what the unoptimised sanitizer build passes.
# Where clang++ is installed, the fuzz targets are also built as libFuzzer programs (the `fuzz`
# preset, in build-fuzz/) and run once over their seed corpora.
#
# The sanitizer suite comes before the Release one: it finds more (memory errors, warnings) and
# most faults show in both, so a broken change fails there first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cd "$root"
scripts/check-format.sh
reuse lint # every file names its licence (scripts/add-licence-headers.sh)
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
cmake --preset default
cmake --build --preset default
ctest --preset default
if command -v clang++ >/dev/null 2>&1; then
    cmake --preset fuzz
    cmake --build --preset fuzz
    ctest --preset fuzz
fi
