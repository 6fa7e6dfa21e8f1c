// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/singleinstance.h"

#include "core/buildsettings.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QWidget>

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

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    // Without the lock, two starts at once could each find no instance, and the second would
    // remove the socket the first had just made.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    (void)lock.tryLock(lockMillis);

    if (askRunningInstance())
        return false;
    // Nobody answered: whatever socket file is there is left over from a process that died.
    QLocalServer::removeServer(m_path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_path)) {
        delete m_server;
        m_server = nullptr;
        return true;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection())
            serve(peer);
    });
    return true;
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::askRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectMillis))
        return false;
    socket.write(raiseRequest);
    if (!socket.waitForBytesWritten(answerMillis))
        return false;
    // The answer tells that the running instance heard; one that hangs still holds the socket,
    // and a second window would be worse than none.
    socket.waitForReadyRead(answerMillis);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::serve(QLocalSocket *peer)
{
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
        if (!peer->canReadLine()) {
            if (peer->bytesAvailable() > maxLine)
                peer->abort(); // not a request of ours
            return;
        }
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
