#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Starts the application on the local stand-in of the forecast and configuration services
# (127.0.0.1:8765). First installs the Debian packages that are missing, if any, and builds the
# application and the stand-in (nothing else) into build/. The stand-in stops when the
# application exits.
#
#   scripts/run.sh             install what is missing, build, start
#   scripts/run.sh --no-build  start what the last run built
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$root/build
port=8765

build=1
case "${1:-}" in
    "") ;;
    --no-build) build=0 ;;
    -h | --help)
        sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "Unknown option: $1 (see --help)" >&2
        exit 2
        ;;
esac

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

# The application always talks to this port: with someone else's server there it would show
# that server's answers, so it does not start at all.
if port_answers; then
    echo "Port $port on 127.0.0.1 is already in use (another stand-in or another program)." >&2
    echo "Stop it and start again; not starting against someone else's server." >&2
    exit 1
fi

if [ "$build" -eq 1 ]; then
    "$root/scripts/install-deps.sh"
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        echo "Configuring build/ (Release)..." >&2
        cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    echo "Building the application and the stand-in..." >&2
    cmake --build "$build_dir" -j2 --target nubeska nubeska-standin
fi

app=$build_dir/app/nubeska
standin=$build_dir/tools/standin/nubeska-standin
for program in "$app" "$standin"; do
    if [ ! -x "$program" ]; then
        echo "$program is missing: run scripts/run.sh without --no-build first." >&2
        exit 1
    fi
done

"$standin" --port "$port" &
standin_pid=$!
trap 'kill "$standin_pid" 2>/dev/null || true' EXIT
# Ready when it answers; gone when it could not take the port after all.
for _ in $(seq 100); do
    port_answers && break
    if ! kill -0 "$standin_pid" 2>/dev/null; then
        echo "The stand-in did not start." >&2
        exit 1
    fi
    sleep 0.1
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting in a virtual X server (xvfb-run). Close with Ctrl+C." >&2
    xvfb-run -a -s "-screen 0 1280x800x24" "$app"
else
    "$app"
fi
