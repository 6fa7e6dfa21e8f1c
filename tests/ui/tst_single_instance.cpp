// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One running instance per user: the first start holds the socket, a later one asks it to come
// to the front and ends, a socket left by a dead process is taken over.

#include "desktop/singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <csignal>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nubeska;

namespace {

constexpr auto Run = SingleInstance::Claim::Run;
constexpr auto Raised = SingleInstance::Claim::Raised;
constexpr auto Unanswered = SingleInstance::Claim::Unanswered;

/// A connection to `path` that never says anything, as a raw descriptor.
int silentPeer(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    std::copy(name.begin(), name.end(), address.sun_path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// A socket bound at `path`, as a raw descriptor; -1 when it cannot be made.
int boundSocket(const QString &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// Whether the other end closed `fd`.
bool closedByPeer(int fd)
{
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

} // namespace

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
    static SingleInstance::Claim claimElsewhere(const QString &path)
    {
        auto claimed = SingleInstance::Claim::Run;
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
        QCOMPARE(first.claim(), Run);
        QVERIFY(first.isListening());
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowMinimized);
        QVERIFY(window.isMinimized());
        first.raiseOnRequest(&window);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);

        QCOMPARE(claimElsewhere(path), Raised);
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(!window.isMinimized());
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(first.isListening()); // and stays the one
        QCOMPARE(claimElsewhere(path), Raised);
        QTRY_COMPARE(asked.count(), 2);
    }

    void aSocketLeftByADeadProcessIsTakenOver()
    {
        // A bound socket file that nobody listens on any more.
        const QString path = freshSocket();
        const int fd = boundSocket(path);
        QVERIFY(fd >= 0);
        ::close(fd);
        QVERIFY(QFileInfo::exists(path));

        SingleInstance next(path);
        QCOMPARE(next.claim(), Run);
        QVERIFY(next.isListening());
        QCOMPARE(claimElsewhere(path), Raised);
    }

    void anUnusableRuntimeFolderDoesNotKeepTheApplicationFromStarting()
    {
        SingleInstance lonely(m_dir.filePath(QStringLiteral("missing/folder/s.socket")));
        QCOMPARE(lonely.claim(), Run);
        QVERIFY(!lonely.isListening());
    }

    void aPeerThatSaysSomethingElseRaisesNothing()
    {
        const QString path = freshSocket();
        SingleInstance first(path);
        QCOMPARE(first.claim(), Run);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket peer;
        peer.connectToServer(path);
        QVERIFY(peer.waitForConnected(5000));
        peer.write("quit\n");
        QVERIFY(peer.waitForBytesWritten(5000));
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(asked.count(), 0);
    }

    void aPeerThatNeverAsksIsDropped()
    {
        const QString path = freshSocket();
        SingleInstance first(path);
        QCOMPARE(first.claim(), Run);
        const int peer = silentPeer(path);
        QVERIFY(peer >= 0);
        // Waits for the drop itself; the bound only ends a peer that is kept for ever.
        QTRY_VERIFY_WITH_TIMEOUT(closedByPeer(peer), 60000);
        ::close(peer);
        QVERIFY(first.isListening());
    }

    void manySilentPeersInAnotherProcessDoNotEndTheGuarantee()
    {
        const QString path = freshSocket();
        // More silent connections than this process has descriptors: the running instance must
        // keep listening, and a later start still reach it.
        rlimit before{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        rlimit lowered = before;
        lowered.rlim_cur = std::min<rlim_t>(before.rlim_cur, 256);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
        const auto restore = qScopeGuard([&before] { ::setrlimit(RLIMIT_NOFILE, &before); });

        SingleInstance first(path);
        QCOMPARE(first.claim(), Run);
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        int ready[2];
        QCOMPARE(::pipe2(ready, O_NONBLOCK), 0);
        const QByteArray name = path.toLocal8Bit();
        const pid_t flood = ::fork();
        QVERIFY(flood >= 0);
        if (flood == 0) {
            // The child only makes system calls, and ends when the test kills it.
            ::close(ready[0]);
            const rlimit many{1024, 1024};
            ::setrlimit(RLIMIT_NOFILE, &many);
            int opened = 0;
            for (int i = 0; i < 400; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
                sockaddr_un address = {};
                address.sun_family = AF_UNIX;
                std::copy(name.begin(), name.end(), address.sun_path);
                if (fd >= 0 &&
                    (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0 ||
                     errno == EAGAIN))
                    ++opened;
            }
            const char done = opened > 0 ? 1 : 0;
            (void)::write(ready[1], &done, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        const auto reap = qScopeGuard([flood] {
            ::kill(flood, SIGKILL);
            ::waitpid(flood, nullptr, 0);
        });
        char done = 0;
        bool heard = false;
        const auto childHasConnected = [&] {
            heard = heard || ::read(ready[0], &done, 1) == 1;
            return heard;
        };
        // The child's answer comes while this thread serves the connections.
        QTRY_VERIFY_WITH_TIMEOUT(childHasConnected(), 60000);
        ::close(ready[0]);
        QCOMPARE(done, char(1));

        QCOMPARE(claimElsewhere(path), Raised);
        QTRY_COMPARE(asked.count(), 1);
        QVERIFY(first.isListening());
        QVERIFY(QFileInfo::exists(path));
    }

    void aRunningInstanceThatDoesNotAnswerKeepsASecondWindowAway()
    {
        // A socket that takes connections and never reads them: a stopped instance.
        const QString path = freshSocket();
        const int fd = boundSocket(path);
        QVERIFY(fd >= 0);
        QCOMPARE(::listen(fd, 4), 0);
        SingleInstance later(path);
        QCOMPARE(later.claim(), Unanswered);
        QVERIFY(!later.isListening());
        ::close(fd);
    }

    void aFolderAtTheLockPathDoesNotHoldUpTheStart()
    {
        const QString path = freshSocket();
        QVERIFY(QDir().mkpath(path + QStringLiteral(".lock")));
        SingleInstance first(path);
        QElapsedTimer took;
        took.start();
        QCOMPARE(first.claim(), Run);
        QVERIFY(first.isListening());
        // Not a measure of speed: waiting for such a lock always took its whole 5 s.
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(QFileInfo(path + QStringLiteral(".lock")).isDir()); // left as it was
    }
};

QTEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
