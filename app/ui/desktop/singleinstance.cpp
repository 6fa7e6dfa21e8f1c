// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/singleinstance.h"

#include "core/buildsettings.h"

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nubeska {

namespace {

// The one request and its answer, each a line.
constexpr char raiseRequest[] = "raise\n";
constexpr char raisedAnswer[] = "raised\n";
constexpr qint64 maxLine = 64;

// A running instance answers at once; these only bound the wait for one that hangs.
constexpr int connectMillis = 2000;
constexpr int answerMillis = 3000;
// Two starts at the same moment take turns over the socket.
constexpr int lockMillis = 5000;
// Connections not yet taken; more wait in their connect() or are refused.
constexpr int backlog = 16;
// How long accepting rests after the system failed it, so that a lasting failure is not retried
// in a busy loop.
constexpr int acceptRestMillis = 500;

void say(const QString &line)
{
    // Before the window and the log, like the other lines of the start.
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    std::fflush(stderr);
}

bool isLockUsable(const QString &lockPath)
{
    struct stat status
    {
    };
    // A folder or anything else at the lock's path never becomes free: waiting for it would only
    // hold up every start.
    return ::lstat(QFile::encodeName(lockPath).constData(), &status) != 0 ||
           S_ISREG(status.st_mode);
}

} // namespace

QString SingleInstance::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QLatin1Char('/') +
           QLatin1String(buildsettings::applicationId) + QLatin1Char('-') +
           QString::number(::getuid()) + QStringLiteral(".socket");
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{
    setObjectName(QStringLiteral("singleInstance"));
}

SingleInstance::~SingleInstance()
{
    if (m_listener >= 0) {
        delete m_acceptable;
        ::close(m_listener);
        // Only the socket this process made: a later instance may have put its own there.
        const QByteArray name = QFile::encodeName(m_path);
        struct stat status
        {
        };
        if (::lstat(name.constData(), &status) == 0 && quint64(status.st_dev) == m_device &&
            quint64(status.st_ino) == m_inode)
            ::unlink(name.constData());
    }
    if (m_spare >= 0)
        ::close(m_spare);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_listener >= 0)
        return Claim::Run;
    // Without the lock, two starts at once could each find no instance, and the second would
    // remove the socket the first had just made.
    const QString lockPath = m_path + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    if (isLockUsable(lockPath))
        (void)lock.tryLock(lockMillis);
    else
        say(QStringLiteral("%1 is no lock file; starting without it").arg(lockPath));

    switch (askRunningInstance()) {
    case Answer::Answered:
        return Claim::Raised;
    case Answer::Silent:
        say(QStringLiteral("The running instance did not answer at %1 (it may be stopped); no "
                           "second window is opened")
                .arg(m_path));
        return Claim::Unanswered;
    case Answer::Nobody:
        break;
    }
    // Nobody answered: a socket there is left over from a process that died.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat status
    {
    };
    if (::lstat(name.constData(), &status) == 0 && S_ISSOCK(status.st_mode))
        ::unlink(name.constData());
    (void)listen();
    return Claim::Run;
}

bool SingleInstance::listen()
{
    const QByteArray name = QFile::encodeName(m_path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return false;
    }
    struct stat status
    {
    };
    // The runtime folder is the user's alone already; the socket is made so too.
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, backlog) != 0 ||
        ::lstat(name.constData(), &status) != 0) {
        ::unlink(name.constData());
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_device = quint64(status.st_dev);
    m_inode = quint64(status.st_ino);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_acceptable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptable, &QSocketNotifier::activated, this, &SingleInstance::acceptPeers);
    return true;
}

bool SingleInstance::isListening() const
{
    return m_listener >= 0;
}

SingleInstance::Answer SingleInstance::askRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectMillis))
        return Answer::Nobody;
    socket.write(raiseRequest);
    // Someone holds the socket from here on, even if it hangs.
    if (!socket.waitForBytesWritten(answerMillis))
        return Answer::Silent;
    while (!socket.canReadLine() && socket.waitForReadyRead(answerMillis)) {
    }
    const bool answered = socket.readLine(maxLine) == raisedAnswer;
    socket.disconnectFromServer();
    return answered ? Answer::Answered : Answer::Silent;
}

void SingleInstance::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            if (error == EINTR || error == ECONNABORTED)
                continue;
            if (error == EAGAIN || error == EWOULDBLOCK)
                return;
            if ((error == EMFILE || error == ENFILE) && m_spare >= 0) {
                refusePeerWithSpareDescriptor();
                continue;
            }
            // The connection stays queued, and the socket stays ours: try again in a moment.
            m_acceptable->setEnabled(false);
            QTimer::singleShot(acceptRestMillis, m_acceptable,
                               [notifier = m_acceptable] { notifier->setEnabled(true); });
            return;
        }
        // The newest connections are the ones that may still ask: a later start asks the moment it
        // is connected, so the oldest silent one gives way.
        if (m_peers.size() >= maxPeers) {
            QLocalSocket *oldest = m_peers.takeFirst();
            oldest->abort();
            oldest->deleteLater();
        }
        auto *peer = new QLocalSocket(this);
        if (!peer->setSocketDescriptor(fd)) {
            ::close(fd);
            delete peer;
            continue;
        }
        serve(peer);
    }
}

void SingleInstance::refusePeerWithSpareDescriptor()
{
    ::close(m_spare);
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

void SingleInstance::serve(QLocalSocket *peer)
{
    m_peers.append(peer);
    connect(peer, &QObject::destroyed, this, [this, peer] { m_peers.removeOne(peer); });
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    const auto drop = [peer] {
        peer->abort();
        peer->deleteLater();
    };
    // A peer that never asks would hold its descriptor for ever.
    QTimer::singleShot(peerRequestMillis, peer, drop);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, drop] {
        if (!peer->canReadLine()) {
            if (peer->bytesAvailable() > maxLine)
                drop(); // not a request of ours
            return;
        }
        m_peers.removeOne(peer); // heard: no longer one that may give way
        const bool raise = peer->readLine(maxLine) == raiseRequest;
        if (raise)
            peer->write(raisedAnswer);
        peer->disconnectFromServer();
        if (raise)
            emit activationRequested();
    });
}

void SingleInstance::raiseOnRequest(QWidget *window)
{
    connect(this, &SingleInstance::activationRequested, window, [window] { bringToFront(window); });
}

void SingleInstance::bringToFront(QWidget *window)
{
    // A window not shown yet comes up in front anyway.
    if (!window->isVisible())
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
    window->activateWindow();
}

} // namespace nubeska
