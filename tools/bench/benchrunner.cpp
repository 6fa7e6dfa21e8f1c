// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "benchrunner.h"

#include "core/buildsettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace bench {

namespace {

qint64 steadyNs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
}

/// A stamp of a marker file: "<name> <steady clock ns> <CPU time ns>".
struct Stamp
{
    qint64 ns = 0;
    qint64 cpuNs = 0;
};

/// The stamp of that name written so far to a marker file.
std::optional<Stamp> stamp(const QString &markerPath, const QByteArray &name)
{
    // Opened afresh on each poll. Until the program has created the file there is simply no stamp
    // yet, which is not an error.
    QFile file(markerPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line counts only with exactly three fields, so the empty piece after the last newline
        // and a line cut off before its third field are skipped. If a name occurs twice, the first
        // line wins.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == name)
            return Stamp{fields[1].toLongLong(), fields[2].toLongLong()};
    }
    return std::nullopt;
}

// Reads the kernel's high-water mark of resident memory, so the process must still exist when this
// is called. A line "VmHWM:   84212 kB" gives 84212; an unreadable file or a missing line gives 0.
qint64 peakRssKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

/// What `xprop` with `arguments` prints on `display`; nothing when it fails.
std::optional<QByteArray> xprop(const QString &display, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("xprop"), arguments);
    // False both when the program could not be started and when it has not ended within five
    // seconds, so the message covers either case.
    if (!process.waitForFinished(5000)) {
        std::fprintf(stderr, "cannot run xprop (package x11-utils)\n");
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool portFree(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// The class pattern matches every window, so the measured programs need no option of their own to
// be maximised.
const char *const windowManagerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application class="*"><maximized>true</maximized></application>
  </applications>
</openbox_config>
)";

} // namespace

Options parseOptions(const QString &description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption pairs(QStringLiteral("pairs"),
                                   QStringLiteral("Runs of each program, in pairs (default 20)."),
                                   QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption xvfb(
        QStringLiteral("xvfb"),
        QStringLiteral("Run under an Xvfb of its own with this screen, e.g. 1920x1080, instead of "
                       "offscreen."),
        QStringLiteral("WxH"));
    const QCommandLineOption maximised(
        QStringLiteral("maximised"),
        QStringLiteral("With --xvfb: a window manager (openbox) maximises every window."));
    const QCommandLineOption app(QStringLiteral("app"), QStringLiteral("The application."),
                                 QStringLiteral("path"), QStringLiteral(NUBESKA_APP_PATH));
    const QCommandLineOption floor(QStringLiteral("floor"), QStringLiteral("The floor program."),
                                   QStringLiteral("path"), QStringLiteral(NUBESKA_FLOOR_PATH));
    const QCommandLineOption standin(QStringLiteral("standin"), QStringLiteral("The stand-in."),
                                     QStringLiteral("path"), QStringLiteral(NUBESKA_STANDIN_PATH));
    parser.addOptions({pairs, xvfb, maximised, app, floor, standin});
    // Ends the process itself on an unknown option or on a request for help, so the code below
    // sees only a command line that parsed.
    parser.process(*QCoreApplication::instance());

    Options options;
    // Text that is not a number converts to 0, so "abc", "0" and "-5" all end up as one round.
    options.pairs = std::max(1, parser.value(pairs).toInt());
    if (parser.isSet(xvfb)) {
        options.platform = QStringLiteral("xvfb");
        options.screen = parser.value(xvfb);
    }
    options.maximised = parser.isSet(maximised);
    // Only the X server started here gets a window manager; offscreen there is nothing that could
    // maximise a window, so the combination is refused instead of ignored.
    if (options.maximised && !parser.isSet(xvfb)) {
        std::fprintf(stderr, "--maximised needs --xvfb\n");
        std::exit(2);
    }
    options.app = parser.value(app);
    options.floor = parser.value(floor);
    options.standin = parser.value(standin);
    return options;
}

Bench::Bench(Options options)
    : m_options(std::move(options))
{
}

Bench::~Bench()
{
    // The window manager is a client of the X server, so it is ended first. Helpers that were not
    // started are null and skipped, which also covers a start that failed halfway.
    stop(m_wm);
    stop(m_xvfb);
    stop(m_standin);
}

QString Bench::label() const
{
    if (m_options.platform == QStringLiteral("offscreen"))
        return QStringLiteral("offscreen");
    return QStringLiteral("Xvfb %1%2")
        .arg(m_options.screen,
             m_options.maximised ? QStringLiteral(", maximised by openbox") : QString());
}

// The order matters: the window manager needs the display name that starting the X server yields.
// After a failure the helpers already running are left to the destructor.
bool Bench::start()
{
    if (!m_dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return false;
    }
    if (m_options.platform == QStringLiteral("xvfb")) {
        if (!startXvfb())
            return false;
        if (m_options.maximised && !startWindowManager())
            return false;
    }
    return startStandIn();
}

bool Bench::startXvfb()
{
    m_xvfb = std::make_unique<QProcess>();
    // Standard output must carry nothing but the display number read below, so error output is
    // kept apart and discarded. The screen argument gets a colour depth appended: 1920x1080
    // becomes 1920x1080x24.
    m_xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb->setStandardErrorFile(QProcess::nullDevice());
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), m_options.screen + QStringLiteral("x24"),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!m_xvfb->waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start Xvfb (package xvfb)\n");
        return false;
    }
    // Waits for a whole line, as the number may arrive in pieces. The ten seconds apply to each
    // wait, and the wait also fails when Xvfb ends early.
    while (!m_xvfb->canReadLine()) {
        if (!m_xvfb->waitForReadyRead(10000)) {
            std::fprintf(stderr, "Xvfb gave no display\n");
            return false;
        }
    }
    // A line "99" becomes the display name ":99", which the window manager and later runs get in
    // their environment.
    m_display = QStringLiteral(":") + QString::fromLatin1(m_xvfb->readLine().trimmed());
    // Up once a client can talk to it.
    if (!xprop(m_display, {QStringLiteral("-root"), QStringLiteral("-len"), QStringLiteral("0")})) {
        std::fprintf(stderr, "Xvfb on %s does not answer\n", qPrintable(m_display));
        return false;
    }
    return true;
}

