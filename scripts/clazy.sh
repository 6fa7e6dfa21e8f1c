#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs clazy (Debian's clazy-standalone) with the checks KDE projects use over the project's own
# C++ (app/, quick_text/, tools/) and fails on any finding. Build folder and files as for
# scripts/tidy.sh:
#
#   scripts/clazy.sh [build-folder]                    everything
#   scripts/clazy.sh [build-folder] -- files...        the files named
#   scripts/clazy.sh [build-folder] --since <commit>   the files added or changed since <commit>
#
# The checks: levels 0 and 1 (bugs and clear performance slips, next to no false positives);
# the Qt 6 checks that still apply to code written for Qt 6 (qHash signatures, headers and
# forward declarations of classes Qt 6 changed); from level 2, a QObject without Q_OBJECT and
# the string-based connect; and a few manual ones that catch real slips in Qt code (isEmpty
# over count, a container member detached in a loop, char pointers as hash keys, a property
# whose type differs from its getter, a signal that returns something, a flag enumerator that
# is no flag). Left out: qt6-deprecated-api-fixes, a porting check for Qt 5 code that takes
# Qt 6's own QProcess::start(program, arguments) for the removed one-string form (Qt 6's own
# deprecations reach the build as -Wdeprecated-declarations, an error in the asan build), and
# the rest of level 2, which asks for style changes (arguments by reference, QStringLiteral
# everywhere) that Qt's own code does not follow either.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

checks=level0,level1
checks+=,qt6-header-fixes,qt6-qhash-signature,qt6-fwd-fixes
checks+=,missing-qobject-macro,old-style-connect
checks+=,isempty-vs-count,detaching-member,qhash-with-char-pointer-key,qproperty-type-mismatch
checks+=,signal-with-return-value,unexpected-flag-enumerator-value

default_paths=('app/*.cpp' 'quick_text/*.cpp' 'tools/*.cpp')
# shellcheck source=SCRIPTDIR/checked-files.sh
source "$root/scripts/checked-files.sh"
if [ ${#files[@]} -eq 0 ]; then
    echo "No files to check." >&2
    exit 0
fi

# clazy reports with compiler warnings and exits 0; a finding is a warning line of its own.
jobs=$(nproc 2>/dev/null || echo 2)
report=$(printf '%s\n' "${files[@]}" |
    xargs -P "$jobs" -n 4 clazy-standalone -p "$build" --checks="$checks" \
        --header-filter="$root/(app|quick_text|tools)/" --ignore-dirs='_autogen/' 2>&1 |
    grep -v ' warnings\? generated\.$' || true)
if [ -n "$report" ]; then
    printf '%s\n' "$report"
    exit 1
fi
