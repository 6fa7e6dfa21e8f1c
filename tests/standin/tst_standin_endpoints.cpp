// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stand-in's three endpoints as a real HTTP client sees them.

#include "chartrenderer.h"
#include "fetch.h"
#include "standinserver.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QStringDecoder>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace standin;

namespace {

QImage decodePng(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer); // no format hint: decode by content, as the application does
    return reader.read();
}

// Averages HSL lightness, 0 for black to 1 for white, over the pixels of area. The area must be
// non-empty and lie inside the image: the sum is divided by its pixel count, and pixel() is valid
// only within the bounds.
double meanLightness(const QImage &image, const QRect &area)
{
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    }
    return sum / (area.width() * area.height());
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row of the
// data-driven ones.
class TestEndpoints : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageBeginsWithTheRunScript();
    void pageDecodesWithItsCharset();
    void pageFollowsAFixedRun();
    void chartIsAPngOfTheAskedSize_data();
    void chartIsAPngOfTheAskedSize();
    void chartHasADarkBannerAboveWhitePanels();
    void chartDependsOnGridPointAndRunOnly();
    void configServesTheDocument();
    void unknownPathIs404();
    void requestsAreRecordedInOrder();
    void servesHttpsWithAGivenCertificate();
    void listenFails_data();
    void listenFails();

private:
    // Builds on the running server's baseUrl(), so the server must be listening before this is
    // called. The query items keep the order in which they are given.
    [[nodiscard]] QUrl url(const QString &path,
                           const QList<std::pair<QString, QString>> &query = {}) const;

    // Declared before the manager, so that the manager is destroyed first, the same order as in
    // cleanup().
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

QUrl TestEndpoints::url(const QString &path, const QList<std::pair<QString, QString>> &query) const
{
    QUrl result = m_server->baseUrl();
    result.setPath(path);
    QUrlQuery q;
    q.setQueryItems(query);
    result.setQuery(q);
    return result;
}

void TestEndpoints::init()
{
    Options options;
    // Port 0 lets the system choose a free port, so tests do not collide with other programs;
    // port() gives the real number after listen().
    options.port = 0;
    // A frozen clock makes the current run predictable: at 11:30 UTC on 15 December 2026 the tests
    // expect the 06 run, 2026121506.
    options.clock = [] {
        return QDateTime(QDate(2026, 12, 15), QTime(11, 30), Qt::UTC);
    };
    m_server = std::make_unique<StandInServer>(std::move(options));
    QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->port() != 0);
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestEndpoints::cleanup()
{
    m_manager.reset();
    m_server.reset();
}

void TestEndpoints::pageBeginsWithTheRunScript()
{
    const Fetched page = fetch(*m_manager, url(QStringLiteral("/um/php/meteorogram_map_um.php"),
                                               {{QStringLiteral("ntype"), QStringLiteral("0u")},
                                                {QStringLiteral("row"), QStringLiteral("339")},
                                                {QStringLiteral("col"), QStringLiteral("241")},
                                                {QStringLiteral("lang"), QStringLiteral("en")}}));
    QCOMPARE(page.error, QNetworkReply::NoError);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, QByteArray("text/html; charset=ISO-8859-2"));
    // The run appears twice, as numbers and as zero-padded strings: UM_ST is 6 while UM_SST is
    // "06". The body must start with these exact bytes, so even leading white space would fail the
    // test.
    const QByteArray script("<script language='JavaScript'>var UM_YYYY=2026;var UM_MM=12;"
                            "var UM_DD=15;var UM_ST=6;var UM_SYYYY=\"2026\";var UM_SMM=\"12\";"
                            "var UM_SDD=\"15\";var UM_SST=\"06\";</script>");
    QVERIFY2(page.body.startsWith(script), page.body.left(300).constData());
}

