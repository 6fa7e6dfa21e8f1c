#!/usr/bin/env bash
# Installs what is needed, checks that every C++ file follows .clang-format (first, so that a
# formatting slip fails in seconds rather than after the build), builds the test tree with
# AddressSanitizer and UndefinedBehaviorSanitizer (the `asan` preset, in build-asan/, where every
# compiler warning is an error) and runs the whole suite (offscreen) through CTest; the sanitizer
# options come with each test (cmake/NubeskaTesting.cmake). Where clang++ is installed, the fuzz
# targets are also built as libFuzzer programs (the `fuzz` preset, in build-fuzz/) and run once
# over their seed corpora.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cd "$root"
scripts/check-format.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
if command -v clang++ >/dev/null 2>&1; then
    cmake --preset fuzz
    cmake --build --preset fuzz
    ctest --preset fuzz
fi
