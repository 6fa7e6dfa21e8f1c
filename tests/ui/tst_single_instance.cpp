// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One running instance per user: the first start holds the socket, a later one asks it to come
// to the front and ends, a socket left by a dead process is taken over.

#include "desktop/singleinstance.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nubeska;

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    // Under the system's temporary folder: socket paths have a short length limit.
    QTemporaryDir m_dir;
    int m_sockets = 0;

    QString freshSocket() { return m_dir.filePath(QStringLiteral("s%1.socket").arg(m_sockets++)); }

    /// What a later start's claim() answers, asked from a thread of its own so that this thread
    /// can serve it.
    static bool claimElsewhere(const QString &path)
    {
        bool claimed = true;
        QThread *thread = QThread::create([&] {
            SingleInstance later(path);
            claimed = later.claim();
        });
        thread->start();
        while (!thread->wait(10))
            QCoreApplication::processEvents();
        delete thread;
        return claimed;
    }

private slots:
    void socketIsInTheRuntimeFolderNamedForTheAppAndUser()
    {
        const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        QCOMPARE(SingleInstance::defaultSocketPath(),
                 m_dir.path() + QStringLiteral("/info.brannik.nubeska-%1.socket").arg(::getuid()));
        qputenv("XDG_RUNTIME_DIR", before);
    }

    void aLaterStartRaisesTheRunningWindowAndEnds()
    {
        const QString path = freshSocket();
        SingleInstance first(path);
        QVERIFY(first.claim());
        QVERIFY(first.isListening());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMinimized);
        QVERIFY(window.isMinimized());
        first.raiseOnRequest(&window);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        QVERIFY(!claimElsewhere(path));
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(!window.isMinimized());
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(first.isListening()); // and stays the one
        QVERIFY(!claimElsewhere(path));
        QTRY_COMPARE(asked.count(), 2);
    }

    void aSocketLeftByADeadProcessIsTakenOver()
    {
        // A bound socket file that nobody listens on any more.
        const QString path = freshSocket();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        QVERIFY(size_t(name.size()) < sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));

        SingleInstance next(path);
        QVERIFY(next.claim());
        QVERIFY(next.isListening());
        QVERIFY(!claimElsewhere(path));
    }

    void anUnusableRuntimeFolderDoesNotKeepTheApplicationFromStarting()
    {
        SingleInstance lonely(m_dir.filePath(QStringLiteral("missing/folder/s.socket")));
        QVERIFY(lonely.claim());
        QVERIFY(!lonely.isListening());
    }

    void aPeerThatSaysSomethingElseRaisesNothing()
    {
        const QString path = freshSocket();
        SingleInstance first(path);
        QVERIFY(first.claim());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(5000));
        peer.write("quit\n");
        QVERIFY(peer.waitForBytesWritten(5000));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 0);
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