void TestEndpoints::pageDecodesWithItsCharset()
{
    const Fetched page = fetch(*m_manager, url(QStringLiteral("/um/php/meteorogram_map_um.php"),
                                               {{QStringLiteral("row"), QStringLiteral("339")},
                                                {QStringLiteral("col"), QStringLiteral("241")}}));
    QCOMPARE(page.status, 200);
    // Takes what follows "charset=", which is 8 characters long. In "text/html;
    // charset=ISO-8859-2" the match is at 11, so the name starts at 19.
    const QByteArray charset = page.contentType.mid(page.contentType.indexOf("charset=") + 8);
    QStringDecoder decoder(charset.constData());
    // A decoder is invalid when Qt has no codec for the name; checking first keeps that apart from
    // a wrong page text.
    QVERIFY2(decoder.isValid(), charset.constData());
    const QString text = decoder.decode(page.body);
    // hasError() reports bytes the codec could not map, so it means something only after decode()
    // has run.
    QVERIFY(!decoder.hasError());
    QVERIFY(text.contains(QStringLiteral("Zażółć gęślą jaźń")));
    QVERIFY(text.contains(QStringLiteral("wiersz 339, kolumna 241")));
    // As Latin-1, the same bytes give other letters: the charset matters.
    QVERIFY(!QString::fromLatin1(page.body).contains(QStringLiteral("Zażółć")));
}

void TestEndpoints::pageFollowsAFixedRun()
{
    m_server->setFixedRun(QStringLiteral("2025010712"));
    QCOMPARE(m_server->currentRun(), QStringLiteral("2025010712"));
    const Fetched page = fetch(*m_manager, url(QStringLiteral("/um/php/meteorogram_map_um.php")));
    QVERIFY(page.body.contains("var UM_SYYYY=\"2025\";var UM_SMM=\"01\";var UM_SDD=\"07\";"
                               "var UM_SST=\"12\";"));
    // Clearing the fixed run hands the choice back to the clock from init(), as the next check
    // shows.
    m_server->setFixedRun(QString());
    QCOMPARE(m_server->currentRun(), QStringLiteral("2026121506"));
}

void TestEndpoints::chartIsAPngOfTheAskedSize_data()
{
    QTest::addColumn<QSize>("size");
    // An invalid QSize marks the row that leaves the server's own default size in place.
    QTest::newRow("default 540 x 660") << QSize();
    QTest::newRow("630 wide") << QSize(630, 660);
    QTest::newRow("540 x 900") << QSize(540, 900);
}

void TestEndpoints::chartIsAPngOfTheAskedSize()
{
    QFETCH(QSize, size);
    // For the default row, size is filled in afterwards with the expected 540 x 660, so that one
    // comparison at the end serves all rows.
    if (size.isValid())
        m_server->setChartSize(size);
    else
        size = QSize(540, 660);
    const Fetched chart =
        fetch(*m_manager, url(QStringLiteral("/um/metco/mgram_pict.php"),
                              {{QStringLiteral("fdate"), QStringLiteral("2026121506")},
                               {QStringLiteral("row"), QStringLiteral("339")},
                               {QStringLiteral("col"), QStringLiteral("241")},
                               {QStringLiteral("dummy"), QStringLiteral("1")}}));
    QCOMPARE(chart.status, 200);
    QCOMPARE(chart.contentType, QByteArray("image/png"));
    // Checks the signature in the raw bytes, since decodePng() goes by content and would accept
    // other image formats too. The escape ends after 89 because P is not a hex digit.
    QVERIFY(chart.body.startsWith("\x89PNG"));
    QCOMPARE(decodePng(chart.body).size(), size);
}

void TestEndpoints::chartHasADarkBannerAboveWhitePanels()
{
    const QImage chart = renderChart(339, 241, QStringLiteral("2026121506"), 540, 660);
    // The banner's 120 rows are dark; a cropped chart must start with the light panels.
    QVERIFY(meanLightness(chart, QRect(0, 0, 540, 120)) < 0.45);
    // Starting at row 120 with a height of 540, this covers the rest of the 660 rows.
    QVERIFY(meanLightness(chart, QRect(0, 120, 540, 540)) > 0.8);
    // The banner ends exactly at row 120.
    QVERIFY(QColor(chart.pixel(200, 119)).lightnessF() < 0.5);
    QVERIFY(QColor(chart.pixel(200, 120)).lightnessF() > 0.9);
}

