#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs clang-tidy with the project's .clang-tidy over the application's own code (app/core and
# app/ui, toolkit included) and fails on any finding. It reads the compile commands of a
# configured build folder (build-debug/ by default, or the one given), configuring it when it is
# missing.
#
#   scripts/tidy.sh [build-folder]                    all of app/core and app/ui
#   scripts/tidy.sh [build-folder] -- files...        the files named
#   scripts/tidy.sh [build-folder] --since <commit>   the files added or changed since <commit>
#
# All of it takes a few minutes on a 2-core machine, so the test command does not run it; one
# file takes seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

default_paths=('app/core/*.cpp' 'app/ui/*.cpp')
# shellcheck source=SCRIPTDIR/checked-files.sh
source "$root/scripts/checked-files.sh"
if [ ${#files[@]} -eq 0 ]; then
    echo "No files to check." >&2
    exit 0
fi

jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet --warnings-as-errors='*'
