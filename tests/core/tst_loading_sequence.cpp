// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/imageex.h"
#include "core/loadingsequence.h"
#include "core/myhttpoverrides.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace nubeska;
using standin::Behaviour;
using standin::dripping;
using standin::Endpoint;
using standin::Fault;
using standin::streamed;

// Lets a Behaviour be a table column, so that a row can say how the server answers the page and
// the chart.
Q_DECLARE_METATYPE(standin::Behaviour)

namespace {

// In whole seconds this is 1797339590, the value of dummy in the chart address; in milliseconds it
// is 1797339590123, the load time a run records.
constexpr qint64 fixedMicros = 1797339590123456; // 2026-12-15, a fixed "now"

// Tells three endings apart: not finished means that await ran out of time, finished without
// success that the run gave no picture, and pictureSize is set on success alone.
struct Outcome
{
    bool finished = false;
    bool succeeded = false;
    QSize pictureSize;
};

Outcome await(QFuture<DisplayPicture> future, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    // Events are processed here instead of blocking on the future, because the server and the run
    // need this thread's event loop to make progress.
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Outcome outcome;
    outcome.finished = future.isFinished();
    if (!outcome.finished)
        return outcome;
    // The count is asked before result() is called: for a failed run result() would rethrow, and a
    // cancelled one may have nothing to return.
    if (future.resultCount() == 0) // failed, or cancelled
        return outcome;
    outcome.pictureSize = future.result().size();
    outcome.succeeded = true;
    return outcome;
}

Behaviour fault(Fault f, int status = 200)
{
    return Behaviour{f, status, 0};
}

Behaviour redirectTo(const QString &location)
{
    Behaviour redirect{Fault::Redirect};
    redirect.location = location;
    return redirect;
}

// Short bounds for the rows about them, so that silence and a drip end a run within a test's
// patience; every other request has the application's own, which no busy machine meets.
constexpr int silenceMs = 1500;
// Both bounds appear in the log texts that firstRunFailures expects, as "1.5 s" and "4 s", so a
// change here needs a change there.
constexpr int deadlineMs = 4000;

// Shortens just the bound that the fault is meant to meet and leaves the other at its default. A
// silent server therefore ends on the silence bound and a dripping one on the deadline, and each
// row can expect one exact message. One set of limits is returned for the pair.
MyHttpOverrides::Limits boundsFor(const Behaviour &page, const Behaviour &chart)
{
    MyHttpOverrides::Limits limits;
    for (const Behaviour &behaviour : {page, chart}) {
        if (behaviour.fault == Fault::Hang)
            limits.transferTimeoutMs = silenceMs;
        else if (behaviour.fault == Fault::Drip)
            limits.deadlineMs = deadlineMs; // the drip stays far inside the silence bound
    }
    return limits;
}

const QString errorPrefix = QStringLiteral("<!> Error during HTTP request: ");

} // namespace

class LoadingSequenceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<standin::StandInServer> m_server;
    std::unique_ptr<ImageEx> m_container;
    // Works on m_container and m_lastLoadMillis, so it is declared after them and goes first on
    // destruction; cleanup keeps to the same order.
    std::unique_ptr<LoadingSequence> m_sequence;
    // The sequence writes to this variable when a chart has been loaded. 0 means that no load was
    // recorded, which the failure tests rely on.
    qint64 m_lastLoadMillis = 0;
    testsupport::LogCapture m_log;
    // Lives for one test: init constructs it and cleanup destroys it. firstRunFailures changes the
    // limits in between.
    std::optional<testsupport::NetworkLimits> m_limits;

    QFuture<DisplayPicture> run() { return m_sequence->getPage(); }

    QString base() const { return m_server->baseUrl().toString(); }

    // Replaces the server and builds a sequence for its address. The server has to listen first,
    // because with port 0 the system picks the port and base() is not known before. The chart
    // template is pointed at the same server, so both requests of a run arrive there.
    void useServer(standin::Options options)
    {
        m_server = std::make_unique<standin::StandInServer>(std::move(options));
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
        m_sequence = std::make_unique<LoadingSequence>(*m_container, m_lastLoadMillis, base());
        mgramUrlTemplate =
            base() + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%"
                                    "&row=%row%&col=%col%&lang=%lang%&dummy=%dummy%");
    }

    QStringList logLinesWith(const QString &prefix) const { return m_log.messages(prefix); }