void TestEndpoints::chartDependsOnGridPointAndRunOnly()
{
    // Returns just the body, so the comparisons below are byte for byte. ntype and lang stay
    // constant; the four arguments are what the test varies.
    const auto fetchChart = [this](const QString &row, const QString &col, const QString &fdate,
                                   const QString &dummy) {
        return fetch(*m_manager, url(QStringLiteral("/um/metco/mgram_pict.php"),
                                     {{QStringLiteral("ntype"), QStringLiteral("0u")},
                                      {QStringLiteral("fdate"), fdate},
                                      {QStringLiteral("row"), row},
                                      {QStringLiteral("col"), col},
                                      {QStringLiteral("lang"), QStringLiteral("en")},
                                      {QStringLiteral("dummy"), dummy}}))
            .body;
    };
    const QByteArray first = fetchChart(QStringLiteral("339"), QStringLiteral("241"),
                                        QStringLiteral("2026121506"), QStringLiteral("100"));
    QVERIFY(!first.isEmpty());
    // Only dummy differs from the first request, 200 instead of 100, and the bytes must not
    // change.
    QCOMPARE(fetchChart(QStringLiteral("339"), QStringLiteral("241"), QStringLiteral("2026121506"),
                        QStringLiteral("200")),
             first);
    QVERIFY(fetchChart(QStringLiteral("340"), QStringLiteral("241"), QStringLiteral("2026121506"),
                       QStringLiteral("100")) != first);
    // Same grid point, but the 12 run instead of the 06 run.
    QVERIFY(fetchChart(QStringLiteral("339"), QStringLiteral("241"), QStringLiteral("2026121512"),
                       QStringLiteral("100")) != first);

    // Rendering again from scratch, past the server's cache, gives the same picture.
    QCOMPARE(renderChart(339, 241, QStringLiteral("2026121506"), 540, 660), decodePng(first));
    // Different cities differ in the panels, not only in the banner text.
    const QImage a = renderChart(339, 241, QStringLiteral("2026121506"), 540, 660);
    // Another grid point with the same run and size, so a difference can come only from the row
    // and column.
    const QImage b = renderChart(200, 400, QStringLiteral("2026121506"), 540, 660);
    // Copying from row 120 cuts the banner off before the comparison.
    QVERIFY(a.copy(0, 120, 540, 540) != b.copy(0, 120, 540, 540));
}

void TestEndpoints::configServesTheDocument()
{
    const QUrl configUrl = url(QStringLiteral("/info.brannik.nubeska.json"));
    // No document has been set yet, and the server is expected to answer with an empty JSON object
    // rather than an error.
    const Fetched empty = fetch(*m_manager, configUrl);
    QCOMPARE(empty.status, 200);
    QCOMPARE(empty.contentType, QByteArray("application/json"));
    QCOMPARE(empty.body, QByteArray("{}"));

    const QByteArray document(R"({"update_url": "true", "build": "9"})");
    m_server->setConfigDocument(document);
    const Fetched served = fetch(*m_manager, configUrl);
    QCOMPARE(served.status, 200);
    // The document must come back unchanged, byte for byte; parsing and writing it again could
    // alter the spacing.
    QCOMPARE(served.body, document);
}

void TestEndpoints::unknownPathIs404()
{
    // The second path shares its directory with the page and the third resembles the config name,
    // so matching on a part of the path would show up here.
    for (const QString &path : {QStringLiteral("/"), QStringLiteral("/um/php/other.php"),
                                QStringLiteral("/info.other.json")}) {
        const Fetched missing = fetch(*m_manager, url(path));
        QCOMPARE(missing.status, 404);
        // Qt reports a 404 status as this error, so both fields are set for the same answer.
        QCOMPARE(missing.error, QNetworkReply::ContentNotFoundError);
    }
    // A rejected request must not be recorded as a page request either.
    QVERIFY(m_server->requests(Endpoint::Page).isEmpty());
}

void TestEndpoints::requestsAreRecordedInOrder()
{
    // The spy has to exist before the first request, as it records only signals emitted after its
    // creation.
    QSignalSpy received(m_server.get(), &StandInServer::requestReceived);
    const QUrl first = url(QStringLiteral("/um/php/meteorogram_map_um.php"),
                           {{QStringLiteral("row"), QStringLiteral("1")}});
    const QUrl second = url(QStringLiteral("/um/php/meteorogram_map_um.php"),
                            {{QStringLiteral("row"), QStringLiteral("2")}});
    const QUrl config = url(QStringLiteral("/info.brannik.nubeska.json"));
    // The config request goes between the two page requests, so the per-endpoint lists and the
    // overall signal order are checked separately. fetch() waits for each answer, which keeps the
    // order fixed.
    for (const QUrl &u : {first, config, second})
        QCOMPARE(fetch(*m_manager, u).status, 200);

    const QList<QUrl> pages = m_server->requests(Endpoint::Page);
    QCOMPARE(pages.size(), 2);
    // The row value, 1 or 2, tells the two page requests apart.
    QCOMPARE(pages.at(0).query(), first.query());
    QCOMPARE(pages.at(1).query(), second.query());
    QCOMPARE(pages.at(1).path(), second.path());
    QCOMPARE(m_server->requests(Endpoint::Config).size(), 1);
    QVERIFY(m_server->requests(Endpoint::Chart).isEmpty());
    QCOMPARE(received.size(), 3);
    // at(1) is the second signal, at(0) its first argument, which the spy keeps as a QVariant.
    QCOMPARE(received.at(1).at(0).value<Endpoint>(), Endpoint::Config);
}

