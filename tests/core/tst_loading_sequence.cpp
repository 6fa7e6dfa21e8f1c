#include "core/appstate.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/imageex.h"
#include "core/loadingsequence.h"
#include "core/myhttpoverrides.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

using namespace nubeska;
using standin::Behaviour;
using standin::Endpoint;
using standin::Fault;

Q_DECLARE_METATYPE(standin::Behaviour)

namespace {

constexpr qint64 fixedMicros = 1797339590123456; // 2026-12-15, a fixed "now"

struct Outcome
{
    bool finished = false;
    bool succeeded = false;
    QSize pictureSize;
};

Outcome await(QFuture<DisplayPicture> future, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Outcome outcome;
    outcome.finished = future.isFinished();
    if (!outcome.finished)
        return outcome;
    try {
        outcome.pictureSize = future.result().size();
        outcome.succeeded = true;
    } catch (...) {
    }
    return outcome;
}

Behaviour fault(Fault f, int status = 200)
{
    return Behaviour{f, status, 0};
}

} // namespace

class LoadingSequenceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<standin::StandInServer> m_server;
    std::unique_ptr<ImageEx> m_container;
    std::unique_ptr<LoadingSequence> m_sequence;
    qint64 m_lastLoadMillis = 0;
    QStringList m_log;

    QFuture<DisplayPicture> run() { return m_sequence->getPage(); }

    QString base() const { return m_server->baseUrl().toString(); }

    void useServer(standin::Options options)
    {
        m_server = std::make_unique<standin::StandInServer>(std::move(options));
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
        m_sequence = std::make_unique<LoadingSequence>(*m_container, m_lastLoadMillis, base());
        mgramUrlTemplate =
            base() + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%"
                                    "&row=%row%&col=%col%&lang=%lang%&dummy=%dummy%");
    }

    QStringList logLinesWith(const QString &prefix) const
    {
        QStringList lines;
        for (const QString &line : m_log) {
            if (testsupport::logMessage(line).startsWith(prefix))
                lines << testsupport::logMessage(line);
        }
        return lines;
    }

