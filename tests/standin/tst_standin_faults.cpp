// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Each fault mode as a real HTTP client sees it.

#include "fetch.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

// Puts one fault at a time on a StandInServer inside the test process and checks what Qt's own
// HTTP client makes of the answer. A test calls setBehaviour() first and get() afterwards, because
// a fault counts from the next request on. Tests that need the server's view attach a QSignalSpy
// before the request and read answerEnded by position: endpoint, status, body bytes sent, and
// whether the answer was completed. Paths and expected body starts are kept in helpers here, so
// that one test can run over several endpoints.
const QString PagePath = QStringLiteral("/um/php/meteorogram_map_um.php");
const QString ChartPath = QStringLiteral("/um/metco/mgram_pict.php");
const QString ConfigPath = QStringLiteral("/info.brannik.nubeska.json");

// The return after the switch is reached only for a value outside the three cases. An endpoint
// added later needs a case here and in normalStart().
QString pathOf(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::Page:
        return PagePath;
    case Endpoint::Chart:
        return ChartPath;
    case Endpoint::Config:
        return ConfigPath;
    }
    return {};
}

// What the normal body of each endpoint starts with.
QByteArray normalStart(Endpoint endpoint)
{
    switch (endpoint) {
    case Endpoint::Page:
        return "<script language='JavaScript'>var UM_YYYY=";
    case Endpoint::Chart:
        // The eight-byte PNG signature contains no zero byte, so converting it from a C string
        // keeps it whole.
        return "\x89PNG\r\n\x1a\n";
    case Endpoint::Config:
        // Has to agree with the configDocument given in init().
        return R"({"build")";
    }
    return {};
}

} // namespace

// QTest runs init() and cleanup() around each data row as well as each plain test, so a fault set
// in one run cannot reach the next.
class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void statusCodeWithErrorPage_data();
    void statusCodeWithErrorPage();
    void hangNeverAnswersButKeepsTheConnection();
    void noContentTypeHeader_data();
    void noContentTypeHeader();
    void htmlBodyWhereAPictureIsExpected();
    void unknownCharset_data();
    void unknownCharset();
    void truncatedBodyIsAnError_data();
    void truncatedBodyIsAnError();
    void cutShortSendsThreeQuartersUnderAMatchingLength();
    void endlessHeadersOnTheFirstAnswerOnly();
    void hugePictureIsSmallOnTheWire();
    void hugeBodyIs50MiB();
    void streamedBodies_data();
    void streamedBodies();
    void dripSendsTheNormalBodyByteByByte();
    void answerEndsWhenTheClientCloses();
    void delayHoldsBackTheAnswer_data();
    void delayHoldsBackTheAnswer();
    void faultsApplyPerEndpointAndFromTheNextRequest();

private:
    [[nodiscard]] Fetched get(Endpoint endpoint, const FetchOptions &options = {});

    // Declared before the client, and so destroyed after it, which matches the order in cleanup().
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

// Port 0 avoids clashes with other programs, and the fixed run keeps the page from changing with
// the clock while a test compares two answers.
void TestFaults::init()
{
    Options options;
    options.port = 0;
    options.fixedRun = QStringLiteral("2026121506");
    options.configDocument = R"({"build": "3"})";
    m_server = std::make_unique<StandInServer>(std::move(options));
    QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
    m_manager = std::make_unique<QNetworkAccessManager>();
}

// The client goes first, so its connections are closed while the server still exists.
void TestFaults::cleanup()
{
    m_manager.reset();
    m_server.reset();
}

// The parameters are constant, so two calls for one endpoint differ only by the behaviour set
// between them. Several tests rely on this to compare a faulty body with a normal one.
Fetched TestFaults::get(Endpoint endpoint, const FetchOptions &options)
{
    QUrl url = m_server->baseUrl();
    url.setPath(pathOf(endpoint));
    if (endpoint != Endpoint::Config) {
        url.setQuery(
            QStringLiteral("ntype=0u&fdate=2026121506&row=339&col=241&lang=en&dummy=1765800000"));
    }
    return fetch(*m_manager, url, options);
}

