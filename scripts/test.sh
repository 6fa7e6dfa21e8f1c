#!/usr/bin/env bash
# Installs what is needed, builds, and runs the whole test suite (offscreen) through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
BUILD_TYPE=${BUILD_TYPE:-Debug} "$root/scripts/build.sh" "$root/build-tests"
cd "$root/build-tests"
ctest --output-on-failure -j2