void TestEndpoints::servesHttpsWithAGivenCertificate()
{
    Options options;
    options.port = 0;
    options.certFile = QFINDTESTDATA("data/localhost-cert.pem");
    options.keyFile = QFINDTESTDATA("data/localhost-key.pem");
    options.configDocument = R"({"build": "2"})";
    // A separate server, because the one from init() was started without a certificate. The
    // network manager is shared.
    StandInServer server(std::move(options));
    QVERIFY2(server.listen(), qPrintable(server.errorString()));
    QCOMPARE(server.baseUrl().scheme(), QStringLiteral("https"));

    QUrl configUrl = server.baseUrl();
    configUrl.setPath(QStringLiteral("/info.brannik.nubeska.json"));

    // Verification stays on: the client trusts exactly this certificate.
    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    // This replaces the whole CA list instead of adding to it, so the system's certificates cannot
    // make the request succeed.
    trusting.setCaCertificates(QSslCertificate::fromPath(QFINDTESTDATA("data/localhost-cert.pem")));
    FetchOptions withTrust;
    withTrust.ssl = trusting;
    const Fetched trusted = fetch(*m_manager, configUrl, withTrust);
    QCOMPARE(trusted.error, QNetworkReply::NoError);
    QCOMPARE(trusted.body, QByteArray(R"({"build": "2"})"));

    // Without trust the certificate is refused, so the server really speaks TLS with it.
    QNetworkAccessManager stranger;
    // A new manager has no open connections. The first one could reuse the connection it already
    // trusts, and then no handshake would take place.
    const Fetched refused = fetch(stranger, configUrl);
    QCOMPARE(refused.error, QNetworkReply::SslHandshakeFailedError);
}

void TestEndpoints::listenFails_data()
{
    QTest::addColumn<QString>("certFile");
    QTest::addColumn<QString>("keyFile");
    QTest::addColumn<bool>("portTaken");
    QTest::addColumn<QString>("reason");

    // The expected text stops at the colon because the port number is chosen anew on each run.
    QTest::newRow("port in use") << QString() << QString() << true
                                 << QStringLiteral("cannot listen on 127.0.0.1:");
    // The key file is a real one, so the certificate path is what makes this row fail.
    QTest::newRow("missing certificate")
        << QStringLiteral("/nonexistent/cert.pem") << QFINDTESTDATA("data/localhost-key.pem")
        << false << QStringLiteral("cannot read certificate");
    // The certificate is readable here, so listen() gets as far as the key, which is a JSON file.
    QTest::newRow("key file is not a key")
        << QFINDTESTDATA("data/localhost-cert.pem") << QFINDTESTDATA("data/config.json") << false
        << QStringLiteral("no PEM private key");
}

void TestEndpoints::listenFails()
{
    QFETCH(QString, certFile);
    QFETCH(QString, keyFile);
    QFETCH(bool, portTaken);
    QFETCH(QString, reason);

    Options options;
    // The server from init() already holds its port, so asking for the same number forces the
    // conflict. The other rows use a free port and fail on their files.
    options.port = portTaken ? m_server->port() : 0;
    options.certFile = certFile;
    options.keyFile = keyFile;
    StandInServer server(std::move(options));
    QVERIFY(!server.listen());
    QVERIFY2(server.errorString().contains(reason), qPrintable(server.errorString()));
    // After a failed listen() there is no address to offer, so callers get an empty URL rather
    // than one that leads nowhere.
    QVERIFY(server.baseUrl().isEmpty());
}

QTEST_MAIN(TestEndpoints)
#include "tst_standin_endpoints.moc"
