// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Every fault the stand-in can play, on each of its endpoints, against the real application: what
// the log says at the end, that nothing crashed, and that a terminate signal ends the
// application cleanly.

#include "e2esupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace e2e;

namespace {

// Messages of the application's log, as patterns.
const QString getImage = QStringLiteral(R"(-> getImage\(forecast\):  )");
const QString chartShown = QStringLiteral("-> Image size: 540x660$");
const QString notAPicture = QStringLiteral("-> Image size: 0x0$");
const QString anySize = QStringLiteral("-> Image size: ");
const QString anyError = QStringLiteral("<!> Error during HTTP request: .+");
const QString newUrl = QStringLiteral("-> New URL: ");
const QString noUpdateInfo =
    QRegularExpression::escape(QStringLiteral("-> WARNING: Information about updates"));

QString error(const QString &text)
{
    return QRegularExpression::escape(QStringLiteral("<!> Error during HTTP request: ") + text) +
           QLatin1Char('$');
}

const QString tooLarge = error(QStringLiteral("Response larger than 16777216 bytes"));
const QString silent = error(QStringLiteral("No data received for 30 s"));
const QString tooSlow = error(QStringLiteral("No complete answer within 60 s"));

// What one case expects.
struct Expectation
{
    Expectation() = default;
    Expectation(QStringList logged, QStringList unlogged, QString answered = {}, int waitMs = 30000)
        : logged(std::move(logged))
        , unlogged(std::move(unlogged))
        , answered(std::move(answered))
        , waitMs(waitMs)
    {
    }

    QStringList logged;   // message patterns that must appear, each within the wait
    QStringList unlogged; // message patterns that must not appear
    // When the end is an absence, the stand-in's report of the answer this case is about (a
    // pattern of its --verbose lines); the case then gives the application a moment to show
    // what it should not.
    QString answered;
    int waitMs = 30000;
};

} // namespace

Q_DECLARE_METATYPE(Expectation)

class EndToEndFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));
        QVERIFY(m_dir.isValid());
        // A configuration whose arrival shows in the log ("-> New URL: ") and whose build is
        // ours, so that only a failed fetch logs the update warning.
        const QString chartTemplate =
            baseUrl() + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%"
                                       "&row=%row%&col=%col%&lang=%lang%&dummy=%dummy%&v=2");
        QFile config(m_dir.filePath(QStringLiteral("config.json")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral(R"({"update_url": "true", "url": "%1", "build": "%2"})")
                         .arg(chartTemplate, QStringLiteral(NUBESKA_BUILD_NUMBER))
                         .toUtf8());
    }

    void faultMatrix_data()
    {
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<Expectation>("expected");

        const QStringList configFine{newUrl};
        const QStringList configFailed{noUpdateInfo};
        const QStringList chartFine = QStringList{getImage, chartShown} + configFine;
        const QStringList streams{QStringLiteral("huge-body"), QStringLiteral("stream:1G"),
                                  QStringLiteral("stream-close:1G"),
                                  QStringLiteral("stream-chunked:1G")};

        QTest::newRow("no fault") << QStringList{}
                                  << Expectation{chartFine, {anyError, noUpdateInfo}};

        // The page. An answer with any status leaves the container empty at the first run: the
        // run fails without a log line and asks for no chart.
        for (const QString status : {"302", "400", "404", "407", "418", "500"}) {
            QTest::addRow("page status %s", qPrintable(status))
                << QStringList{QStringLiteral("--page-fault"), QStringLiteral("status:") + status}
                << Expectation{configFine,
                               {getImage, anyError, noUpdateInfo},
                               QStringLiteral("^page: ") + status};
        }
        for (const QString fault : {"no-content-type", "html", "huge-picture"}) {
            // Not the page's script: the stamp is empty, the chart comes all the same.
            QTest::addRow("page %s", qPrintable(fault))
                << QStringList{QStringLiteral("--page-fault"), fault}
                << Expectation{chartFine, {anyError}};
        }
        QTest::newRow("page bad-charset")
            << QStringList{QStringLiteral("--page-fault"), QStringLiteral("bad-charset")}
            << Expectation{configFine, {getImage, anyError}, QStringLiteral("^page: 200")};
        QTest::newRow("page truncated")
            << QStringList{QStringLiteral("--page-fault"), QStringLiteral("truncated")}
            << Expectation{QStringList{anyError} + configFine, {getImage}};
        for (const QString &fault : streams) {
            QTest::addRow("page %s", qPrintable(fault))
                << QStringList{QStringLiteral("--page-fault"), fault}
                << Expectation{QStringList{tooLarge} + configFine, {getImage}};
        }

        // The chart.
        for (const QString status : {"302", "400", "418"}) {
            QTest::addRow("chart status %s", qPrintable(status))
                << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("status:") + status}
                << Expectation{QStringList{getImage} + configFine,
                               {anySize, anyError},
                               QStringLiteral("^chart: ") + status};
        }
        QTest::newRow("chart no-content-type")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("no-content-type")}
            << Expectation{QStringList{getImage} + configFine,
                           {anySize, anyError},
                           QStringLiteral("^chart: 200")};
        QTest::newRow("chart html")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("html")}
            << Expectation{QStringList{notAPicture} + configFine, {anyError}};
        QTest::newRow("chart huge-picture")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("huge-picture")}
            << Expectation{QStringList{notAPicture} + configFine, {anyError}};
        QTest::newRow("chart bad-charset") // a picture is a picture whatever its label
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("bad-charset")}
            << Expectation{chartFine, {anyError}};
        QTest::newRow("chart truncated")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("truncated")}
            << Expectation{QStringList{getImage, anyError} + configFine, {anySize}};
        QTest::newRow("chart cut-short") // whole on the wire, the picture is not
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("cut-short")}
            << Expectation{
                   QStringList{getImage, error(QStringLiteral("Picture cut short: ")).chopped(1)} +
                       configFine,
                   {anySize}};
        QTest::newRow("chart redirect:file:///etc/hostname")
            << QStringList{QStringLiteral("--chart-fault"),
                           QStringLiteral("redirect:file:///etc/hostname")}
            << Expectation{
                   QStringList{getImage,
                               error(QStringLiteral(
                                   "Redirect to a scheme other than http or https: file"))} +
                       configFine,
                   {anySize}};
        QTest::newRow("page long-stamp:100000") // no stamp: the chart comes all the same
            << QStringList{QStringLiteral("--page-fault"), QStringLiteral("long-stamp:100000")}
            << Expectation{chartFine, {anyError}};
        for (const QString &fault : streams) {
            QTest::addRow("chart %s", qPrintable(fault))
                << QStringList{QStringLiteral("--chart-fault"), fault}
                << Expectation{QStringList{getImage, tooLarge} + configFine, {anySize}};
        }

        // The configuration: a failed fetch is the empty document, which only the update
        // warning tells.
        for (const QString status : {"302", "400", "500"}) {
            QTest::addRow("config status %s", qPrintable(status))
                << QStringList{QStringLiteral("--config-fault"), QStringLiteral("status:") + status}
                << Expectation{QStringList{chartShown} + configFailed, {newUrl, anyError}};
        }
        for (const QString fault : {"no-content-type", "bad-charset"}) {
            // The document is read whatever its label.
            QTest::addRow("config %s", qPrintable(fault))
                << QStringList{QStringLiteral("--config-fault"), fault}
                << Expectation{chartFine, {noUpdateInfo, anyError}, QStringLiteral("^config: 200")};
        }
        for (const QString &fault : QStringList{QStringLiteral("html"), QStringLiteral("truncated"),
                                                QStringLiteral("huge-picture")} +
                                        streams) {
            QTest::addRow("config %s", qPrintable(fault))
                << QStringList{QStringLiteral("--config-fault"), fault}
                << Expectation{QStringList{chartShown} + configFailed, {newUrl, anyError}};
        }

        // A document that comes when nothing moves on the screen any more is checked all the
        // same.
        QTest::newRow("config fails after the page")
            << QStringList{QStringLiteral("--page-fault"),   QStringLiteral("status:500"),
                           QStringLiteral("--config-fault"), QStringLiteral("status:500"),
                           QStringLiteral("--config-delay"), QStringLiteral("3000")}
            << Expectation{configFailed, {getImage, newUrl, anyError}};

        // Silence ends a request after 30 s, a drip after 60 s in all. The application cannot
        // be told shorter bounds, so these cases pair faults of independent requests to keep
        // the matrix short.
        const int longWait = 100000;
        QTest::newRow("page hangs, config drips")
            << QStringList{QStringLiteral("--page-fault"), QStringLiteral("hang"),
                           QStringLiteral("--config-fault"), QStringLiteral("drip:1000")}
            << Expectation{{silent, noUpdateInfo}, {getImage, newUrl}, {}, longWait};
        QTest::newRow("chart hangs, config hangs")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("hang"),
                           QStringLiteral("--config-fault"), QStringLiteral("hang")}
            << Expectation{{getImage, silent, noUpdateInfo}, {anySize, newUrl}, {}, longWait};
        QTest::newRow("page drips")
            << QStringList{QStringLiteral("--page-fault"), QStringLiteral("drip:1000")}
            << Expectation{QStringList{tooSlow} + configFine, {getImage}, {}, longWait};
        QTest::newRow("chart drips")
            << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("drip:1000")}
            << Expectation{QStringList{getImage, tooSlow} + configFine, {anySize}, {}, longWait};
    }

    void faultMatrix()
    {
        QFETCH(QStringList, faults);
        QFETCH(Expectation, expected);
        if (const auto taken = portTaken())
            QFAIL(qPrintable(*taken));

        QProcess standin;
        LineReader served(standin);
        const auto failed =
            startStandIn(standin, served,
                         QStringList{QStringLiteral("--verbose"), QStringLiteral("--config"),
                                     m_dir.filePath(QStringLiteral("config.json"))} +
                             faults);
        QVERIFY2(!failed, qPrintable(failed.value_or(QString())));

        QTemporaryDir home;
        QProcess app;
        startApp(app, home.filePath(QStringLiteral("config")));
        QVERIFY(app.waitForStarted());
        LineReader log(app);
        const auto report = [&] {
            return QStringLiteral("\n--- application:\n") + log.all() +
                   QStringLiteral("\n--- stand-in:\n") + served.all();
        };

        for (const QString &pattern : expected.logged) {
            QVERIFY2(log.waitFor(logLine(pattern), expected.waitMs),
                     qPrintable(QStringLiteral("no line matching ") + pattern + report()));
        }
        if (!expected.answered.isEmpty()) {
            QVERIFY2(served.waitFor(QRegularExpression(expected.answered), expected.waitMs),
                     qPrintable(QStringLiteral("the stand-in never answered ") + expected.answered +
                                report()));
            // A fixed wait, kept on purpose: handled correctly, this answer leaves no line, and
            // the application is another process, so no event marks it handled. The wait only
            // gives a fault time to show; a correct application passes however slow the
            // machine. The in-process loading tests check the same absences on the event.
            QTest::qWait(1500);
        }
        for (const QString &pattern : expected.unlogged) {
            QVERIFY2(!log.find(logLine(pattern)),
                     qPrintable(QStringLiteral("a line matching ") + pattern + report()));
        }

        QVERIFY2(app.state() == QProcess::Running, qPrintable(QStringLiteral("ended") + report()));
        QVERIFY2(
            terminatesCleanly(app),
            qPrintable(QStringLiteral("exit %1, %2")
                           .arg(app.exitCode())
                           .arg(app.exitStatus() == QProcess::NormalExit ? "normal" : "crashed") +
                       QString::fromUtf8(app.readAllStandardError()) + report()));
        QVERIFY(stops(standin));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(EndToEndFaultsTest)
#include "tst_e2e_faults.moc"
