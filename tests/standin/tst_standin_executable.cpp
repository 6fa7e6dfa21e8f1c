// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The nubeska-standin program: its flags, its "listening" line and its exit on failure.

#include "fetch.h"
#include "standinserver.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// Runs the built program as a child process and judges it from outside, by its output streams, its
// exit status and real HTTP answers. Tests that need a running server go through start(), which
// turns the first output line into a base URL; they fetch from that address, then terminate the
// process and wait for its end. refusesBadStarts() launches the program directly, because there a
// "listening" line would itself be a failure. Servers are started on port 0, so the system picks a
// free port and the real number has to be read back from the output.
class TestExecutable : public QObject
{
    Q_OBJECT

private slots:
    void servesWhatTheFlagsSay();
    void faultFlags_data();
    void faultFlags();
    void refusesBadStarts_data();
    void refusesBadStarts();

private:
    // Starts the program and returns its base URL from the "listening on" line.
    [[nodiscard]] QUrl start(QProcess &process, const QStringList &arguments);
};

// Returns an empty URL on failure instead of failing the test, since QVERIFY cannot be used in a
// function that returns a value; callers must check base.isValid(). The caller owns the process
// and has to keep it alive for as long as it uses the address.
QUrl TestExecutable::start(QProcess &process, const QStringList &arguments)
{
    // With the streams kept apart, a message on standard error cannot be taken for the first
    // output line, and it can still be quoted in the warning below.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QStringLiteral(STANDIN_EXECUTABLE), arguments);
    if (!process.waitForStarted(10000))
        return {};
    // Output may arrive in pieces, so this waits until a whole line is buffered. It also stops
    // when the program exits, so a refused start leads to a failed match below.
    while (!process.canReadLine() && process.state() == QProcess::Running)
        process.waitForReadyRead(10000);
    const QString line = QString::fromUtf8(process.readLine());
    // Anchored at both ends, so extra text on the line is refused. From an address ending in
    // ":40123", capture 1 takes the whole address and capture 2 takes 40123.
    static const QRegularExpression form(
        QStringLiteral("^nubeska-standin listening on (http://127\\.0\\.0\\.1:(\\d+))\\n$"));
    const QRegularExpressionMatch match = form.match(line);
    if (!match.hasMatch()) {
        qWarning() << "unexpected first line" << line << process.readAllStandardError();
        return {};
    }
    // A 0 here would be the port that was asked for, not the one the system gave; no client could
    // connect to it.
    if (match.captured(2).toInt() == 0)
        return {};
    return QUrl(match.captured(1));
}

void TestExecutable::servesWhatTheFlagsSay()
{
    QProcess process;
    const QString config = QFINDTESTDATA("data/config.json");
    // A fixed run makes the page independent of the clock: 2025010712 must show up as year 2025
    // and hour "12" in the checks below.
    const QUrl base =
        start(process, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                        config, QStringLiteral("--run"), QStringLiteral("2025010712")});
    QVERIFY(base.isValid());

    QNetworkAccessManager manager;
    QUrl page = base;
    page.setPath(QStringLiteral("/um/php/meteorogram_map_um.php"));
    page.setQuery(QStringLiteral("ntype=0u&row=339&col=241&lang=en"));
    const Fetched fetchedPage = fetch(manager, page);
    QCOMPARE(fetchedPage.status, 200);
    QVERIFY(fetchedPage.body.startsWith("<script language='JavaScript'>var UM_YYYY=2025;"));
    QVERIFY(fetchedPage.body.contains("var UM_SST=\"12\";"));

    QUrl configUrl = base;
    configUrl.setPath(QStringLiteral("/info.brannik.nubeska.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The document has to come back byte for byte, so a server that parsed and rewrote the JSON
    // would fail here.
    QCOMPARE(fetch(manager, configUrl).body, file.readAll());

    // The end is awaited here because a QProcess destroyed while its program still runs kills it.
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

// The arguments column also steers faultFlags(): a row containing "630" gets its picture decoded
// and measured, and one containing "--verbose" must be a chart answer of 1 MiB. A new row using
// either word has to fit those checks.
void TestExecutable::faultFlags_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");

    const QString chart = QStringLiteral("/um/metco/mgram_pict.php");
    QTest::newRow("chart status 404")
        << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("status:404")} << chart
        << 404 << QByteArray("text/html; charset=utf-8");
    // The fault belongs to the page alone, so the chart requested here must still arrive as a
    // normal PNG, only with the width asked for.
    QTest::newRow("630-wide chart with html fault on the page only")
        << QStringList{QStringLiteral("--page-fault"), QStringLiteral("html"),
                       QStringLiteral("--chart-width"), QStringLiteral("630")}
        << chart << 200 << QByteArray("image/png");
    QTest::newRow("chunked chart of 1 MiB, answers reported")
        << QStringList{QStringLiteral("--chart-fault"), QStringLiteral("stream-chunked:1M"),
                       QStringLiteral("--verbose")}
        << chart << 200 << QByteArray("image/png");
    QTest::newRow("config bad charset after a delay")
        << QStringList{QStringLiteral("--config-fault"), QStringLiteral("bad-charset"),
                       QStringLiteral("--config-delay"), QStringLiteral("300")}
        << QStringLiteral("/info.brannik.nubeska.json") << 200
        << QByteArray("text/html; charset=x-unknown-charset");
}

