#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the application's own code (app/core and
# app/ui, toolkit included) and fails on any finding. It reads the compile commands of a
# configured build folder (build-debug/ by default, or the one given), configuring it when it is
# missing; the files' generated headers must have been built once.
#
#   scripts/tidy.sh [build-folder] [-- files...]
#
# It takes a few minutes on a 2-core machine, so the test command does not run it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build-debug
if [ $# -gt 0 ] && [ "$1" != "--" ]; then
    build=$1
    shift
fi
[ "${1:-}" = "--" ] && shift

if [ ! -f "$build/compile_commands.json" ]; then
    cmake --preset debug >/dev/null
    build=build-debug
fi
# Generated sources the application's files include (moc output, the build settings header).
cmake --build "$build" --target nubeska_core_autogen nubeska_toolkit_autogen nubeska_ui_autogen \
    >/dev/null

if [ $# -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'app/core/*.cpp' 'app/ui/*.cpp')
fi

jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
