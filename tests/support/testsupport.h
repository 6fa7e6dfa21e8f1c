// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Small helpers shared by the application's tests: running the queued turns of the event loop,
// collecting the log, waiting for a future, and network limits that hold for one test only.

#include "core/global.h"
#include "core/myhttpoverrides.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

// A wait for an event ends as soon as the event comes; its bound only ends a broken case. Qt's
// default bound of 5 s can be met by a normal chart load on a busy machine, so the tests that use
// this header wait up to a minute.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::patienceMs)
#define QTRY_VERIFY2(expr, message)                                                                \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, message, testsupport::patienceMs)
#define QTRY_COMPARE(expr, expected)                                                               \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, testsupport::patienceMs)

namespace testsupport {

/// The bound of every wait for an event: long enough for any machine, reached only when the
/// event never comes.
inline constexpr int patienceMs = 60000;

namespace detail {

/// Counts the events delivered anywhere in the application while it is installed.
class EventCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++count;
        return false;
    }
};

} // namespace detail

/// Runs the queued turns of the event loop until none is left: every posted event, queued call
/// and zero-time timer, every deferred deletion, and whatever those queue in turn. It never
/// waits for a timer with a time or for bytes from the network, so "nothing happened" checked
/// after it means nothing was queued to happen. False when the loop is still busy after many
/// rounds (something queues itself again and again).
[[nodiscard]] inline bool settle()
{
    detail::EventCounter counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    constexpr int maxRounds = 1000;
    bool quiet = false;
    for (int round = 0; round < maxRounds && !quiet; ++round) {
        counter.count = 0;
        // Posted events are delivered in order: once the marker arrives, everything queued
        // before it has been delivered too.
        bool reached = false;
        QMetaObject::invokeMethod(
            &counter, [&reached] { reached = true; }, Qt::QueuedConnection);
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quiet = counter.count <= 1; // the marker alone
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
    return quiet;
}

/// The message of a log line, without its time stamp.
inline QString logMessage(const QString &line)
{
    return line.mid(line.indexOf(QStringLiteral("] ")) + 2);
}

/// Collects the application's log lines (debugPrintEx, debugPrint) while it lives; the lines
/// still go to standard output. One at a time: the log has one observer.
class LogCapture
{
public:
    LogCapture()
    {
        nubeska::setLogObserver([this](const QString &line) { m_lines << line; });
    }
    ~LogCapture() { nubeska::setLogObserver({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    /// Every line so far, as written.
    [[nodiscard]] const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

    /// The messages (without time stamps) of the stamped lines that begin with `prefix`.
    [[nodiscard]] QStringList messages(const QString &prefix = {}) const
    {
        QStringList found;
        for (const QString &line : m_lines)
            if (isStamped(line) && logMessage(line).startsWith(prefix))
                found << logMessage(line);
        return found;
    }

    /// The lines written without a time stamp, as written.
    [[nodiscard]] QStringList plainLines() const
    {
        QStringList found;
        for (const QString &line : m_lines)
            if (!isStamped(line))
                found << line;
        return found;
    }

private:
    static bool isStamped(const QString &line) { return line.startsWith(QLatin1Char('[')); }

    QStringList m_lines;
};

/// Waits until `future` has finished, running the event loop meanwhile; false when it has not
/// after `timeoutMs`.
template<typename T>
[[nodiscard]] bool waitForFinished(const QFuture<T> &future, int timeoutMs = patienceMs)
{
    return QTest::qWaitFor([&future] { return future.isFinished(); }, timeoutMs);
}

/// Installs the network limits of the application's HTTP clients for as long as it lives and
/// puts the application's own limits back when it goes, however the test ends. Clients made
/// before it keep what they were made with.
class NetworkLimits
{
public:
    /// The application's own limits: what every request meets unless a test shortens them.
    NetworkLimits()
        : NetworkLimits(nubeska::MyHttpOverrides::Limits{})
    {
    }
    explicit NetworkLimits(const nubeska::MyHttpOverrides::Limits &limits) { set(limits); }
    ~NetworkLimits() { nubeska::MyHttpOverrides::setGlobal(nullptr); }
    NetworkLimits(const NetworkLimits &) = delete;
    NetworkLimits &operator=(const NetworkLimits &) = delete;

    /// Replaces the limits, for clients made from now on.
    static void set(const nubeska::MyHttpOverrides::Limits &limits)
    {
        nubeska::MyHttpOverrides::setGlobal(std::make_unique<nubeska::MyHttpOverrides>(limits));
    }

    /// Limits for a case about a server that never answers: silence ends a request after
    /// `silenceMs`, the rest as in the application.
    [[nodiscard]] static nubeska::MyHttpOverrides::Limits silenceAfter(int silenceMs)
    {
        nubeska::MyHttpOverrides::Limits limits;
        limits.transferTimeoutMs = silenceMs;
        return limits;
    }
};

/// Writes `contents` to `path`; aborts the test program when it cannot.
inline void writeFile(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

} // namespace testsupport