void TestExecutable::faultFlags()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);

    QProcess process;
    const QUrl base =
        start(process, QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    QVERIFY(base.isValid());
    QNetworkAccessManager manager;
    QUrl url = base;
    url.setPath(path);
    // Sent for each row whatever its path, so the config row carries a query too.
    url.setQuery(QStringLiteral("fdate=2026121506&row=10&col=20"));
    const Fetched reply = fetch(manager, url);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.contentType, contentType);
    if (arguments.contains(QStringLiteral("630"))) {
        QImage image;
        QVERIFY(image.loadFromData(reply.body));
        QCOMPARE(image.width(), 630);
    }
    if (arguments.contains(QStringLiteral("--verbose"))) {
        QCOMPARE(reply.body.size(), 1024 * 1024);
        // The report travels through a pipe of its own and may arrive after the HTTP reply is
        // complete, so it is polled for. 1M means 1024 * 1024, hence 1048576 in the text.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine(), 10000);
        QCOMPARE(process.readLine(), QByteArray("chart: 200, 1048576 body bytes\n"));
    } else {
        // start() has already consumed the "listening" line, so without --verbose nothing more may
        // be waiting.
        QVERIFY(!process.canReadLine());
    }
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
}

// The message column holds only a part of the expected error text. An empty argument list marks
// the row whose port is filled in later by refusesBadStarts().
void TestExecutable::refusesBadStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown fault")
        << QStringList{QStringLiteral("--page-fault"), QStringLiteral("explode")}
        << QStringLiteral("unknown fault \"explode\"");
    QTest::newRow("port is not a number")
        << QStringList{QStringLiteral("--port"), QStringLiteral("http")}
        << QStringLiteral("--port wants a number");
    QTest::newRow("missing config file")
        << QStringList{QStringLiteral("--config"), QStringLiteral("/nonexistent/config.json")}
        << QStringLiteral("cannot read /nonexistent/config.json");
    QTest::newRow("certificate without key")
        << QStringList{QStringLiteral("--cert"), QFINDTESTDATA("data/localhost-cert.pem")}
        << QStringLiteral("--cert and --key go together");
    // The text stops at the colon because the port number is known only at run time.
    QTest::newRow("port taken") << QStringList() << QStringLiteral("cannot listen on 127.0.0.1:");
}

void TestExecutable::refusesBadStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    // Holds a port so the "port taken" row has one to collide with.
    standin::Options options;
    options.port = 0;
    standin::StandInServer occupant(std::move(options));
    QVERIFY(occupant.listen());
    // The other rows get a free port first, so that they fail for their own reason. "--port http"
    // thus becomes "--port=0 --port http", and the test expects the bad later value to be
    // reported.
    if (arguments.isEmpty())
        arguments = {QStringLiteral("--port"), QString::number(occupant.port())};
    else
        arguments.prepend(QStringLiteral("--port=0"));

    QProcess process;
    process.start(QStringLiteral(STANDIN_EXECUTABLE), arguments);
    QVERIFY(process.waitForStarted(10000));
    // The occupant must keep serving while the program tries; wait in slices.
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 20000);
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
    // A start that fails must not have announced an address to whoever reads the first line.
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

QTEST_MAIN(TestExecutable)
#include "tst_standin_executable.moc"
