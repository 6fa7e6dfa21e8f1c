// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The GET helper and its bounds, against the stand-in on a free port (and small servers of its
// own for what the stand-in does not do).

#include "core/httpclient.h"
#include "core/myhttpoverrides.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <optional>

using namespace nubeska;
using standin::Behaviour;
using standin::dripping;
using standin::Endpoint;
using standin::Fault;
using standin::streamed;

// Lets a whole Behaviour be a test column, so a data row can describe the fault the server is to
// show.
Q_DECLARE_METATYPE(standin::Behaviour)

namespace {

// One MiB, or 1048576 bytes, the number that appears in the expected error texts. A small cap
// keeps the bodies sent by the size cases short.
constexpr qint64 Cap = 1024 * 1024;

// How a request ended, in plain values a test can compare. At most one of response, error and
// cancelled is set, and none of them if the request did not finish in time.
struct Outcome
{
    bool finished = false;
    std::optional<HttpResponse> response;
    QString error;          // HttpError
    bool cancelled = false; // RequestCancelled
};

// Runs the event loop until the future finishes or the time is up, because client and server share
// this thread and neither moves without it. Each round handles events for at most about 20 ms
// before the clock is read again.
Outcome await(QFuture<HttpResponse> future, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Outcome outcome;
    outcome.finished = future.isFinished();
    // Must come before result(), which would block on an unfinished future and, with it, stop the
    // event loop that could finish it.
    if (!outcome.finished)
        return outcome;
    try {
        // A failed request stores its exception in the future, and result() throws it here. An
        // exception of any other type goes on to the test.
        outcome.response = future.result();
    } catch (const HttpError &error) {
        outcome.error = error.message();
    } catch (const RequestCancelled &) {
        outcome.cancelled = true;
    }
    return outcome;
}

/// A server whose answer is a status line and then one header line that never ends, its bytes
/// sent as fast as the client takes them; tells when the client closes the connection.
class EndlessLineServer : public QObject
{
    Q_OBJECT

public:
    EndlessLineServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Takes the socket over from m_server, which is its parent when it is handed out.
                socket->setParent(this);
                ++connections;
                socket->write("HTTP/1.1 200 OK\r\nX-Endless: ");
                // Keeps at least 64 KiB queued in the socket, adding 16 KiB at a time, and runs
                // again whenever some of it has been written. The stream therefore goes as fast as
                // the client reads, without filling the memory.
                const auto topUp = [this, socket] {
                    while (socket->bytesToWrite() < 64 * 1024) {
                        socket->write(QByteArray(16 * 1024, 'a'));
                        sent += 16 * 1024;
                    }
                };
                topUp();
                connect(socket, &QIODevice::bytesWritten, socket, topUp);
                connect(socket, &QAbstractSocket::disconnected, this, &EndlessLineServer::closed);
            }
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    // Good only after listen(), which lets the system choose a free port; before that the port is
    // 0.
    [[nodiscard]] QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort()));
    }

    int connections = 0;
    // Counts bytes handed to the socket, not bytes the client took, so it runs ahead of the client
    // by what the buffers hold.
    qint64 sent = 0;

Q_SIGNALS:
    void closed();