private slots:
    void initTestCase()
    {
        MyHttpOverrides::setGlobal(std::make_unique<testsupport::ImpatientOverrides>(1500));
    }

    void init()
    {
        resetAppState();
        Clock::setSource([] { return fixedMicros; });
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << line; });
        m_container = std::make_unique<ImageEx>();
        m_lastLoadMillis = 0;
        standin::Options options;
        options.port = 0;
        options.fixedRun = QStringLiteral("2025010712");
        useServer(options);
    }

    void cleanup()
    {
        setLogObserver({});
        Clock::setSource({});
        m_sequence.reset();
        m_server.reset();
    }

    void successfulRunLogsEveryStepAndRecordsTheChart()
    {
        const Outcome outcome = await(run());
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.pictureSize, QSize(540, 660));

        const QString pageUrl =
            base() + "/um/php/meteorogram_map_um.php?ntype=0u&row=339&col=241&lang=en";
        const QString chartUrl = base() +
                                 "/um/metco/mgram_pict.php?ntype=0u&fdate=2025010712&row=339"
                                 "&col=241&lang=en&dummy=1797339590";
        QCOMPARE(logLinesWith("-> "),
                 (QStringList{"-> getPage(mainpage):  " + pageUrl,
                              "-> getImage(forecast):  " + chartUrl, "-> Image size: 540x660"}));
        QCOMPARE(m_server->requests(Endpoint::Chart).value(0).toString(), chartUrl);
        QCOMPARE(forecastRunDate, QStringLiteral("2025010712"));
        QCOMPARE(cacheBuster, QStringLiteral("1797339590"));
        QCOMPARE(imageWidth, 540);
        QCOMPARE(imageHeight, 660);
        QCOMPARE(m_lastLoadMillis, fixedMicros / 1000);
    }

    void bannerRemovalCropsButRecordsTheFullSize()
    {
        m_server->setChartSize(QSize(540, 900));
        adsRemoved = true;
        const Outcome outcome = await(run());
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.pictureSize, QSize(540, 780));
        QCOMPARE(imageWidth, 540);
        QCOMPARE(imageHeight, 900);
        QVERIFY(m_container->bytes.has_value()); // still the uncropped download
        QCOMPARE(ImageEx::decode(*m_container->bytes)->size(), QSize(540, 900));
    }

    void firstRunFailures_data()
    {
        QTest::addColumn<Behaviour>("page");
        QTest::addColumn<Behaviour>("chart");
        QTest::addColumn<QString>("runDate");  // forecastRunDate afterwards
        QTest::addColumn<QString>("sizeLine"); // "-> Image size: " line, or empty
        QTest::addColumn<bool>("loadRecorded");

        const QString stamp = QStringLiteral("2025010712");
        QTest::newRow("page 404") << fault(Fault::Status, 404) << Behaviour{} << ""
                                  << "" << false;
        QTest::newRow("page in an unknown charset") << fault(Fault::BadCharset) << Behaviour{} << ""
                                                    << "" << false;
        QTest::newRow("page truncated") << fault(Fault::Truncated) << Behaviour{} << ""
                                        << "" << false;
        QTest::newRow("page never answers") << fault(Fault::Hang) << Behaviour{} << ""
                                            << "" << false;
        QTest::newRow("chart 404")
            << Behaviour{} << fault(Fault::Status, 404) << stamp << "" << false;
        QTest::newRow("chart without content type")
            << Behaviour{} << fault(Fault::NoContentType) << stamp << "" << false;
        QTest::newRow("chart is an HTML page")
            << Behaviour{} << fault(Fault::HtmlBody) << stamp << "-> Image size: 0x0" << true;
        QTest::newRow("chart claims 30000x30000 pixels")
            << Behaviour{} << fault(Fault::HugePicture) << stamp << "-> Image size: 0x0" << true;
        QTest::newRow("chart body of 50 MiB")
            << Behaviour{} << fault(Fault::HugeBody) << stamp << "" << false;
        QTest::newRow("chart truncated")
            << Behaviour{} << fault(Fault::Truncated) << stamp << "" << false;
        QTest::newRow("chart never answers")
            << Behaviour{} << fault(Fault::Hang) << stamp << "" << false;
    }

    void firstRunFailures()
    {
        QFETCH(Behaviour, page);
        QFETCH(Behaviour, chart);
        QFETCH(QString, runDate);
        QFETCH(QString, sizeLine);
        QFETCH(bool, loadRecorded);
        m_server->setBehaviour(Endpoint::Page, page);
        m_server->setBehaviour(Endpoint::Chart, chart);

        const Outcome outcome = await(run());
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(forecastRunDate, runDate);
        QCOMPARE(logLinesWith("-> Image size: "),
                 sizeLine.isEmpty() ? QStringList{} : QStringList{sizeLine});
        QCOMPARE(imageWidth, 0);
        QCOMPARE(m_lastLoadMillis, loadRecorded ? fixedMicros / 1000 : 0);
    }

    void transportErrorsAreLogged_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("connection refused") << false;
        QTest::newRow("untrusted certificate") << true;
    }

    void transportErrorsAreLogged()
    {
        QFETCH(bool, tls);
        standin::Options options;
        options.port = 0;
        if (tls) {
            options.certFile = QFINDTESTDATA("../standin/data/localhost-cert.pem");
            options.keyFile = QFINDTESTDATA("../standin/data/localhost-key.pem");
        }
        useServer(options);
        QString url = base();
        if (!tls) {
            m_server.reset(); // nothing listens there any more
        }
        m_sequence = std::make_unique<LoadingSequence>(*m_container, m_lastLoadMillis, url);

        const Outcome outcome = await(run());
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
        const QStringList errors = logLinesWith("<!> Error during HTTP request: ");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().size() > QStringLiteral("<!> Error during HTTP request: ").size());
        QVERIFY(forecastRunDate.isEmpty());
        QCOMPARE(m_lastLoadMillis, 0);
    }

    void laterAnswersOtherThan200ShowTheEarlierPictureUnchanged_data()
    {
        QTest::addColumn<Endpoint>("failing");
        QTest::newRow("page 404") << Endpoint::Page;
        QTest::newRow("chart 404") << Endpoint::Chart;
    }

    void laterAnswersOtherThan200ShowTheEarlierPictureUnchanged()
    {
        QFETCH(Endpoint, failing);
        adsRemoved = true;
        QVERIFY(await(run()).succeeded);
        const qint64 firstLoad = m_lastLoadMillis;

        m_server->setBehaviour(failing, fault(Fault::Status, 404));
        m_server->setFixedRun(QStringLiteral("2025010718"));
        Clock::setSource([] { return fixedMicros + 90'000'000; });
        m_log.clear();

        const Outcome outcome = await(run());
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.pictureSize, QSize(540, 540)); // cropped once, not twice
        QCOMPARE(imageWidth, 540);
        QCOMPARE(imageHeight, 660);
        QCOMPARE(m_lastLoadMillis, firstLoad);
        QVERIFY(logLinesWith("-> Image size: ").isEmpty());
        // A page answer other than 200 ends the run before the stamp is read.
        QCOMPARE(forecastRunDate, failing == Endpoint::Page ? QStringLiteral("2025010712")
                                                            : QStringLiteral("2025010718"));
    }

    void urlsReadTheCityWhenTheyAreFilled()
    {
        m_server->setBehaviour(Endpoint::Page, Behaviour{Fault::None, 200, 300});
        QFuture<DisplayPicture> future = run();
        cityRow = QStringLiteral("407"); // the user picks another city while the page loads
        cityCol = QStringLiteral("295");
        QVERIFY(await(future).succeeded);
        QCOMPARE(m_server->requests(Endpoint::Page).value(0).query(),
                 QStringLiteral("ntype=0u&row=339&col=241&lang=en"));
        QVERIFY(m_server->requests(Endpoint::Chart).value(0).query().contains("row=407&col=295"));
    }

    void runsOutlivingTheirOwnerTouchNothing_data()
    {
        QTest::addColumn<Endpoint>("slow");
        QTest::newRow("gone while the page loads") << Endpoint::Page;
        QTest::newRow("gone while the chart loads") << Endpoint::Chart;
    }

    void runsOutlivingTheirOwnerTouchNothing()
    {
        QFETCH(Endpoint, slow);
        m_server->setBehaviour(slow, Behaviour{Fault::None, 200, 300});
        QFuture<DisplayPicture> future = run();
        if (slow == Endpoint::Chart)
            QTRY_COMPARE(m_server->requests(Endpoint::Chart).size(), 1);
        m_sequence.reset();
        m_container.reset();
        const Outcome outcome = await(future);
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
    }

    void overlappingRunsBothComplete()
    {
        QFuture<DisplayPicture> first = run();
        QFuture<DisplayPicture> second = run();
        QVERIFY(await(first).succeeded);
        QVERIFY(await(second).succeeded);
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), 2);
    }
};

QTEST_MAIN(LoadingSequenceTest)
#include "tst_loading_sequence.moc"