// The error column is Qt's reading of the status: 404, 500 and 503 each map to an error of their
// own, while 204 counts as success.
void TestFaults::statusCodeWithErrorPage_data()
{
    QTest::addColumn<Endpoint>("endpoint");
    QTest::addColumn<int>("status");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::newRow("page 404") << Endpoint::Page << 404 << QNetworkReply::ContentNotFoundError;
    QTest::newRow("chart 500") << Endpoint::Chart << 500 << QNetworkReply::InternalServerError;
    QTest::newRow("config 503") << Endpoint::Config << 503
                                << QNetworkReply::ServiceUnavailableError;
    QTest::newRow("page 204 is not a failure for the client")
        << Endpoint::Page << 204 << QNetworkReply::NoError;
}

void TestFaults::statusCodeWithErrorPage()
{
    QFETCH(Endpoint, endpoint);
    QFETCH(int, status);
    QFETCH(QNetworkReply::NetworkError, error);
    // The three values are the fault, the HTTP status and the delay in milliseconds.
    m_server->setBehaviour(endpoint, {Fault::Status, status, 0});
    const Fetched reply = get(endpoint);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.error, error);
    // A 204 answer has no body by definition, so the error page is looked for only with the other
    // codes.
    if (status != 204) {
        QCOMPARE(reply.contentType, QByteArray("text/html; charset=utf-8"));
        QVERIFY2(reply.body.contains("<h1>" + QByteArray::number(status)), reply.body.constData());
    }
}

void TestFaults::hangNeverAnswersButKeepsTheConnection()
{
    m_server->setBehaviour(Endpoint::Page, {Fault::Hang, 200, 0});
    QSignalSpy received(m_server.get(), &StandInServer::requestReceived);
    // The wait ends once the request is in and every turn it queued has run: an answer would
    // have gone out by then.
    FetchOptions untilReceived;
    // Only an upper limit; normally endWhen stops the wait much earlier.
    untilReceived.waitMs = 60000;
    untilReceived.endWhen = [this](QObject *context, const std::function<void()> &stop) {
        // The queued connection runs this after the server has returned from emitting the signal,
        // not in the middle of its request handling. Using context as the receiver ends the
        // connection together with that object.
        QObject::connect(
            m_server.get(), &StandInServer::requestReceived, context,
            [stop] {
                // The result is kept and checked last, because a failing QVERIFY returns from the
                // lambda at once. Placed before stop(), it would leave the wait running to its 60
                // second limit.
                const bool settled = testsupport::settle();
                stop();
                QVERIFY(settled);
            },
            Qt::QueuedConnection);
    };
    const Fetched hung = get(Endpoint::Page, untilReceived);
    // The reply ends as cancelled by the client, and status 0 shows that not even a status line
    // came in.
    QVERIFY(!hung.finished);
    QCOMPARE(hung.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(hung.status, 0);
    // The request did arrive; it simply got no answer.
    QCOMPARE(received.size(), 1);

    // Other endpoints go on answering meanwhile.
    QCOMPARE(get(Endpoint::Config).status, 200);
}

// Also supplies the rows of unknownCharset() and truncatedBodyIsAnError(), so a change to the
// column or the rows reaches three tests.
void TestFaults::noContentTypeHeader_data()
{
    QTest::addColumn<Endpoint>("endpoint");
    QTest::newRow("page") << Endpoint::Page;
    QTest::newRow("chart") << Endpoint::Chart;
    QTest::newRow("config") << Endpoint::Config;
}

// Only the header may be absent: the status and the start of the body have to be the normal ones.
void TestFaults::noContentTypeHeader()
{
    QFETCH(Endpoint, endpoint);
    m_server->setBehaviour(endpoint, {Fault::NoContentType, 200, 0});
    const Fetched reply = get(endpoint);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QVERIFY(!reply.hasContentType);
    QVERIFY(reply.body.startsWith(normalStart(endpoint)));
}

void TestFaults::htmlBodyWhereAPictureIsExpected()
{
    m_server->setBehaviour(Endpoint::Chart, {Fault::HtmlBody, 200, 0});
    const Fetched reply = get(Endpoint::Chart);
    QCOMPARE(reply.status, 200);
    QVERIFY(reply.contentType.startsWith("text/html"));
    QVERIFY(reply.body.startsWith("<!DOCTYPE html>"));
    QBuffer buffer;
    // The bytes go straight to the decoder, which must fail on them whatever the header claims.
    buffer.setData(reply.body);
    QImageReader reader(&buffer);
    QVERIFY(reader.read().isNull());
}

void TestFaults::unknownCharset_data()
{
    noContentTypeHeader_data();
}

void TestFaults::unknownCharset()
{
    QFETCH(Endpoint, endpoint);
    m_server->setBehaviour(endpoint, {Fault::BadCharset, 200, 0});
    const Fetched reply = get(endpoint);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("text/html; charset=x-unknown-charset"));
    // A precondition of the test: if Qt could decode this charset, the name would no longer stand
    // for an unknown one.
    QVERIFY(!QStringDecoder("x-unknown-charset").isValid());
    QVERIFY(reply.body.startsWith(normalStart(endpoint)));
}