private:
    QTcpServer m_server;
};

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private:
    // A pointer, so that the TLS cases can put a server with a certificate in place of the one
    // from init().
    std::unique_ptr<standin::StandInServer> m_server;
    // Optional, so that it can be created in init() and destroyed in cleanup() for each case.
    std::optional<testsupport::NetworkLimits> m_limits;

    // Changes the two time bounds and leaves the size cap at Cap. Requests made before the call
    // are not what it is meant for, so the cases call it first.
    static void useLimits(int silenceMs, int deadlineMs)
    {
        testsupport::NetworkLimits::set(MyHttpOverrides::Limits{silenceMs, deadlineMs, Cap});
    }

    // The real paths and queries of the three endpoints on the current server. The base address is
    // read on each call, so it stays right after m_server is replaced.
    [[nodiscard]] QUrl url(Endpoint endpoint) const
    {
        QUrl url = m_server->baseUrl();
        switch (endpoint) {
        case Endpoint::Page:
            url.setPath(QStringLiteral("/um/php/meteorogram_map_um.php"));
            url.setQuery(QStringLiteral("ntype=0u&row=339&col=241&lang=en"));
            break;
        case Endpoint::Chart:
            url.setPath(QStringLiteral("/um/metco/mgram_pict.php"));
            // The fdate value is the same run that init() fixes in the server's options; change
            // the two together.
            url.setQuery(QStringLiteral("ntype=0u&fdate=2025010712&row=339&col=241&lang=en"));
            break;
        case Endpoint::Config:
            url.setPath(QStringLiteral("/info.brannik.nubeska.json"));
            break;
        }
        return url;
    }