private slots:
    // QTest calls this before each test and each table row. useServer comes last because it
    // dereferences m_container and writes mgramUrlTemplate, part of the global state that the
    // tests start from.
    void init()
    {
        resetAppState();
        // A clock that stands still makes the chart address and the recorded load time exact
        // values to compare with.
        Clock::setSource([] { return fixedMicros; });
        m_log.clear();
        m_limits.emplace();
        m_container = std::make_unique<ImageEx>();
        m_lastLoadMillis = 0;
        standin::Options options;
        // Port 0 lets the system choose a free one, so test programs running side by side do not
        // collide.
        options.port = 0;
        options.fixedRun = QStringLiteral("2025010712");
        useServer(options);
    }

    // The sequence goes before the server it talks to. It is also gone by the time init replaces
    // m_container, so no sequence outlives the container it was given.
    void cleanup()
    {
        Clock::setSource({});
        m_sequence.reset();
        m_server.reset();
        m_limits.reset();
    }

    // Pins down a whole run: the page is asked for first, its run stamp goes into the chart
    // address as fdate, and dummy is the clock in seconds. The log lines are compared as one list,
    // so their order counts.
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
        // The address in the log must be the one that really reached the server.
        QCOMPARE(m_server->requests(Endpoint::Chart).value(0).toString(), chartUrl);
        QCOMPARE(forecastRunDate, QStringLiteral("2025010712"));
        QCOMPARE(cacheBuster, QStringLiteral("1797339590"));
        QCOMPARE(imageWidth, 540);
        QCOMPARE(imageHeight, 660);
        QCOMPARE(m_lastLoadMillis, fixedMicros / 1000);
    }

    // The picture handed out loses the 120 rows of the banner, 900 - 120 = 780, while imageHeight
    // and the kept bytes stay at the full 900. A later run can therefore crop again from the
    // uncropped download.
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

    // A row names the fault of the page or of the chart and the traces it leaves. A page fault
    // leaves no run date, since the stamp is read from the page; a chart fault leaves the stamp
    // behind. Failed transfers log a line, but an answer that arrived and was unusable logs none.
    void firstRunFailures_data()
    {
        QTest::addColumn<Behaviour>("page");
        QTest::addColumn<Behaviour>("chart");
        QTest::addColumn<QString>("runDate");  // forecastRunDate afterwards
        QTest::addColumn<QString>("sizeLine"); // "-> Image size: " line, or empty
        QTest::addColumn<bool>("loadRecorded");
        QTest::addColumn<QString>("error"); // the failed request's log text; "*": any; "": none

        const QString stamp = QStringLiteral("2025010712");
        // The bound is 16 MiB, 16 * 1024 * 1024 bytes; the bodies of 50 MiB and 1 GiB below both
        // exceed it.
        const QString tooLarge = QStringLiteral("Response larger than 16777216 bytes");
        const QString silent = QStringLiteral("No data received for 1.5 s");
        const QString tooSlow = QStringLiteral("No complete answer within 4 s");
        constexpr qint64 GiB = qint64(1) << 30;

        // An answer with any status other than 200 is an answer: no log line, no chart.
        for (const int status : {302, 305, 308, 400, 404, 407, 418, 500}) {
            QTest::addRow("page %d", status) << fault(Fault::Status, status) << Behaviour{} << ""
                                             << "" << false << "";
        }
        QTest::newRow("page in an unknown charset") << fault(Fault::BadCharset) << Behaviour{} << ""
                                                    << "" << false << "";
        QTest::newRow("page truncated") << fault(Fault::Truncated) << Behaviour{} << ""
                                        << "" << false << "*";
        QTest::newRow("page never answers") << fault(Fault::Hang) << Behaviour{} << ""
                                            << "" << false << silent;
        QTest::newRow("page dripping") << dripping(100) << Behaviour{} << ""
                                       << "" << false << tooSlow;
        QTest::newRow("page of 1 GiB with a length")
            << streamed(Fault::Stream, GiB) << Behaviour{} << ""
            << "" << false << tooLarge;
        // Here and in the chunked row no length is announced, so the size can be noticed just by
        // counting what arrives. The row before has a length to go by.
        QTest::newRow("page of 1 GiB ended by close")
            << streamed(Fault::StreamClose, GiB) << Behaviour{} << ""
            << "" << false << tooLarge;
        QTest::newRow("page of 1 GiB chunked")
            << streamed(Fault::StreamChunked, GiB) << Behaviour{} << ""
            << "" << false << tooLarge;

        for (const int status : {302, 400, 404, 418}) {
            QTest::addRow("chart %d", status)
                << Behaviour{} << fault(Fault::Status, status) << stamp << "" << false << "";
        }
        QTest::newRow("chart without content type")
            << Behaviour{} << fault(Fault::NoContentType) << stamp << "" << false << "";
        // The download itself succeeds, so the load time is recorded and a size line is logged,
        // but the bytes do not decode. The size is then 0x0 and the run ends without a picture.
        // The oversized picture in the next row ends the same way.
        QTest::newRow("chart is an HTML page")
            << Behaviour{} << fault(Fault::HtmlBody) << stamp << "-> Image size: 0x0" << true << "";
        QTest::newRow("chart claims 30000x30000 pixels")
            << Behaviour{} << fault(Fault::HugePicture) << stamp << "-> Image size: 0x0" << true
            << "";
        QTest::newRow("chart body of 50 MiB")
            << Behaviour{} << fault(Fault::HugeBody) << stamp << "" << false << tooLarge;
        QTest::newRow("chart of 1 GiB with a length")
            << Behaviour{} << streamed(Fault::Stream, GiB) << stamp << "" << false << tooLarge;
        QTest::newRow("chart of 1 GiB ended by close")
            << Behaviour{} << streamed(Fault::StreamClose, GiB) << stamp << "" << false << tooLarge;
        QTest::newRow("chart of 1 GiB chunked")
            << Behaviour{} << streamed(Fault::StreamChunked, GiB) << stamp << "" << false
            << tooLarge;
        QTest::newRow("chart truncated")
            << Behaviour{} << fault(Fault::Truncated) << stamp << "" << false << "*";
        QTest::newRow("chart never answers")
            << Behaviour{} << fault(Fault::Hang) << stamp << "" << false << silent;
        QTest::newRow("chart dripping")
            << Behaviour{} << dripping(100) << stamp << "" << false << tooSlow;
        // A picture whose bytes end before its end marker is a download that failed, however
        // whole the transfer looked.
        QTest::newRow("chart cut short under a matching length")
            << Behaviour{} << fault(Fault::CutShort) << stamp << "" << false << "*";
        const QString offTheWeb = QStringLiteral("Redirect to a scheme other than http or https: ");
        QTest::newRow("page redirected to a local file")
            << redirectTo(QStringLiteral("file:///etc/hostname")) << Behaviour{} << ""
            << "" << false << offTheWeb + QStringLiteral("file");
        QTest::newRow("chart redirected to an FTP server")
            << Behaviour{} << redirectTo(QStringLiteral("ftp://127.0.0.1/chart.png")) << stamp << ""
            << false << offTheWeb + QStringLiteral("ftp");
    }

    void firstRunFailures()
    {
        QFETCH(Behaviour, page);
        QFETCH(Behaviour, chart);
        QFETCH(QString, runDate);
        QFETCH(QString, sizeLine);
        QFETCH(bool, loadRecorded);
        QFETCH(QString, error);
        m_server->setBehaviour(Endpoint::Page, page);
        m_server->setBehaviour(Endpoint::Chart, chart);
        // Has to come before the run starts, so that both of its requests are made under these
        // limits.
        testsupport::NetworkLimits::set(boundsFor(page, chart));

        const Outcome outcome = await(run());
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(forecastRunDate, runDate);
        // In this table an empty run date means that the page failed, and then the chart must not
        // be asked for at all.
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), runDate.isEmpty() ? 0 : 1);
        QCOMPARE(logLinesWith("-> Image size: "),
                 sizeLine.isEmpty() ? QStringList{} : QStringList{sizeLine});
        // The width stays 0 for the undecodable charts as well, although their load time is
        // recorded.
        QCOMPARE(imageWidth, 0);
        QCOMPARE(m_lastLoadMillis, loadRecorded ? fixedMicros / 1000 : 0);
        const QStringList errors = logLinesWith(errorPrefix);
        if (error.isEmpty()) {
            QCOMPARE(errors, QStringList{});
        } else {
            QCOMPARE(errors.size(), 1);
            // "*" is for messages with wording that the row does not pin down; it is enough that
            // some text follows the prefix. The other rows compare the line exactly.
            if (error == QLatin1String("*"))
                QVERIFY(errors.first().size() > errorPrefix.size());
            else
                QCOMPARE(errors.first(), errorPrefix + error);
        }
    }

    // The transfer looks complete here, so the failure has to be found in the picture itself: its
    // PNG end marker is missing. It is logged like a network error and the bytes are dropped.
    void aCutPictureIsLoggedAsAFailedDownload()
    {
        m_server->setBehaviour(Endpoint::Chart, fault(Fault::CutShort));
        QVERIFY(!await(run()).succeeded);
        const QStringList errors = logLinesWith(errorPrefix);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(errorPrefix + "Picture cut short: ") &&
                     errors.first().endsWith(" bytes end before its PNG end"),
                 qPrintable(errors.first()));
        QVERIFY(!m_container->bytes); // nothing of it is kept
    }

    // The year is followed by six more digits, 010712, so 10 year digits make a stamp of 16, which
    // is accepted, and 11 make 17, which is refused.
    void nothingFromThePageOrTheTemplateGrowsWithoutBound_data()
    {
        QTest::addColumn<qint64>("yearDigits"); // UM_SYYYY's length; 0: the normal page
        QTest::addColumn<int>("fdates");        // "%fdate%" placeholders in the template
        QTest::addColumn<QString>("runDate");
        QTest::addColumn<bool>("chartAsked");
        QTest::newRow("the normal stamp, once") << qint64(0) << 1 << "2025010712" << true;
        QTest::newRow("a stamp of 16 digits") << qint64(10) << 1 << "2222222222010712" << true;
        QTest::newRow("a stamp of 17 digits is none") << qint64(11) << 1 << "" << true;
        // A refused stamp is left empty. "&fdate=" a thousand times is 7000 characters, which
        // stays below 8192, so the chart is still asked for.
        QTest::newRow("a stamp of 100006 digits is none") << qint64(100000) << 1000 << "" << true;
        // With the stamp filled in, each repeat is 17 characters long. 17000 exceed the 8192
        // allowed, so the run ends without a request.
        QTest::newRow("the normal stamp 1000 times: an address beyond 8 KiB")
            << qint64(0) << 1000 << "2025010712" << false;
    }

    void nothingFromThePageOrTheTemplateGrowsWithoutBound()
    {
        QFETCH(qint64, yearDigits);
        QFETCH(int, fdates);
        QFETCH(QString, runDate);
        QFETCH(bool, chartAsked);
        // With 0 the server keeps its normal page.
        if (yearDigits > 0) {
            Behaviour page{Fault::LongStamp};
            page.bodySize = yearDigits;
            m_server->setBehaviour(Endpoint::Page, page);
        }
        mgramUrlTemplate = base() + QStringLiteral("/um/metco/mgram_pict.php?row=%row%&col=%col%") +
                           QStringLiteral("&fdate=%fdate%").repeated(fdates);
        const Outcome outcome = await(run());
        QVERIFY(outcome.finished);
        QCOMPARE(outcome.succeeded, chartAsked);
        QCOMPARE(forecastRunDate, runDate);
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), chartAsked ? 1 : 0);
        QCOMPARE(logLinesWith(errorPrefix),
                 chartAsked
                     ? QStringList{}
                     : QStringList{errorPrefix +
                                   "The chart address would be longer than 8192 characters"});
        QCOMPARE(logLinesWith("-> getImage(forecast):  ").size(), chartAsked ? 1 : 0);
        // Log lines are bounded as well: 8192 for an address and 64 for the text before it. A
        // failure prints the first 200 characters, to keep the test's own output short.
        for (const QString &line : m_log.messages())
            QVERIFY2(line.size() <= 8192 + 64, qPrintable(line.left(200)));
    }

    void unparsableChartTemplateIsALoggedFailure()
    {
        // The space in "mgram pict.php" makes the address invalid. The placeholder is filled
        // before the address is checked, so the log shows row=339, and no request leaves.
        mgramUrlTemplate = base() + QStringLiteral("/um/metco/mgram pict.php?row=%row%");
        const Outcome outcome = await(run());
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(logLinesWith(errorPrefix), QStringList{errorPrefix + "Invalid URL: " + base() +
                                                        "/um/metco/mgram pict.php?row=339"});
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), 0);
    }

    void transportErrorsAreLogged_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("connection refused") << false;
        QTest::newRow("untrusted certificate") << true;
    }

    // Both cases fail below HTTP, so there is no answer to judge: exactly one error line is
    // logged, and neither a run date nor a load time is set. The wording comes from the network
    // layer and is not compared.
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
        // Taken while the server still exists, since base() asks the server for it.
        QString url = base();
        if (!tls) {
            // Destroying the server frees its port, so the address stays well formed but the
            // connection is refused.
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
        QTest::addColumn<int>("status");
        for (const int status : {302, 400, 404, 407, 418}) {
            QTest::addRow("page %d", status) << Endpoint::Page << status;
            QTest::addRow("chart %d", status) << Endpoint::Chart << status;
        }
    }

    // The first run fills the container and the second is answered with an error status. It must
    // still succeed, with the picture of the first, and leave the recorded size and load time
    // alone.
    void laterAnswersOtherThan200ShowTheEarlierPictureUnchanged()
    {
        QFETCH(Endpoint, failing);
        QFETCH(int, status);
        adsRemoved = true;
        QVERIFY(await(run()).succeeded);
        const qint64 firstLoad = m_lastLoadMillis;

        m_server->setBehaviour(failing, fault(Fault::Status, status));
        m_server->setFixedRun(QStringLiteral("2025010718"));
        // 90 seconds later, so that a load time written by the second run would differ from the
        // first by 90000 ms and be noticed. The new run stamp above serves the same purpose for
        // the page.
        Clock::setSource([] { return fixedMicros + 90'000'000; });
        m_log.clear();

        const Outcome outcome = await(run());
        QVERIFY(outcome.succeeded);
        // 660 - 120 = 540. Cropping the kept picture once more would give 420.
        QCOMPARE(outcome.pictureSize, QSize(540, 540)); // cropped once, not twice
        QCOMPARE(imageWidth, 540);
        QCOMPARE(imageHeight, 660);
        QCOMPARE(m_lastLoadMillis, firstLoad);
        QVERIFY(logLinesWith("-> Image size: ").isEmpty());
        QCOMPARE(logLinesWith(errorPrefix), QStringList{});
        // A page answer other than 200 ends the run before the stamp is read.
        QCOMPARE(forecastRunDate, failing == Endpoint::Page ? QStringLiteral("2025010712")
                                                            : QStringLiteral("2025010718"));
        // The first run accounts for one chart request. A failing page stops the second run before
        // its own.
        QCOMPARE(m_server->requests(Endpoint::Chart).size(), failing == Endpoint::Page ? 1 : 2);
    }

    void urlsReadTheCityWhenTheyAreFilled()
    {
        m_server->setBehaviour(Endpoint::Page, Behaviour{Fault::None, 200, 300});
        // The page address is already filled when run() returns, so it keeps row 339 and col 241.
        // The chart address is filled after the page has come and has the new city.
        QFuture<DisplayPicture> future = run();
        cityRow = QStringLiteral("407"); // the user picks another city while the page loads
        cityCol = QStringLiteral("295");
        QVERIFY(await(future).succeeded);
        QCOMPARE(m_server->requests(Endpoint::Page).value(0).query(),
                 QStringLiteral("ntype=0u&row=339&col=241&lang=en"));
        QVERIFY(m_server->requests(Endpoint::Chart).value(0).query().contains("row=407&col=295"));
    }

    void runsOutlivingTheirOwnerEndAsFailures_data()
    {
        QTest::addColumn<Endpoint>("slow");
        QTest::newRow("gone while the page loads") << Endpoint::Page;
        QTest::newRow("gone while the chart loads") << Endpoint::Chart;
    }

    // The sequence and its container are destroyed in the middle of a request. The future must
    // still finish, so that nobody waits for ever, and the ending is not logged as a network
    // error.
    void runsOutlivingTheirOwnerEndAsFailures()
    {
        QFETCH(Endpoint, slow);
        // The answer never comes, and the silence bound (the application's own) is far beyond
        // the wait below: only the owner's going can end the run.
        m_server->setBehaviour(slow, fault(Fault::Hang));
        QFuture<DisplayPicture> future = run();
        // Waits until the request has reached the server; otherwise the owner might go before the
        // request under test had begun.
        QTRY_COMPARE(m_server->requests(slow).size(), 1);
        m_sequence.reset();
        m_container.reset();
        const Outcome outcome = await(future, 10000);
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.succeeded);
        QCOMPARE(logLinesWith(errorPrefix), QStringList{});
    }

    void cancelledRunsStopTheirRequestsAndWriteNothing_data()
    {
        QTest::addColumn<Endpoint>("slow");
        QTest::newRow("cancelled while the page loads") << Endpoint::Page;
        QTest::newRow("cancelled while the chart loads") << Endpoint::Chart;
    }

    // A cancelled run must close its connection and not merely drop the answer. The server drips
    // its answer so that it is still sending at that moment and can report how the sending ended.
    void cancelledRunsStopTheirRequestsAndWriteNothing()
    {
        QFETCH(Endpoint, slow);
        m_server->setBehaviour(slow, dripping(100));
        // Connected before the run starts, so that no ending is missed. Of the signal's arguments,
        // the first is the endpoint and the fourth tells whether the answer was sent to its end.
        QSignalSpy ended(m_server.get(), &standin::StandInServer::answerEnded);
        QFuture<DisplayPicture> future = run();
        // The request must be under way, or the cancellation would not show that it stops a
        // running transfer.
        QTRY_COMPARE(m_server->requests(slow).size(), 1);

        cancelRun(future);
        // The server sees the connection closed before the answer's end.
        QTRY_VERIFY(!ended.isEmpty() && ended.last().at(0).value<Endpoint>() == slow);
        QCOMPARE(ended.last().at(3).toBool(), false);
        const Outcome outcome = await(future, 10000);
        QVERIFY(outcome.finished);
        QVERIFY(future.isCanceled());
        QCOMPARE(logLinesWith(errorPrefix), QStringList{});
        // The line for the chart is logged when its request starts, so it is there if the chart
        // was the slow one and missing if the run ended at the page.
        QCOMPARE(logLinesWith("-> getImage(forecast): ").size(), slow == Endpoint::Page ? 0 : 1);
        QVERIFY(logLinesWith("-> Image size: ").isEmpty());
        QCOMPARE(imageWidth, 0);
        QCOMPARE(m_lastLoadMillis, 0);
        QVERIFY(!m_container->bytes);
    }

    // The second run starts before the first has been awaited, and both use the same container.
    // Neither may cancel or replace the other: both give a picture, and each makes its own chart
    // request.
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
