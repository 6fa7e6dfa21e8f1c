// Runs the real executable against the real stand-in program, as a user would start them.

#include "e2esupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

    void aWindowPlaceFileThatIsAFifoLetsTheWindowComeAndGo()
    {
        if (const auto taken = portTaken())
            QSKIP(qPrintable(*taken));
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
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Image size: 540x660$")), 30000),
                 qPrintable(out.all()));
        QVERIFY(terminatesCleanly(app));
        struct stat info
        {
        };
        QCOMPARE(::lstat(fifo.constData(), &info), 0);
        QVERIFY(S_ISFIFO(info.st_mode));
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
        startApp(app, blocker.fileName() + QStringLiteral("/config"));
        QVERIFY(app.waitForStarted());
        LineReader out(app);
        QVERIFY2(out.waitFor(logLine(QStringLiteral("-> Screen size: ")), 5000),
                 qPrintable(out.all()));
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(errors.contains(QStringLiteral("Failed to register per-user folders: ")),
                 qPrintable(errors));
        QVERIFY(terminatesCleanly(app));
    }
};

QTEST_GUILESS_MAIN(EndToEndStartTest)
#include "tst_e2e_start.moc"