void TestFaults::truncatedBodyIsAnError_data()
{
    noContentTypeHeader_data();
}

void TestFaults::truncatedBodyIsAnError()
{
    QFETCH(Endpoint, endpoint);
    m_server->setBehaviour(endpoint, {Fault::Truncated, 200, 0});
    const Fetched reply = get(endpoint);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, 200);
    QVERIFY2(reply.error != QNetworkReply::NoError, "the client took a cut-off body as complete");
    // The header promises more bytes than arrive, and that is the only way the client can notice
    // the loss.
    QVERIFY(reply.contentLength > reply.bytesReceived);

    // The connection was closed; the next request still gets a whole answer.
    m_server->setBehaviour(endpoint, {});
    const Fetched whole = get(endpoint);
    QCOMPARE(whole.error, QNetworkReply::NoError);
    QCOMPARE(whole.bytesReceived, whole.contentLength);
}

// Unlike a truncated body, this one is announced with its reduced length, so the client sees a
// complete answer. The whole chart has to be fetched before the fault is set. The product is
// formed before the division and rounds down: 1001 bytes would give 3003 / 4 = 750.
void TestFaults::cutShortSendsThreeQuartersUnderAMatchingLength()
{
    const QByteArray whole = get(Endpoint::Chart).body;
    m_server->setBehaviour(Endpoint::Chart, {Fault::CutShort, 200, 0});
    const Fetched cut = get(Endpoint::Chart);
    QCOMPARE(cut.error, QNetworkReply::NoError); // nothing on the wire tells it
    QCOMPARE(cut.contentType, QByteArray("image/png"));
    QCOMPARE(cut.body, whole.left(whole.size() * 3 / 4));
    QCOMPARE(cut.contentLength, qint64(cut.body.size()));
}

void TestFaults::endlessHeadersOnTheFirstAnswerOnly()
{
    m_server->setBehaviour(Endpoint::Page, {Fault::NoHeaderEnd, 200, 0});
    QSignalSpy ended(m_server.get(), &StandInServer::answerEnded);
    FetchOptions shortWait;
    // The header block never ends, so this limit is what stops the request.
    shortWait.waitMs = 700;
    const Fetched endless = get(Endpoint::Page, shortWait);
    QVERIFY(!endless.finished);
    QCOMPARE(endless.status, 0);
    // The stand-in goes on until the client closes the connection, which it reports. (Qt keeps
    // the connection of an aborted reply that is still reading headers: only the client's end
    // closes it.)
    m_manager = std::make_unique<QNetworkAccessManager>();
    // The signal may already have been counted, and wait() would then look for another one, so the
    // count is checked first.
    QVERIFY(ended.size() == 1 || ended.wait(10000));
    QCOMPARE(ended.first().at(0).value<Endpoint>(), Endpoint::Page);
    QCOMPARE(ended.first().at(3).toBool(), false);

    // The fault is still set at this point. The normal page shows that it is spent on one answer
    // and needs no reset.
    const Fetched normal = get(Endpoint::Page);
    QCOMPARE(normal.error, QNetworkReply::NoError);
    QVERIFY(normal.body.startsWith(normalStart(Endpoint::Page)));
}

