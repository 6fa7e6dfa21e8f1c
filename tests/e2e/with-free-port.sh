#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Nubeska developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Runs an end-to-end test program with its port on 127.0.0.1 free. The application's service
# address is compiled in, so the tests cannot move to another port: when another program
# listens there, the test runs in a private network namespace of its own (only a loopback
# device, brought up), where the port is free and the other program is out of sight. The
# programs the test starts (the application, the stand-in) share that namespace.
#
#   with-free-port.sh <port> <test program> [arguments...]
#
# A normal user gets the namespace through a user namespace (`unshare -rn`); root needs none
# (`unshare -n`) but falls back to one where it lacks the right (in a container). Where neither
# is allowed, the test fails with the reason: it is never skipped.
set -euo pipefail

port=$1
shift

port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

if ! port_answers; then
    exec "$@"
fi

echo "Port $port on 127.0.0.1 is taken by another program: running $(basename "$1") in a" \
    "private network namespace." >&2
if ! command -v ip >/dev/null 2>&1; then
    echo "ip (iproute2) is missing: it brings up the namespace's loopback device." >&2
    exit 1
fi
unshare=(unshare -rn)
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    unshare=(unshare -n)
fi
if ! "${unshare[@]}" true; then
    echo "No network namespace can be made here (${unshare[*]} is refused); free port $port" \
        "on 127.0.0.1 and run the test again." >&2
    exit 1
fi
# shellcheck disable=SC2016 # expanded by the inner shell
exec "${unshare[@]}" sh -c 'ip link set lo up && exec "$@"' sh "$@"
