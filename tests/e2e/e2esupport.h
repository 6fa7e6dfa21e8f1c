// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the end-to-end tests share: reading a program's output line by line as it comes, the
// application's log line form, and starting the real programs.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>

#include <optional>

namespace e2e {

/// The port both programs use: the one compiled into the application.
inline constexpr quint16 port = NUBESKA_STANDIN_PORT;

[[nodiscard]] inline QString baseUrl()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

/// Whether nothing listens on the port yet; the text to report when something does.
[[nodiscard]] inline std::optional<QString> portTaken()
{
    QTcpServer probe;
    if (probe.listen(QHostAddress::LocalHost, port))
        return std::nullopt;
    return QStringLiteral("Port %1 on 127.0.0.1 is taken by another program (%2); the end-to-end "
                          "tests need it, since the application's service address is compiled in. "
                          "Run them through CTest, which moves them into a network namespace of "
                          "their own when the port is taken.")
        .arg(port)
        .arg(probe.errorString());
}

/// Collects a process's output lines as they come.
class LineReader
{
public:
    explicit LineReader(QProcess &process)
        : m_process(process)
    {
    }

    /// Waits until some line, from the first one on, matches `pattern`; its index, or nothing
    /// after `timeoutMs` or when the process has ended without such a line.
    std::optional<qsizetype> waitFor(const QRegularExpression &pattern, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            if (const auto index = find(pattern))
                return index;
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0 || m_process.state() == QProcess::NotRunning)
                return find(pattern);
            m_process.waitForReadyRead(int(std::min<qint64>(left, 100)));
        }
    }

    /// The first line read so far that matches `pattern`.
    std::optional<qsizetype> find(const QRegularExpression &pattern)
    {
        collect();
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            if (pattern.match(m_lines[i]).hasMatch())
                return i;
        }
        return std::nullopt;
    }

    [[nodiscard]] QString all()
    {
        collect();
        return m_lines.join(QLatin1Char('\n'));
    }

private:
    void collect()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess &m_process;
    QStringList m_lines;
};

inline const QString stamp =
    QStringLiteral(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}(\d{3})?\] )");

/// A log line of the application whose message matches `messagePattern`.
[[nodiscard]] inline QRegularExpression logLine(const QString &messagePattern)
{
    return QRegularExpression(stamp + messagePattern);
}

/// A runtime folder as the desktop makes it: the user's alone. Empty when it cannot be made.
[[nodiscard]] inline QString makeRuntimeDir(const QString &path)
{
    if (!QDir().mkpath(path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

/// The environment of the application run offscreen with `configHome` as its configuration
/// folder, `configHome`-cache as its cache folder and `runtimeDir` (by default "runtime" beside
/// `configHome`) as its runtime folder, where one running instance finds another: a test's
/// instances meet only each other.
[[nodiscard]] inline QProcessEnvironment appEnvironment(const QString &configHome,
                                                        QString runtimeDir = {})
{
    if (runtimeDir.isEmpty())
        runtimeDir = QFileInfo(configHome).absolutePath() + QStringLiteral("/runtime");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // The chart store beside it, so that no run sees the charts of another.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), configHome + QStringLiteral("-cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), makeRuntimeDir(runtimeDir));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Under the sanitizers, leaks are checked by the in-process tests, not here: Qt 6.4's network
    // thread drops the clean-up of a request aborted just before the application ends, and these
    // tests end it right after such aborts. Memory errors are still fatal.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                   QStringLiteral("detect_leaks=0"));
    return env;
}

/// Starts the application in appEnvironment().
inline void startApp(QProcess &app, const QString &configHome, QString runtimeDir = {})
{
    app.setProcessEnvironment(appEnvironment(configHome, std::move(runtimeDir)));
    app.start(QStringLiteral(NUBESKA_APP_EXE), {});
}

/// Starts the stand-in on the port with `arguments`; its stderr when it does not come up.
[[nodiscard]] inline std::optional<QString> startStandIn(QProcess &standin, LineReader &out,
                                                         const QStringList &arguments)
{
    standin.setProcessChannelMode(QProcess::SeparateChannels);
    standin.start(QStringLiteral(NUBESKA_STANDIN_EXE),
                  QStringList{QStringLiteral("--port"), QString::number(port)} + arguments);
    if (out.waitFor(QRegularExpression(QStringLiteral("listening on")), 30000))
        return std::nullopt;
    return QStringLiteral("the stand-in did not start: ") +
           QString::fromUtf8(standin.readAllStandardError());
}

/// Ends the application with SIGTERM; whether it exited normally with status 0.
[[nodiscard]] inline bool terminatesCleanly(QProcess &app)
{
    app.terminate();
    return app.waitForFinished(30000) && app.exitStatus() == QProcess::NormalExit &&
           app.exitCode() == 0;
}

/// Ends the stand-in, which simply dies of the signal; whether it is gone.
[[nodiscard]] inline bool stops(QProcess &standin)
{
    standin.terminate();
    return standin.waitForFinished(30000);
}

} // namespace e2e