void TestFaults::hugePictureIsSmallOnTheWire()
{
    m_server->setBehaviour(Endpoint::Chart, {Fault::HugePicture, 200, 0});
    const Fetched reply = get(Endpoint::Chart);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("image/png"));
    QVERIFY2(reply.body.size() < 4096, QByteArray::number(reply.body.size()).constData());
    QBuffer buffer;
    buffer.setData(reply.body);
    QImageReader reader(&buffer);
    QCOMPARE(reader.format(), QByteArray("png"));
    // size() takes the dimensions from the PNG header without decoding. At four bytes a pixel the
    // picture itself would need 30000 * 30000 * 4 bytes, or 3.6 GB.
    QCOMPARE(reader.size(), QSize(30000, 30000));
}

void TestFaults::hugeBodyIs50MiB()
{
    m_server->setBehaviour(Endpoint::Chart, {Fault::HugeBody, 200, 0});
    // The body is counted but not stored, so the checks below use contentLength and bytesReceived
    // instead of body.size().
    FetchOptions discarding;
    discarding.waitMs = 60000;
    discarding.keepBody = false;
    const Fetched reply = get(Endpoint::Chart, discarding);
    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType, QByteArray("image/png"));
    constexpr qint64 Size = 50 * 1024 * 1024;
    QCOMPARE(reply.contentLength, Size);
    QCOMPARE(reply.bytesReceived, Size);
}

// Each of the three ways to mark the end of a body appears: a length, a closed connection and
// chunks. The 5-byte row asks for less than the eight bytes of a PNG signature.
void TestFaults::streamedBodies_data()
{
    QTest::addColumn<Endpoint>("endpoint");
    QTest::addColumn<Fault>("framing");
    QTest::addColumn<qint64>("size");
    QTest::newRow("chart with a length") << Endpoint::Chart << Fault::Stream << qint64(3000000);
    QTest::newRow("page ended by close") << Endpoint::Page << Fault::StreamClose << qint64(700001);
    QTest::newRow("config chunked") << Endpoint::Config << Fault::StreamChunked << qint64(1 << 20);
    QTest::newRow("chart chunked, shorter than a signature")
        << Endpoint::Chart << Fault::StreamChunked << qint64(5);
}

void TestFaults::streamedBodies()
{
    QFETCH(Endpoint, endpoint);
    QFETCH(Fault, framing);
    QFETCH(qint64, size);
    Behaviour behaviour{framing};
    behaviour.bodySize = size;
    m_server->setBehaviour(endpoint, behaviour);
    QSignalSpy ended(m_server.get(), &StandInServer::answerEnded);
    const Fetched reply = get(endpoint);
    QVERIFY(reply.finished);
    QCOMPARE(reply.error, QNetworkReply::NoError);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body.size(), size);
    // Only the plain stream announces its length; -1 means that the reply had no Content-Length.
    QCOMPARE(reply.contentLength, framing == Fault::Stream ? size : -1);
    QCOMPARE(reply.transferEncoding,
             framing == Fault::StreamChunked ? QByteArray("chunked") : QByteArray());
    // The content type of the endpoint; a chart keeps the start of a PNG.
    QCOMPARE(reply.contentType.isEmpty(), false);
    // The comparison runs from the signature to the body, so a 5-byte chart passes when it equals
    // the first five signature bytes.
    if (endpoint == Endpoint::Chart)
        QVERIFY(QByteArray("\x89PNG\r\n\x1a\n", 8).startsWith(reply.body.left(8)));
    QVERIFY(ended.size() == 1 || ended.wait(10000));
    QCOMPARE(ended.first().at(1).toInt(), 200);
    // The server's count covers the body alone, without chunk framing, so it equals the size that
    // was asked for.
    QCOMPARE(ended.first().at(2).toLongLong(), size);
    QCOMPARE(ended.first().at(3).toBool(), true);
}

