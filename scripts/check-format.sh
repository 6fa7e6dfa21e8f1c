#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks every C++ file of the project against the project's .clang-format and fails on any
# difference, naming the files and lines. With --fix, formats the files in place instead.
#
# The files are those git knows or would add (so a new file counts before its first commit);
# outside a git checkout, every C++ file under the tree except the build folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

patterns=('*.cpp' '*.h' '*.h.in')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -d '' files < <(git ls-files -z --cached --others --exclude-standard -- "${patterns[@]}")
else
    mapfile -d '' files < <(find . -path './build*' -prune -o -path './out' -prune -o \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.h.in' \) -type f -print0)
fi
if [ ${#files[@]} -eq 0 ]; then
    echo "check-format: no C++ files found" >&2
    exit 1
fi

# Deleted but not yet committed files are listed by git and no longer there.
existing=()
for file in "${files[@]}"; do
    [ -f "$file" ] && existing+=("$file")
done

if [ "${1:-}" = "--fix" ]; then
    printf '%s\0' "${existing[@]}" | xargs -0 clang-format -i
    exit 0
fi

if ! printf '%s\0' "${existing[@]}" | xargs -0 clang-format --dry-run --Werror; then
    echo "check-format: the files above differ from .clang-format; scripts/check-format.sh --fix formats them" >&2
    exit 1
fi