bool Bench::startWindowManager()
{
    const QString config = m_dir.filePath(QStringLiteral("openbox-rc.xml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(windowManagerConfig) < 0)
        return false;
    // Closing flushes the text to disk before openbox is started and reads it.
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_wm = std::make_unique<QProcess>();
    m_wm->setProcessEnvironment(env);
    m_wm->setStandardOutputFile(QProcess::nullDevice());
    m_wm->setStandardErrorFile(QProcess::nullDevice());
    m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), config});
    if (!m_wm->waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start openbox (package openbox)\n");
        return false;
    }
    // The window manager is up once it has announced itself on the root window.
    for (int attempt = 0; attempt < 500; ++attempt) {
        const std::optional<QByteArray> check =
            xprop(m_display, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        // Without the property xprop still prints a line, so its success alone proves nothing; the
        // output has to name a window. The 500 attempts pause for about ten seconds in total, plus
        // the time xprop itself takes.
        if (check && check->contains("window id"))
            return true;
        QThread::msleep(20);
    }
    std::fprintf(stderr, "openbox did not come up\n");
    return false;
}

bool Bench::startStandIn()
{
    const QUrl base(QString::fromUtf8(nubeska::buildsettings::forecastBaseUrl));
    // The address is fixed when the application is built, so a build aimed elsewhere cannot be
    // redirected here. The comparison is literal: "localhost" would be refused too.
    if (base.host() != QStringLiteral("127.0.0.1")) {
        std::fprintf(stderr, "this build talks to %s, not to the stand-in\n",
                     nubeska::buildsettings::forecastBaseUrl);
        return false;
    }
    // An address without an explicit port falls back to 80.
    const quint16 port = quint16(base.port(80));
    if (!portFree(port)) {
        std::fprintf(stderr,
                     "port %u, the application's compiled-in address, is in use: the stand-in "
                     "cannot start there (another stand-in or test is running); try later\n",
                     unsigned(port));
        return false;
    }
    m_standin = std::make_unique<QProcess>();
    m_standin->setStandardOutputFile(QProcess::nullDevice());
    m_standin->setStandardErrorFile(QProcess::nullDevice());
    m_standin->start(m_options.standin, {QStringLiteral("--port"), QString::number(port)});
    if (!m_standin->waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start the stand-in %s\n", qPrintable(m_options.standin));
        return false;
    }
    // A started process is not yet a listening one, so the port is polled for up to about five
    // seconds. Running out of attempts is not told apart here; the check in the return statement
    // decides.
    for (int attempt = 0; attempt < 500 && portFree(port); ++attempt)
        QThread::msleep(10);
    return !portFree(port);
}

