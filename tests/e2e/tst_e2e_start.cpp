// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Runs the real executable against the real stand-in program, as a user would start them.

#include "e2esupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

using namespace e2e;

class EndToEndStartTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAgainstTheStandInAndShowsTheChart()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed = startStandIn(standin, standinOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

        QTemporaryDir home;
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        QVERIFY(app.waitForStarted());
        LineReader out(app);

        // How soon the window is up is the start-up benchmark's business; here only that it is.
        QVERIFY2(
            out.waitFor(logLine(QStringLiteral(R"(-> Screen size: \d+\.\d x \d+\.\d$)")), 30000),
            qPrintable(out.all()));

        const QString base = baseUrl();
        const QString page = QRegularExpression::escape(
            "-> getPage(mainpage):  " + base +
            "/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en");
        const QString chart =
            QRegularExpression::escape("-> getImage(forecast):  " + base +
                                       "/um/metco/mgram_pict.php?ntype=0u&fdate=") +
            QStringLiteral(R"(\d{10})") +
            QRegularExpression::escape("&row=339&col=241&lang=en&dummy=") +
            QStringLiteral(R"(\d{10}$)");
        qsizetype previous = -1;
        for (const QString &expected :
             {QRegularExpression::escape(
                  QStringLiteral("-> _loadPreferences(): null, null, null, null, null, []")),
              page, chart, QStringLiteral("-> Image size: 540x660$")}) {
            const auto index = out.waitFor(logLine(expected), 30000);
            QVERIFY2(index, qPrintable(expected + QStringLiteral("\n--- got:\n") + out.all()));
            QVERIFY2(*index > previous, qPrintable(expected + QStringLiteral(" out of order")));
            previous = *index;
        }

        QVERIFY(app.state() == QProcess::Running);
        QVERIFY(terminatesCleanly(app));
        QVERIFY(stops(standin));
    }

    void lastChartIsShownWhileTheServiceIsGoneAndReplacedWhenItIsBack()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QTemporaryDir home;
        const QString configHome = home.filePath(QStringLiteral("config"));
        const auto report = [](LineReader &out) {
            return QStringLiteral("\n--- application:\n") + out.all();
        };
        const QRegularExpression stored =
            logLine(QStringLiteral(R"(-> Stored chart: row 339, col 241, run \d{10}$)"));
        const QRegularExpression shown = logLine(QStringLiteral("-> Image size: 540x660$"));

        // A working service: the chart is shown, and kept when the application ends.
        {
            QProcess standin;
            LineReader served(standin);
            const auto failed = startStandIn(standin, served, {});
            QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
            QProcess app;
            startApp(app, configHome);
            LineReader out(app);
            QVERIFY2(out.waitFor(shown, 60000), qPrintable(report(out)));
            QVERIFY(terminatesCleanly(app));
            QVERIFY(stops(standin));
        }

        // Nothing listens: the stored chart at once, and the first retry planned.
        {
            QProcess app;
            startApp(app, configHome);
            LineReader out(app);
            QVERIFY2(out.waitFor(stored, 60000), qPrintable(report(out)));
            QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Retry in 15 s$")), 60000),
                     qPrintable(report(out)));
            QVERIFY(!out.find(shown));
            QVERIFY(terminatesCleanly(app));
        }

        // A service that never answers: the stored chart once the page request has been silent
        // too long; then the service works again and a retry brings the fresh chart, untouched.
        QProcess standin;
        LineReader served(standin);
        auto failed = startStandIn(standin, served,
                                   {QStringLiteral("--page-fault"), QStringLiteral("hang"),
                                    QStringLiteral("--config-fault"), QStringLiteral("hang")});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QProcess app;
        startApp(app, configHome);
        LineReader out(app);
        QVERIFY2(out.waitFor(stored, 120000), qPrintable(report(out)));
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Retry in 15 s$")), 60000),
                 qPrintable(report(out)));
        QVERIFY(!out.find(shown));
        QVERIFY(stops(standin));
        QProcess working;
        LineReader workingOut(working);
        failed = startStandIn(working, workingOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QVERIFY2(out.waitFor(shown, 120000), qPrintable(report(out)));
        QVERIFY(terminatesCleanly(app));
        QVERIFY(stops(working));
    }

    void aWindowPlaceFileThatIsAFifoLetsTheWindowComeAndGo()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed = startStandIn(standin, standinOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

        // Opening a FIFO that nobody writes to blocks: a window memory that read or wrote it
        // would hold the window back at start and the application at its end.
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("state/brannik"));
        QVERIFY(QDir().mkpath(folder));
        const QByteArray fifo = QFile::encodeName(folder + QStringLiteral("/nubeska-window.conf"));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        const QByteArray before = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath(QStringLiteral("state"))));
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        qputenv("XDG_STATE_HOME", before);
        QVERIFY(app.waitForStarted());
        LineReader out(app);

        // The chart is asked for only once the window is on screen.
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Image size: 540x660$")), 60000),
                 qPrintable(out.all()));
        QVERIFY(terminatesCleanly(app));
        struct stat info
        {
        };
        QCOMPARE(::lstat(fifo.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
        QVERIFY(stops(standin));
    }

    // SIGTERM while the configuration, the page or the chart hangs: the requests end before the
    // application does, and it exits with status 0 (under the sanitizers, no memory error).
    void terminatingWhileAFetchHangsExitsCleanly_data()
    {
        QTest::addColumn<QString>("hanging");
        QTest::addColumn<QString>("inFlight"); // a log line written once the request is out
        QTest::newRow("configuration") << "config"
                                       << R"(-> _loadPreferences\(\): )";
        QTest::newRow("page") << "page"
                              << R"(-> getPage\(mainpage\): )";
        QTest::newRow("chart") << "chart"
                               << R"(-> getImage\(forecast\): )";
    }

    void terminatingWhileAFetchHangsExitsCleanly()
    {
        QFETCH(QString, hanging);
        QFETCH(QString, inFlight);
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed =
            startStandIn(standin, standinOut,
                         {QStringLiteral("--%1-fault").arg(hanging), QStringLiteral("hang")});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

        QTemporaryDir home;
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        QVERIFY(app.waitForStarted());
        LineReader out(app);
        // The configuration is asked for before the preferences are read; it hangs from then on.
        QVERIFY2(out.waitFor(logLine(inFlight), 30000), qPrintable(out.all()));
        QVERIFY2(terminatesCleanly(app),
                 qPrintable(out.all() + QString::fromUtf8(app.readAllStandardError())));
        QVERIFY(stops(standin));
    }

    void aMissingFacilityIsReportedAndTheStartGoesOn()
    {
        // A configuration folder below a plain file can never be created.
        QTemporaryDir home;
        QFile blocker(home.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess app;
        startApp(app, blocker.fileName() + QStringLiteral("/config"),
                 home.filePath(QStringLiteral("runtime")));
        QVERIFY(app.waitForStarted());
        LineReader out(app);
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 30000),
                 qPrintable(out.all()));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Failed to register per-user folders: ")),
                 qPrintable(errors));
        QVERIFY(terminatesCleanly(app));
    }

    void aFifoInPlaceOfThePreferenceFileNeitherStopsTheStartNorTheEnd()
    {
        // Opening a FIFO that nobody writes to blocks: a start that opened it would hang before
        // its window appears.
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(config + QStringLiteral("/brannik")));
        const QString fifo = config + QStringLiteral("/brannik/nubeska.conf");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess app;
        startApp(app, config);
        QVERIFY(app.waitForStarted());
        LineReader out(app);
        // Not a measure of speed: the limit only ends a start that hangs.
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 60000),
                 qPrintable(out.all()));
        // The store is read as empty: the defaults are shown.
        QVERIFY2(out.waitFor(logLine(QRegularExpression::escape(QStringLiteral(
                                 "-> _loadPreferences(): null, null, null, null, null, []"))),
                             60000),
                 qPrintable(out.all()));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Failed to register preference store: the "
                                                "preference file %1 cannot be read")
                                     .arg(fifo)),
                 qPrintable(errors));
        QVERIFY(terminatesCleanly(app));
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile()); // left as it was
    }

    void aWindowKeptOnALargerScreenOpensWhollyOnASmallerOneUnderAWindowManager()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed = startStandIn(standin, standinOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QTemporaryDir home;

        // An X server of 1366x768 with a real window manager, which draws its own frame.
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1366x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        QVERIFY2(xvfb.waitForStarted(), "Xvfb (package xvfb) is missing");
        LineReader displayOut(xvfb);
        QVERIFY(displayOut.waitFor(QRegularExpression(QStringLiteral("^\\d+$")), 60000));
        const QString display = QLatin1Char(':') + displayOut.all().trimmed();
        QProcessEnvironment x = QProcessEnvironment::systemEnvironment();
        x.insert(QStringLiteral("DISPLAY"), display);
        QProcess wm;
        wm.setProcessEnvironment(x);
        wm.start(QStringLiteral("openbox"), {});
        QVERIFY2(wm.waitForStarted(), "openbox (package openbox) is missing");
        const auto stopX = qScopeGuard([&] {
            wm.kill();
            wm.waitForFinished();
            xvfb.kill();
            xvfb.waitForFinished();
        });
        const auto xOutput = [&x](const QString &program, const QStringList &arguments) {
            QProcess tool;
            tool.setProcessEnvironment(x);
            tool.start(program, arguments);
            tool.waitForFinished(60000);
            return QString::fromUtf8(tool.readAllStandardOutput());
        };
        // The manager owns the screen once it has set its supporting window.
        QTRY_VERIFY_WITH_TIMEOUT(
            xOutput(QStringLiteral("xprop"),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id")),
            60000);

        // Kept at 600x900 on a larger screen.
        const QString state = home.filePath(QStringLiteral("state"));
        QVERIFY(QDir().mkpath(state + QStringLiteral("/brannik")));
        QFile kept(state + QStringLiteral("/brannik/nubeska-window.conf"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("[General]\nx=300\ny=100\nwidth=600\nheight=900\nmaximized=false\n");
        kept.close();

        QProcess app;
        QProcessEnvironment env = appEnvironment(home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Debian's libxkbcommon-x11 reads a keymap name with strndup past its end, which the
        // sanitizers' strict string checks report; that library is not ours to mend.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":strict_string_checks=0:intercept_strndup=0"));
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state);
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(NUBESKA_APP_EXE), {});
        LineReader out(app);
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 60000),
                 qPrintable(out.all() + QString::fromUtf8(app.readAllStandardError()) + display));

        // The client window and the manager's frame extents around it.
        const auto frame = [&]() -> QRect {
            const QString tree = xOutput(QStringLiteral("xwininfo"),
                                         {QStringLiteral("-root"), QStringLiteral("-tree")});
            const QRegularExpressionMatch window =
                QRegularExpression(QStringLiteral("(0x[0-9a-f]+) .*\\(\"nubeska\"")).match(tree);
            if (!window.hasMatch())
                return {};
            const QString id = window.captured(1);
            const QString info = xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
            const QString extents =
                xOutput(QStringLiteral("xprop"),
                        {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
            const auto number = [](const QString &text, const QString &pattern) {
                return QRegularExpression(pattern).match(text).captured(1).toInt();
            };
            const QRegularExpressionMatch e =
                QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"))
                    .match(extents);
            if (!e.hasMatch())
                return {};
            const QRect client(number(info, QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")),
                               number(info, QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")),
                               number(info, QStringLiteral("Width:\\s+(\\d+)")),
                               number(info, QStringLiteral("Height:\\s+(\\d+)")));
            return client.marginsAdded(QMargins(e.captured(1).toInt(), e.captured(3).toInt(),
                                                e.captured(2).toInt(), e.captured(4).toInt()));
        };
        const QRect screen(0, 0, 1366, 768);
        // Waits for the fit with the real frame; the bound only ends a window that never fits.
        QTRY_VERIFY_WITH_TIMEOUT(screen.contains(frame()), 60000);
        const QRect shown = frame();
        QVERIFY2(shown.height() > 700, qPrintable(QStringLiteral("%1").arg(shown.height())));

        QVERIFY(terminatesCleanly(app));
        QVERIFY(stops(standin));
    }

    void aSecondStartRaisesTheFirstAndEndsAndACrashLeavesNoHold()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed = startStandIn(standin, standinOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));
        QTemporaryDir home;
        const QString config = home.filePath(QStringLiteral("config"));
        const QRegularExpression started = logLine(QStringLiteral("-> Screen size: "));

        QProcess first;
        startApp(first, config);
        LineReader firstOut(first);
        QVERIFY2(firstOut.waitFor(started, 60000), qPrintable(firstOut.all()));

        // The second start finds the first, asks it to come to the front, and ends well.
        QProcess second;
        startApp(second, config);
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        LineReader secondOut(second);
        QVERIFY2(!secondOut.find(started), qPrintable(secondOut.all())); // no window of its own
        QCOMPARE(first.state(), QProcess::Running);

        // A stopped first instance cannot answer: the next start says so and opens nothing.
        QCOMPARE(::kill(pid_t(first.processId()), SIGSTOP), 0);
        QProcess unanswered;
        startApp(unanswered, config);
        QVERIFY(unanswered.waitForFinished(60000));
        QCOMPARE(unanswered.exitCode(), 1);
        const QString said = QString::fromUtf8(unanswered.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("The running instance did not answer")),
                 qPrintable(said));
        QCOMPARE(::kill(pid_t(first.processId()), SIGCONT), 0);

        // A crash leaves the socket behind; the next start takes it over and runs.
        first.kill();
        QVERIFY(first.waitForFinished(60000));
        QProcess third;
        startApp(third, config);
        LineReader thirdOut(third);
        QVERIFY2(thirdOut.waitFor(started, 60000), qPrintable(thirdOut.all()));
        QCOMPARE(third.state(), QProcess::Running);

        // ... and is the one a later start now finds.
        QProcess fourth;
        startApp(fourth, config);
        QVERIFY(fourth.waitForFinished(60000));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);

        QVERIFY(terminatesCleanly(third));
        QVERIFY(stops(standin));
    }
};

QTEST_GUILESS_MAIN(EndToEndStartTest)
#include "tst_e2e_start.moc"
