// Runs the real executable against the real stand-in program, as a user would start them.

#include "e2esupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

class EndToEndStartTest : public QObject
{
    Q_OBJECT

private slots:
    void startsAgainstTheStandInAndShowsTheChart()
    {
        if (const auto taken = portTaken())
            QSKIP(qPrintable(*taken));
        QProcess standin;
        LineReader standinOut(standin);
        const auto failed = startStandIn(standin, standinOut, {});
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

        QTemporaryDir home;
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        QVERIFY(app.waitForStarted());
        LineReader out(app);

        QElapsedTimer timer;
        timer.start();
        QVERIFY2(
            out.waitFor(logLine(QStringLiteral(R"(-> Screen size: \d+\.\d x \d+\.\d$)")), 3000),
            qPrintable(out.all()));
        QVERIFY(timer.elapsed() <= 3000);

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
            const auto index = out.waitFor(logLine(expected), 10000);
            QVERIFY2(index, qPrintable(expected + QStringLiteral("\n--- got:\n") + out.all()));
            QVERIFY2(*index > previous, qPrintable(expected + QStringLiteral(" out of order")));
            previous = *index;
        }

        QVERIFY(app.state() == QProcess::Running);
        QVERIFY(terminatesCleanly(app));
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
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 5000),
                 qPrintable(out.all()));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Failed to register per-user folders: ")),
                 qPrintable(errors));
        QVERIFY(terminatesCleanly(app));
    }

    void aSecondStartRaisesTheFirstAndEndsAndACrashLeavesNoHold()
    {
        if (const auto taken = portTaken())
            QSKIP(qPrintable(*taken));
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
        QVERIFY2(firstOut.waitFor(started, 10000), qPrintable(firstOut.all()));

        // The second start finds the first, asks it to come to the front, and ends well.
        QProcess second;
        startApp(second, config);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        LineReader secondOut(second);
        QVERIFY2(!secondOut.find(started), qPrintable(secondOut.all())); // no window of its own
        QCOMPARE(first.state(), QProcess::Running);

        // A crash leaves the socket behind; the next start takes it over and runs.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        QProcess third;
        startApp(third, config);
        LineReader thirdOut(third);
        QVERIFY2(thirdOut.waitFor(started, 10000), qPrintable(thirdOut.all()));
        QCOMPARE(third.state(), QProcess::Running);

        // ... and is the one a later start now finds.
        QProcess fourth;
        startApp(fourth, config);
        QVERIFY(fourth.waitForFinished(10000));
        QCOMPARE(fourth.exitCode(), 0);
        QCOMPARE(third.state(), QProcess::Running);

        QVERIFY(terminatesCleanly(third));
        QVERIFY(stops(standin));
    }
};

QTEST_GUILESS_MAIN(EndToEndStartTest)
#include "tst_e2e_start.moc"
