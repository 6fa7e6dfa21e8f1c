// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tcpconnections.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace nubeska::tcpconnections {

namespace {

#ifdef Q_OS_LINUX
/// The connection on `descriptor`, when it is a connected TCP socket.
std::optional<Connection> connectionOn(int descriptor)
{
    struct stat status = {};
    // A descriptor may be any kind of file, so sockets are picked out first; the same call yields
    // the inode that identifies the socket.
    if (::fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
        return std::nullopt;
    int type = 0;
    socklen_t typeSize = sizeof type;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM)
        return std::nullopt;
    sockaddr_storage local = {};
    sockaddr_storage peer = {};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // getpeername() fails on a listening or unconnected socket, which drops those here. The family
    // test is still needed because a Unix domain socket can be SOCK_STREAM too.
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&local), &localSize) != 0 ||
        ::getpeername(descriptor, reinterpret_cast<sockaddr *>(&peer), &peerSize) != 0 ||
        (peer.ss_family != AF_INET && peer.ss_family != AF_INET6)) {
        return std::nullopt;
    }
    // Only the lengths the system reported are copied, so the unused tail of the storage never
    // enters the comparison of two connections.
    return Connection{QByteArray(reinterpret_cast<const char *>(&local), qsizetype(localSize)),
                      QByteArray(reinterpret_cast<const char *>(&peer), qsizetype(peerSize)),
                      quint64(status.st_ino), descriptor};
}

quint16 peerPort(const Connection &connection)
{
    sockaddr_storage peer = {};
    // Copied into real address storage because the byte array promises no suitable alignment; the
    // smaller size keeps the copy inside both buffers.
    std::memcpy(&peer, connection.peer.constData(),
                std::min(sizeof peer, size_t(connection.peer.size())));
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port);
    // connectionOn() lets through IPv4 and IPv6 peers only, so what is left here is IPv6. Ports
    // are held in network order: the bytes 0x01 0xBB become 443.
    return ntohs(reinterpret_cast<const sockaddr_in6 &>(peer).sin6_port);
}

/// Every connected TCP socket of the process.
QList<Connection> allConnections()
{
    QList<Connection> found;
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return found;
    // Listing the folder takes a descriptor of its own, which shows up among the entries and is
    // skipped below.
    const int own = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long descriptor = std::strtol(entry->d_name, &end, 10);
        // "." and ".." contain no digits, so strtol() leaves end at the start of the name and they
        // are passed over.
        if (end == entry->d_name || *end != '\0' || descriptor == own || descriptor < 0)
            continue;
        // Another thread may close a descriptor after it was listed; the probe then fails and the
        // entry is left out.
        if (std::optional<Connection> connection = connectionOn(int(descriptor)))
            found << *connection;
    }
    ::closedir(folder);
    return found;
}
#endif

} // namespace

QList<Connection> toPort(quint16 port)
{
    QList<Connection> matching;
#ifdef Q_OS_LINUX
    for (const Connection &connection : allConnections()) {
        if (peerPort(connection) == port)
            matching << connection;
    }
#else
    Q_UNUSED(port);
#endif
    return matching;
}

int shutDown(const QList<Connection> &connections)
{
    int count = 0;
#ifdef Q_OS_LINUX
    for (const Connection &connection : connections) {
        // The descriptor may have been closed and taken by another socket since: only the same
        // socket is the same connection.
        const std::optional<Connection> now = connectionOn(connection.descriptor);
        // The comparison covers inode and both ends but not the descriptor, which only says where
        // to look. A shutdown() that fails is not counted.
        if (now && *now == connection && ::shutdown(connection.descriptor, SHUT_RDWR) == 0)
            ++count;
    }
#else
    Q_UNUSED(connections);
#endif
    return count;
}

} // namespace nubeska::tcpconnections
