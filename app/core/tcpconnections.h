// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QList>

namespace nubeska::tcpconnections {

/// One open TCP connection of this process, known by its socket's identity and its two ends,
/// and the descriptor it had when it was found. (The two ends alone do not tell it from a newer
/// connection: on the loopback the system may give a new connection the ends of one just
/// closed, and the same descriptor.)
struct Connection
{
    QByteArray local;   ///< the local address, as the system gives it
    QByteArray peer;    ///< the far end's address, as the system gives it
    quint64 socket = 0; ///< the socket's inode, which no other open socket has
    int descriptor = -1;

    friend bool operator==(const Connection &a, const Connection &b)
    {
        return a.socket == b.socket && a.local == b.local && a.peer == b.peer;
    }
};

/// The TCP connections of this process (IPv4 and IPv6) whose far end is at `port`; nothing where
/// the system does not list a process's descriptors.
[[nodiscard]] QList<Connection> toPort(quint16 port);

/// Shuts down, in both directions, those of `connections` that are still open with the same two
/// ends, and returns how many. Shut down, not closed: whoever owns a descriptor still closes it,
/// and a thread blocked reading it gets its end of stream.
int shutDown(const QList<Connection> &connections);

} // namespace nubeska::tcpconnections
