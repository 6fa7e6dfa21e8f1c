#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Gives every source, script and build file that lacks one the project's licence header (the
# SPDX copyright and licence lines, in the file's own comment syntax, after a shebang or an XML
# declaration). With file arguments it looks at those files; without, at every file git tracks
# plus the new ones it does not ignore (build folders are ignored). Run it on new files before
# committing them: `reuse lint` in scripts/test.sh fails on a file without a header.
#
# A file that already names its licence near the top is left as it is, so running the script
# twice changes nothing. Pictures, test data and other files without a comment syntax are never
# touched: .reuse/dep5 names their licence, and a new kind of data file goes there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
files=()
for arg in "$@"; do
    files+=("$(realpath -m --relative-to="$root" "$arg")")
done
cd "$root"

# reuse skips from here to REUSE-IgnoreEnd: these tags are what the script writes, not its own.
# REUSE-IgnoreStart
copyright='SPDX-FileCopyrightText: 2026 Nubeska developers'
# Metadata for software centres is CC0-1.0, as its own <metadata_license> says.
project_licence='GPL-3.0-or-later'
metadata_licence='CC0-1.0'

# The comment syntax of a file: "line <prefix>", "block" (<!-- -->) or nothing when the file is
# data or of a kind the script does not know.
comment_style() {
    local path=$1
    case "$path" in
    LICENSES/* | .reuse/* | */LICENSE | LICENSE) return ;;
    # Seed inputs, pictures and fixtures: their bytes are the test or the product.
    tests/fuzz/corpus/* | tests/standin/data/* | docs/screens/* | assets/icons/*) return ;;
    esac
    case "${path##*/}" in
    *.cpp | *.h | *.hpp | *.cc | *.c | *.h.in | *.cpp.in) echo 'line //' ;;
    CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.bash | *.py | *.supp | *.desktop | \
        *.desktop.in | *.yml | *.yaml | *.toml | .clang-format | .clang-tidy | .gitignore | \
        .gitattributes)
        echo 'line #'
        ;;
    *.xml | *.xml.in | *.md) echo 'block' ;;
    *)
        # A script without an extension (.ci/run) is known by its shebang.
        if [ "$(head -c 2 "$path")" = '#!' ]; then
            echo 'line #'
        fi
        ;;
    esac
}

has_header() {
    head -n 12 "$1" | grep -q 'SPDX-License-Identifier:'
}

# Lines that must stay first: a shebang, a file-wide shellcheck directive, an XML declaration.
leading_lines() {
    awk 'NR == 1 && /^(#!|<\?xml )/ { n = 1; next }
         /^# shellcheck / && NR == n + 1 { n = NR; next }
         { exit }
         END { print n + 0 }' "$1"
}

add_header() {
    local path=$1 style=$2 licence=$project_licence header keep tmp
    case "${path##*/}" in
    *.metainfo.xml* | *.appdata.xml*) licence=$metadata_licence ;;
    esac
    case "$style" in
    line*)
        local prefix=${style#line }
        header="$prefix $copyright"$'\n'"$prefix SPDX-License-Identifier: $licence"$'\n'
        ;;
    block)
        header="<!--"$'\n'"$copyright"$'\n'"SPDX-License-Identifier: $licence"$'\n'"-->"$'\n'
        ;;
    esac
    keep=$(leading_lines "$path")
    # A blank line parts the header from the file's own opening comment; an XML file's root
    # element follows the header directly.
    case "$path" in
    *.xml | *.xml.in) ;;
    *) header+=$'\n' ;;
    esac
    tmp=$(mktemp "$path.XXXXXX")
    {
        head -n "$keep" "$path"
        printf '%s' "$header"
        tail -n +"$((keep + 1))" "$path"
    } >"$tmp"
    # Keep the file's mode (scripts stay executable).
    chmod --reference="$path" "$tmp"
    mv "$tmp" "$path"
    echo "added a licence header: $path"
}

# REUSE-IgnoreEnd
if [ ${#files[@]} -eq 0 ]; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard | sort -u)
fi

for path in "${files[@]}"; do
    # Paths git still lists but the working tree no longer has (a deletion not yet committed).
    [ -f "$path" ] || continue
    style=$(comment_style "$path")
    [ -n "$style" ] || continue
    # Binary files have no comment syntax, whatever their name says.
    grep -qI '' "$path" 2>/dev/null || [ ! -s "$path" ] || continue
    has_header "$path" && continue
    add_header "$path" "$style"
done
