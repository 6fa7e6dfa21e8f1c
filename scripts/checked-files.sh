# shellcheck shell=bash disable=SC2154 # default_paths comes from the script that sources this
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What scripts/tidy.sh and scripts/clazy.sh check, from their arguments (sourced by both):
#
#   [build-folder]                    every file of the script's own set
#   [build-folder] -- files...        the files named
#   [build-folder] --since <commit>   the files of the set added or modified since <commit>,
#                                     committed or not (a changed header brings its .cpp)
#
# The caller sets `default_paths` (git pathspecs of its set, .cpp files) and runs from the
# repository's root; this sets `build` (build-debug/ by default, configured with the `debug`
# preset when it has no compile commands yet) and `files`.

build="build-debug"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build=$1
    shift
fi

case "${1:-}" in
    "")
        mapfile -t files < <(git ls-files -- "${default_paths[@]}")
        ;;
    --)
        shift
        files=("$@")
        ;;
    --since)
        if [ $# -ne 2 ] || ! git rev-parse --verify --quiet "$2^{commit}" >/dev/null; then
            echo "--since takes one commit (${2:-none given})" >&2
            exit 2
        fi
        header_paths=("${default_paths[@]/%.cpp/.h}")
        mapfile -t changed < <({
            git diff --name-only --diff-filter=AM "$2" -- "${default_paths[@]}" "${header_paths[@]}"
            git ls-files --others --exclude-standard -- "${default_paths[@]}" "${header_paths[@]}"
        } | sed 's/\.h$/.cpp/' | sort -u)
        files=()
        for file in "${changed[@]}"; do
            [ -f "$file" ] && files+=("$file")
        done
        ;;
    *)
        echo "Unknown argument: $1 (see the comment at the top of $0)" >&2
        exit 2
        ;;
esac

if [ ! -f "$build/compile_commands.json" ]; then
    cmake --preset debug >/dev/null
    build="build-debug"
fi

# A file that defines a QObject class of its own includes its moc output: the autogen targets
# of such files are built first (only theirs; each waits for the libraries its target links).
# They are found in the compile commands, where CMake writes each file's command before it.
mapfile -t with_moc < <(grep -lE '^#include "[^"]*\.moc"' "${files[@]}" 2>/dev/null || true)
if [ ${#with_moc[@]} -gt 0 ]; then
    mapfile -t autogen < <(for file in "${with_moc[@]}"; do
        grep -B1 -F "\"file\": \"$(realpath "$file")\"" "$build/compile_commands.json" |
            grep -o '[A-Za-z0-9_.+-]*_autogen/include' | sed 's|/include$||'
    done | sort -u)
    if [ ${#autogen[@]} -gt 0 ]; then
        cmake --build "$build" -j2 --target "${autogen[@]}" >/dev/null
    fi
fi