private slots:
    void init()
    {
        // A small size cap; the time bounds are the application's own unless a case is about
        // them.
        m_limits.emplace(MyHttpOverrides::Limits{MyHttpOverrides::transferTimeoutMs,
                                                 MyHttpOverrides::requestDeadlineMs, Cap});
        standin::Options options;
        // Port 0 lets the system pick a free one, so test programs can run side by side.
        options.port = 0;
        options.fixedRun = QStringLiteral("2025010712");
        m_server = std::make_unique<standin::StandInServer>(std::move(options));
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
    }

    // Undoes init() in reverse: the server goes first, while the limits it was used with still
    // hold.
    void cleanup()
    {
        m_server.reset();
        m_limits.reset();
    }

    // Each of the three ways to mark the end of a body is tried at 1048576 bytes, which must pass,
    // and at 1048577, which must not. Only the first announces its size in advance; the others
    // need the bytes counted as they arrive.
    void sizeCapHoldsWhateverTheFraming_data()
    {
        QTest::addColumn<Behaviour>("chart");
        QTest::addColumn<bool>("fits");
        const std::pair<const char *, Fault> framings[] = {{"with a length", Fault::Stream},
                                                           {"ended by close", Fault::StreamClose},
                                                           {"chunked", Fault::StreamChunked}};
        for (const auto &[name, framing] : framings) {
            QTest::addRow("%s, exactly the cap", name) << streamed(framing, Cap) << true;
            QTest::addRow("%s, one byte more", name) << streamed(framing, Cap + 1) << false;
        }
    }

    void sizeCapHoldsWhateverTheFraming()
    {
        QFETCH(Behaviour, chart);
        QFETCH(bool, fits);
        m_server->setBehaviour(Endpoint::Chart, chart);
        const Outcome outcome = await(httpGet(url(Endpoint::Chart)));
        QVERIFY(outcome.finished);
        if (fits) {
            QVERIFY2(outcome.response, qPrintable(outcome.error));
            // The body must arrive whole; a response cut down to the cap would be wrong for a
            // caller even without an error.
            QCOMPARE(outcome.response->body.size(), Cap);
        } else {
            QVERIFY(!outcome.response);
            QCOMPARE(outcome.error, QStringLiteral("Response larger than 1048576 bytes"));
        }
    }

    void aBodyFarAboveTheCapIsNotReadToItsEnd_data()
    {
        QTest::addColumn<Fault>("framing");
        QTest::newRow("with a length") << Fault::Stream;
        QTest::newRow("ended by close") << Fault::StreamClose;
        QTest::newRow("chunked") << Fault::StreamChunked;
    }

    // Reporting an error is not enough; the download has to stop. The server's own count of sent
    // bytes shows whether it did.
    void aBodyFarAboveTheCapIsNotReadToItsEnd()
    {
        QFETCH(Fault, framing);
        // 256 MiB, or 268435456 bytes, which is 256 times the cap.
        constexpr qint64 Size = qint64(256) << 20;
        m_server->setBehaviour(Endpoint::Page, streamed(framing, Size));
        // Set up before the request, as the end of the answer may be signalled while await() is
        // still running.
        QSignalSpy ended(m_server.get(), &standin::StandInServer::answerEnded);
        const Outcome outcome = await(httpGet(url(Endpoint::Page)));
        QCOMPARE(outcome.error, QStringLiteral("Response larger than 1048576 bytes"));
        // The client closed the connection: the server got rid of no more than the cap and what
        // the buffers on the way hold.
        QVERIFY(ended.size() == 1 || ended.wait(20000));
        QCOMPARE(ended.first().at(3).toBool(), false);
        const qint64 sent = ended.first().at(2).toLongLong();
        // A quarter of the size, 64 MiB, leaves ample room for socket buffers and is still far
        // from a full download.
        QVERIFY2(sent < Size / 4, qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
    }

    // HTTP gives some of these codes a meaning a client may act on, such as 302 and 308 for
    // redirects or 407 for a proxy login. Here each comes back to the caller as a response with
    // its code, not as an error.
    void everyStatusIsAnAnswer_data()
    {
        QTest::addColumn<int>("status");
        for (const int status : {204, 302, 305, 308, 400, 404, 407, 418, 500, 503})
            QTest::addRow("%d", status) << status;
    }

    void everyStatusIsAnAnswer()
    {
        QFETCH(int, status);
        m_server->setBehaviour(Endpoint::Page, Behaviour{Fault::Status, status});
        const Outcome outcome = await(httpGet(url(Endpoint::Page)));
        QVERIFY2(outcome.response, qPrintable(outcome.error));
        QCOMPARE(outcome.response->statusCode, status);
    }

    // An empty error column accepts any text that is not empty, for faults whose wording comes
    // from the network layer. The invalid addresses have a fixed wording, which is checked.
    void brokenExchangesAreNoAnswer_data()
    {
        QTest::addColumn<QString>("address"); // empty: the page URL of the stand-in
        QTest::addColumn<Behaviour>("page");
        QTest::addColumn<QString>("error"); // the error text starts with it
        // The status 200 has already arrived when the body breaks off, and still no response may
        // come out: a partial body must not pass for a complete one.
        QTest::newRow("status 200, body cut short")
            << QString() << Behaviour{Fault::Truncated} << QString();
        QTest::newRow("nobody listens")
            << QStringLiteral("http://127.0.0.1:1/x") << Behaviour{} << QString();
        QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname") << Behaviour{}
                                      << QStringLiteral("Invalid URL: file:///etc/hostname");
        QTest::newRow("no host") << QStringLiteral("http:///x") << Behaviour{}
                                 << QStringLiteral("Invalid URL: ");
        QTest::newRow("relative") << QStringLiteral("/um/php/x") << Behaviour{}
                                  << QStringLiteral("Invalid URL: /um/php/x");
    }

    void brokenExchangesAreNoAnswer()
    {
        QFETCH(QString, address);
        QFETCH(Behaviour, page);
        QFETCH(QString, error);
        m_server->setBehaviour(Endpoint::Page, page);
        const Outcome outcome =
            await(httpGet(address.isEmpty() ? url(Endpoint::Page) : QUrl(address)));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.response);
        QVERIFY(!outcome.error.isEmpty());
        QVERIFY2(outcome.error.startsWith(error), qPrintable(outcome.error));
    }

    void silenceEndsARequest()
    {
        // Only the silence bound can fire: 300 ms against a deadline of 20 s. The text gives it in
        // seconds, as 0.3.
        useLimits(300, 20000);
        m_server->setBehaviour(Endpoint::Config, Behaviour{Fault::Hang});
        const Outcome outcome = await(httpGet(url(Endpoint::Config)));
        QCOMPARE(outcome.error, QStringLiteral("No data received for 0.3 s"));
    }

    void deadlineEndsADrippingRequest()
    {
        // A byte every 20 ms is never silent for 30 s, and the page takes 13 s to drip.
        useLimits(MyHttpOverrides::transferTimeoutMs, 600);
        m_server->setBehaviour(Endpoint::Page, dripping(20));
        const Outcome outcome = await(httpGet(url(Endpoint::Page)));
        QCOMPARE(outcome.error, QStringLiteral("No complete answer within 0.6 s"));
    }

    // The clocks of a request must start when it goes out, not when it is asked for. Otherwise one
    // that waits behind slow ones would fail before it was sent.
    void timeWaitingInTheQueueDoesNotCount()
    {
        // Six slow requests keep every place taken. Their drip is far inside the silence limit,
        // so a busy machine does not end them early.
        useLimits(2000, 60000);
        // At 20 ms a byte the page takes 13 s, so about 650 bytes; at 50 ms that is over 30 s,
        // well past the wait of 3 s below.
        m_server->setBehaviour(Endpoint::Page, dripping(50));
        const RequestGroup slow;
        QList<QFuture<HttpResponse>> slowOnes;
        // The number must fill every place a request can have; if more are allowed under way,
        // raise it, or the waiting request goes out at once.
        for (int i = 0; i < 6; ++i)
            slowOnes << httpGet(url(Endpoint::Page), slow);
        const QFuture<HttpResponse> waiting = httpGet(url(Endpoint::Config));

        // Longer than its transfer timeout in the queue: the request has not even gone out yet.
        // A fixed wait, kept on purpose: it has to outlast the transfer timeout to show that it
        // never started.
        QTest::qWait(3000);
        QVERIFY(!waiting.isFinished());
        // The server has not seen the request, which tells waiting in the queue apart from a slow
        // answer.
        QCOMPARE(m_server->requests(Endpoint::Config).size(), 0);

        // Frees the places, and the waiting request must now be sent and answered although 3 s,
        // more than its 2 s of allowed silence, have gone by.
        slow.cancel();
        const Outcome outcome = await(waiting);
        QVERIFY2(outcome.response, qPrintable(outcome.error));
        QCOMPARE(outcome.response->statusCode, 200);
        for (const QFuture<HttpResponse> &future : slowOnes)
            QVERIFY(await(future).cancelled);
    }

    // A group covers requests already sent and those still queued. Both must end at once, while a
    // request outside the group goes on as if nothing had happened.
    void cancellingAGroupEndsItsRequestsOnly()
    {
        m_server->setBehaviour(Endpoint::Page, dripping(50));
        QSignalSpy ended(m_server.get(), &standin::StandInServer::answerEnded);
        const RequestGroup group;
        QList<QFuture<HttpResponse>> futures;
        // Two more than can be under way, so that the cancellation meets both kinds.
        for (int i = 0; i < maxRequestsUnderWay + 2; ++i) // some under way, some waiting
            futures << httpGet(url(Endpoint::Page), group);
        const QFuture<HttpResponse> other = httpGet(url(Endpoint::Config));
        // Waits until every place is taken; cancelling sooner could find requests that had not
        // been sent.
        QTRY_COMPARE(m_server->requests(Endpoint::Page).size(), maxRequestsUnderWay);

        group.cancel();
        for (const QFuture<HttpResponse> &future : futures) {
            QVERIFY(future.isFinished()); // at once, without waiting for the network
            QVERIFY(await(future).cancelled);
        }
        // The server saw every connection under way closed early.
        const auto pageAnswers = [&ended] {
            QList<bool> completeness;
            for (const QList<QVariant> &answer : ended) {
                if (answer.at(0).value<Endpoint>() == Endpoint::Page)
                    completeness << answer.at(3).toBool();
            }
            return completeness;
        };
        // One entry for each request that was under way, each incomplete. The closing reaches the
        // server later than the futures end, hence the retrying comparison.
        QTRY_COMPARE(pageAnswers(), QList<bool>(maxRequestsUnderWay, false));
        // Still the same number: the two queued requests were dropped and not sent once places
        // came free.
        QCOMPARE(m_server->requests(Endpoint::Page).size(), maxRequestsUnderWay);

        // A group stays cancelled, so a request added afterwards ends as cancelled too. New work
        // needs a new group.
        QVERIFY(await(httpGet(url(Endpoint::Page), group)).cancelled);
        const Outcome outcome = await(other);
        QVERIFY2(outcome.response, qPrintable(outcome.error));
        QCOMPARE(outcome.response->statusCode, 200);
    }

    // Each row pairs a fault with bounds chosen so that one of them ends the request, and the
    // error text tells which one it was.
    void aFailedConnectionIsNeverUsedAgain_data()
    {
        QTest::addColumn<Behaviour>("page");
        QTest::addColumn<int>("silenceMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("error");
        // The head's bound ends them long before silence or the deadline could.
        QTest::newRow("headers that never end")
            << Behaviour{Fault::NoHeaderEnd} << 20000 << 20000
            << QStringLiteral("Header section larger than 65536 bytes");
        QTest::newRow("headers sent as fast as they are read")
            << Behaviour{Fault::NoHeaderEndFlood} << 20000 << 20000
            << QStringLiteral("Header section larger than 65536 bytes");
        QTest::newRow("no answer, ended by the deadline")
            << Behaviour{Fault::Hang} << 20000 << 500
            << QStringLiteral("No complete answer within 0.5 s");
        QTest::newRow("no answer, ended by silence")
            << Behaviour{Fault::Hang} << 300 << 20000
            << QStringLiteral("No data received for 0.3 s");
        // The body is 64 times the cap, so most of it is still to come when the request fails;
        // leftovers on a reused connection would spoil the next answer.
        QTest::newRow("a body above the cap")
            << streamed(Fault::StreamChunked, 64 * Cap) << 5000 << 20000
            << QStringLiteral("Response larger than 1048576 bytes");
    }

    // After a failure the old connection may still carry part of an answer or be stuck. The
    // requests that follow must not be placed on it.
    void aFailedConnectionIsNeverUsedAgain()
    {
        QFETCH(Behaviour, page);
        QFETCH(int, silenceMs);
        QFETCH(int, deadlineMs);
        QFETCH(QString, error);
        useLimits(silenceMs, deadlineMs);
        m_server->setBehaviour(Endpoint::Page, page);
        // Has to listen before the failing request starts, or the end of its answer could be
        // missed.
        QSignalSpy ended(m_server.get(), &standin::StandInServer::answerEnded);
        QCOMPARE(await(httpGet(url(Endpoint::Page))).error, error);
        if (page.fault == Fault::NoHeaderEnd || page.fault == Fault::NoHeaderEndFlood) {
            // The client closed that connection; it would otherwise go on reading headers.
            QVERIFY(ended.size() == 1 || ended.wait(10000));
            QCOMPARE(ended.first().at(3).toBool(), false);
        }

        // More requests than go out at once: none waits behind the failed one.
        m_server->setBehaviour(Endpoint::Page, {});
        // These run under the row's own bounds, some as short as 300 or 500 ms, so a request held
        // up by the old connection would fail and not just be slow.
        QList<QFuture<HttpResponse>> later;
        for (int i = 0; i < 8; ++i)
            later << httpGet(url(Endpoint::Page));
        for (const QFuture<HttpResponse> &future : later) {
            const Outcome outcome = await(future);
            QVERIFY2(outcome.response, qPrintable(outcome.error));
            QCOMPARE(outcome.response->statusCode, 200);
        }
    }

    // Two bounds guard the head: 65536 bytes for the whole section and 8192 for a single line. A
    // line that never ends reaches the smaller one first, so that row expects the other text.
    void aHeadThatNeverEndsIsCutAtItsBoundAndAReloadGoesOutAtOnce_data()
    {
        QTest::addColumn<Endpoint>("endpoint");
        QTest::addColumn<Behaviour>("fault"); // Fault::None: one header line that never ends
        QTest::addColumn<QString>("error");
        const QString headBound = QStringLiteral("Header section larger than 65536 bytes");
        for (const Endpoint endpoint : {Endpoint::Page, Endpoint::Chart}) {
            const char *name = endpoint == Endpoint::Page ? "page" : "chart";
            QTest::addRow("%s, endless-headers", name)
                << endpoint << Behaviour{Fault::NoHeaderEnd} << headBound;
            QTest::addRow("%s, endless-headers-flood", name)
                << endpoint << Behaviour{Fault::NoHeaderEndFlood} << headBound;
            QTest::addRow("%s, one header line that never ends", name)
                << endpoint << Behaviour{} << QStringLiteral("Header line longer than 8192 bytes");
        }
    }

    void aHeadThatNeverEndsIsCutAtItsBoundAndAReloadGoesOutAtOnce()
    {
        // The application's own silence and deadline: only the head's bounds can end these.
        QFETCH(Endpoint, endpoint);
        QFETCH(Behaviour, fault);
        QFETCH(QString, error);
        EndlessLineServer endless;
        QVERIFY(endless.listen());
        QSignalSpy endlessClosed(&endless, &EndlessLineServer::closed);
        QSignalSpy ended(m_server.get(), &standin::StandInServer::answerEnded);
        const bool oneLine = fault.fault == Fault::None;
        m_server->setBehaviour(endpoint, fault); // the stand-in's later answers are good

        // Gives the failing request a group of its own; the reloads are sent without one.
        const RequestGroup faulty;
        const QFuture<HttpResponse> failing =
            httpGet(oneLine ? endless.url() : url(endpoint), faulty);
        // A reload while the fault is under way: its request goes out on a connection of its
        // own at once, and loads.
        if (oneLine)
            QTRY_VERIFY(endless.sent > 0);
        else
            QTRY_COMPARE(m_server->requests(endpoint).size(), 1);
        // Awaited while the failing request has not been awaited yet, so it shows that the stuck
        // head does not hold up a new request to the same endpoint.
        const Outcome during = await(httpGet(url(endpoint)));
        QVERIFY2(during.response, qPrintable(during.error));
        QCOMPARE(during.response->statusCode, 200);

        const Outcome outcome = await(failing);
        QCOMPARE(outcome.error, error);
        // The connection is closed by the client, and no more than the bound was taken.
        if (oneLine) {
            QVERIFY(endlessClosed.size() == 1 || endlessClosed.wait());
            // One connection in all: the client did not try the failed request again.
            QCOMPARE(endless.connections, 1);
            // The limit of 4 MiB is far above the 8192 bytes of the bound, because the count
            // includes what was queued in the sockets and not read.
            QVERIFY2(endless.sent < 4 * 1024 * 1024, qPrintable(QString::number(endless.sent)));
        } else {
            // The answers to the reload are in the list as well, so the failed one is sought by
            // its marks: a byte count of 0 and not complete.
            QTRY_VERIFY(std::any_of(ended.cbegin(), ended.cend(), [](const QList<QVariant> &a) {
                return a.at(2).toLongLong() == 0 && !a.at(3).toBool();
            }));
        }

        // A reload after the abort.
        const Outcome after = await(httpGet(url(endpoint)));
        QVERIFY2(after.response, qPrintable(after.error));
        QCOMPARE(after.response->statusCode, 200);
        QCOMPARE(m_server->requests(endpoint).size(), oneLine ? 2 : 3);
    }

    void tlsFailsOnEveryCertificateError_data()
    {
        QTest::addColumn<QString>("certificate"); // under data/tls, with server-key.pem
        QTest::addColumn<bool>("loads");
        QTest::newRow("signed by a trusted authority") << QStringLiteral("good") << true;
        QTest::newRow("trusted, no alternative names, the common name matches")
            << QStringLiteral("no-alternative-names") << true;
        QTest::newRow("self-signed") << QString() << false;
        QTest::newRow("expired") << QStringLiteral("expired") << false;
        QTest::newRow("for another host") << QStringLiteral("wrong-host") << false;
        QTest::newRow("signed by an unknown authority") << QStringLiteral("untrusted") << false;
        // Qt takes the common name as well; the alternative names are what the certificate
        // is for.
        QTest::newRow("the common name matches, the alternative names do not")
            << QStringLiteral("common-name-only") << false;
    }

    // The test authority is added to the trusted ones for every row, so a failure is due to the
    // fault the row names and not to a missing authority.
    void tlsFailsOnEveryCertificateError()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, loads);
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        // The default configuration belongs to the whole process. The guard puts it back even when
        // a check fails and leaves the function early, so later cases do not trust the test
        // authority.
        const auto restore =
            qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        QSslConfiguration trusting = before;
        trusting.addCaCertificates(QFINDTESTDATA("data/tls/trusted-ca.pem"));
        // Has to come before httpGet, as a request takes the default configuration from the time
        // it is made.
        QSslConfiguration::setDefaultConfiguration(trusting);

        standin::Options options;
        options.port = 0;
        if (certificate.isEmpty()) {
            options.certFile = QFINDTESTDATA("../standin/data/localhost-cert.pem");
            options.keyFile = QFINDTESTDATA("../standin/data/localhost-key.pem");
        } else {
            options.certFile = QFINDTESTDATA("data/tls/" + certificate + ".pem");
            options.keyFile = QFINDTESTDATA("data/tls/server-key.pem");
        }
        // Replaces the plain server from init(); url() then gives addresses on the new one.
        m_server = std::make_unique<standin::StandInServer>(std::move(options));
        QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
        // Makes sure that TLS is really in use; over plain http the rows that should load would
        // pass without testing a certificate.
        QCOMPARE(m_server->baseUrl().scheme(), QStringLiteral("https"));

        const Outcome outcome = await(httpGet(url(Endpoint::Page)));
        QVERIFY(outcome.finished);
        if (loads) {
            QVERIFY2(outcome.response, qPrintable(outcome.error));
            QCOMPARE(outcome.response->statusCode, 200);
        } else {
            QVERIFY(!outcome.response);
            QVERIFY(!outcome.error.isEmpty());
            // The handshake comes before the request, so refusing the certificate must also keep
            // the address and its query from being sent.
            QCOMPARE(m_server->requests(Endpoint::Page).size(), 0); // nothing was sent
        }
    }

    // A redirect may lead only to http or https. The last row has a relative target, which keeps
    // the server's own scheme and is followed.
    void redirectsOffTheWebFail_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("error"); // empty: followed, an answer
        // The error names the scheme alone and not the whole target, so each row adds just "file",
        // "ftp" or "data".
        const QString scheme = QStringLiteral("Redirect to a scheme other than http or https: ");
        QTest::newRow("a local file")
            << QStringLiteral("file:///etc/hostname") << scheme + QStringLiteral("file");
        QTest::newRow("an FTP server")
            << QStringLiteral("ftp://127.0.0.1/chart.png") << scheme + QStringLiteral("ftp");
        QTest::newRow("data") << QStringLiteral("data:text/plain,hi")
                              << scheme + QStringLiteral("data");
        QTest::newRow("the same server over http")
            << QStringLiteral("/info.brannik.nubeska.json") << QString();
    }

    void redirectsOffTheWebFail()
    {
        QFETCH(QString, location);
        QFETCH(QString, error);
        Behaviour redirect{Fault::Redirect};
        redirect.location = location;
        m_server->setBehaviour(Endpoint::Page, redirect);
        const Outcome outcome = await(httpGet(url(Endpoint::Page)));
        QVERIFY(outcome.finished);
        if (error.isEmpty()) {
            QVERIFY2(outcome.response, qPrintable(outcome.error));
            QCOMPARE(outcome.response->statusCode, 200);
            // The status 200 could come from any endpoint; the count at the config endpoint shows
            // that the redirect was followed there, and once.
            QCOMPARE(m_server->requests(Endpoint::Config).size(), 1);
        } else {
            QCOMPARE(outcome.error, error);
        }
    }
};

QTEST_MAIN(HttpClientTest)
#include "tst_http_client.moc"