std::optional<RunResult> Bench::run(const QString &program, const QStringList &arguments,
                                    bool waitForChart)
{
    // A new user each time: empty settings, caches and runtime folder.
    const QString home = m_dir.filePath(QStringLiteral("run%1").arg(m_runs++));
    QDir().mkpath(home + QStringLiteral("/config"));
    QDir().mkpath(home + QStringLiteral("/cache"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // The runtime folder must be accessible to its owner alone; Qt complains about wider
    // permissions.
    QFile::setPermissions(home + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString marker = home + QStringLiteral("/marker");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // Tells the program where to write its stamps. The path lies in the folder of this run, so
    // stamps of an earlier run cannot be mistaken for new ones.
    env.insert(QStringLiteral("NUBESKA_BENCH_MARKER"), marker);
    if (m_options.platform == QStringLiteral("xvfb")) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_display);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString outputPath = home + QStringLiteral("/output");
    process.setStandardOutputFile(outputPath);
    // Taken before the process is created, so that the cost of creating it counts as part of the
    // start-up.
    const qint64 started = steadyNs();
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return std::nullopt;
    }

    // With the chart awaited, polling goes on past the home stamp, and the peak memory is then
    // that of the later moment.
    const QByteArray last = waitForChart ? QByteArrayLiteral("chart") : QByteArrayLiteral("home");
    RunResult result;
    const qint64 deadline = started + 60'000'000'000LL;
    std::optional<Stamp> lastStamp;
    while (!(lastStamp = stamp(marker, last))) {
        if (process.state() != QProcess::Running || steadyNs() > deadline) {
            // Noted before the kill, after which a program that was merely too slow would look as
            // if it had ended by itself.
            const bool ended = process.state() != QProcess::Running;
            process.kill();
            process.waitForFinished(5000);
            std::fprintf(
                stderr, "%s gave no \"%s\" stamp (%s)\n", qPrintable(program), last.data(),
                ended
                    ? qPrintable(QStringLiteral("it ended with status %1").arg(process.exitCode()))
                    : "it took longer than a minute");
            // Shows just the last 2000 bytes, where the reason for a failure is most likely to be.
            QFile output(outputPath);
            if (output.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "%s\n", output.readAll().right(2000).constData());
            return std::nullopt;
        }
        // The program takes its own stamps: how soon they are seen here does not count.
        process.waitForFinished(5);
    }
    // Read before the program is asked to end, because its entry under /proc goes away with it.
    result.peakRssKiB = peakRssKiB(process.processId());
    // Relies on the program writing its home stamp before the chart stamp, so that it is present
    // whichever of the two ended the wait.
    const Stamp homeStamp = *stamp(marker, "home");
    // Nanoseconds to milliseconds: a start at 1,000,000,000 and a stamp at 1,180,500,000 give
    // 180.5 ms.
    result.homeMs = double(homeStamp.ns - started) / 1e6;
    result.homeCpuMs = double(homeStamp.cpuNs) / 1e6;
    if (waitForChart)
        result.chartMs = double(lastStamp->ns - started) / 1e6;

    // A polite request first, and a kill only if the program is still there after five seconds.
    // The measurements are complete by now, so a slow exit does not affect them.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    // Read after the program has ended, so that what it prints while shutting down is included.
    QFile output(outputPath);
    if (output.open(QIODevice::ReadOnly))
        result.output = output.readAll();
    return result;
}

// Does nothing for a helper that was not started. The pointer is null afterwards, so a second call
// is harmless.
void Bench::stop(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}

// Takes the sample by value because it sorts it; the caller's rounds keep their order.
Spread spread(std::vector<double> values)
{
    Spread s;
    // An empty sample yields all zeros, and the size minus one below would wrap around without
    // this exit.
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    // Interpolates linearly between the two nearest ranks. For 10, 20, 30, 40 the first quartile
    // has position 0.25 * 3 = 0.75, giving 17.5, and the median position 1.5, giving 25.
    const auto at = [&values](double q) {
        const double pos = q * double(values.size() - 1);
        const auto lo = size_t(pos);
        // Kept inside the sample: at the last rank, or with a single value, both neighbours are
        // the same element.
        const size_t hi = std::min(lo + 1, values.size() - 1);
        return values[lo] + (values[hi] - values[lo]) * (pos - double(lo));
    };
    s.median = at(0.5);
    s.low = at(0.25);
    s.high = at(0.75);
    s.min = values.front();
    s.max = values.back();
    return s;
}

// Fixed column widths line up the rows of a table as long as names have at most 24 characters and
// units at most 3.
void printRow(const char *name, const Spread &s, const char *unit)
{
    std::printf("  %-24s %9.2f %-3s  quartiles %.2f-%.2f, range %.2f-%.2f\n", name, s.median, unit,
                s.low, s.high, s.min, s.max);
}

} // namespace bench