void TestFaults::dripSendsTheNormalBodyByteByByte()
{
    const Fetched normal = get(Endpoint::Config);
    Behaviour dripping{Fault::Drip};
    // The document from init() is 14 bytes long, which leaves 13 gaps of 30 ms, so the answer
    // takes at least 390 ms.
    dripping.intervalMs = 30;
    m_server->setBehaviour(Endpoint::Config, dripping);
    const Fetched dripped = get(Endpoint::Config);
    QCOMPARE(dripped.status, 200);
    QCOMPARE(dripped.body, normal.body);
    QCOMPARE(dripped.contentLength, normal.body.size());
    // One interval per byte at the least, however fast the machine.
    QVERIFY2(dripped.elapsedMs >= (normal.body.size() - 1) * dripping.intervalMs,
             qPrintable(QStringLiteral("%1 ms").arg(dripped.elapsedMs)));
}

void TestFaults::answerEndsWhenTheClientCloses()
{
    // Created before the first request, so the normal answer is entry 1 and the aborted one entry
    // 2. That is why the test waits for two and reads the last.
    QSignalSpy ended(m_server.get(), &StandInServer::answerEnded);
    const qint64 pageSize = get(Endpoint::Page).body.size();
    Behaviour dripping{Fault::Drip};
    dripping.intervalMs = 50;
    m_server->setBehaviour(Endpoint::Page, dripping);
    // The client aborts once the drip has begun.
    FetchOptions untilStarted;
    untilStarted.waitMs = 60000;
    // Ends the wait as soon as the server has the request; the queued connection lets the server
    // finish handling it before the client aborts.
    untilStarted.endWhen = [this](QObject *context, const std::function<void()> &stop) {
        QObject::connect(m_server.get(), &StandInServer::requestReceived, context, stop,
                         Qt::QueuedConnection);
    };
    const Fetched reply = get(Endpoint::Page, untilStarted);
    QVERIFY(!reply.finished);
    QVERIFY(ended.size() == 2 || ended.wait(10000));
    QCOMPARE(ended.last().at(0).value<Endpoint>(), Endpoint::Page);
    QCOMPARE(ended.last().at(3).toBool(), false);
    // Fewer bytes than the whole page show that the drip stopped with the connection and did not
    // run on to the end.
    QVERIFY(ended.last().at(2).toLongLong() < pageSize);
}

// The delay of 600 ms is tried on a normal answer and on an error status, since it must combine
// with either.
void TestFaults::delayHoldsBackTheAnswer_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("status");
    QTest::newRow("delayed normal answer") << Behaviour{Fault::None, 200, 600} << 200;
    QTest::newRow("delayed error status") << Behaviour{Fault::Status, 500, 600} << 500;
}

void TestFaults::delayHoldsBackTheAnswer()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(int, status);
    m_server->setBehaviour(Endpoint::Config, behaviour);
    const Fetched reply = get(Endpoint::Config);
    QVERIFY(reply.finished);
    QCOMPARE(reply.status, status);
    // Only a lower bound is checked, so a slow machine cannot make this fail.
    QVERIFY2(reply.elapsedMs >= behaviour.delayMs,
             qPrintable(QStringLiteral("answered after %1 ms").arg(reply.elapsedMs)));
}

// The fault on the chart must not touch the other two endpoints, and an empty Behaviour restores
// the normal answer without restarting the server.
void TestFaults::faultsApplyPerEndpointAndFromTheNextRequest()
{
    m_server->setBehaviour(Endpoint::Chart, {Fault::Status, 404, 0});
    QCOMPARE(get(Endpoint::Chart).status, 404);
    QCOMPARE(get(Endpoint::Page).status, 200);
    QCOMPARE(get(Endpoint::Config).status, 200);
    m_server->setBehaviour(Endpoint::Chart, {});
    QCOMPARE(get(Endpoint::Chart).status, 200);
}

QTEST_MAIN(TestFaults)
#include "tst_standin_faults.moc"
