#!/usr/bin/env bash
# Installs what is needed, builds, and starts the application on the local stand-in of the
# forecast and configuration services. The stand-in stops when the application exits.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

bin=$root/build
"$bin/tools/standin/nubeska-standin" --port 8765 &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
sleep 1

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting in a virtual X server (xvfb-run). Close with Ctrl+C." >&2
    xvfb-run -a -s "-screen 0 1280x800x24" "$bin/app/nubeska"
else
    "$bin/app/nubeska"
fi
