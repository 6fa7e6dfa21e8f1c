// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/global.h"
#include "core/myhttpoverrides.h"
#include "core/remoteconfig.h"
#include "standinserver.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace nubeska;
using remoteconfig::UpdateCheck;
using standin::Behaviour;
using standin::Fault;

// Test tables store their cells by Qt metatype, so addColumn() and QFETCH need these types to be
// known to it. The macro specialises a Qt template and therefore stands outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(remoteconfig::UpdateCheck)
Q_DECLARE_METATYPE(standin::Behaviour)

class RemoteConfigTest : public QObject
{
    Q_OBJECT

private slots:
    // Anything but a JSON object decodes to an empty one, so later steps need not tell a web page
    // or an empty body from a failed fetch, for which `loadJSONData()` gives "{}".
    void documentDecoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonObject>("expected");
        QTest::newRow("object") << R"({"build":"7"})" << QJsonObject{{"build", "7"}};
        QTest::newRow("failed fetch") << "{}" << QJsonObject{};
        QTest::newRow("html page") << "<html><body>Not here</body></html>" << QJsonObject{};
        QTest::newRow("array") << "[1,2]" << QJsonObject{};
        QTest::newRow("empty body") << "" << QJsonObject{};
    }

    void documentDecoding()
    {
        QFETCH(QString, text);
        QFETCH(QJsonObject, expected);
        QCOMPARE(remoteconfig::parseDocument(text), expected);
    }

    // A new template needs both the exact text "true" and a url that is a string. The JSON value
    // true and the text "True" do not count; every other case gives no template, and the one in
    // use stays.
    void templateReplacement_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("text true with url")
            << R"({"update_url":"true","url":"http://h/x?%row%"})"
            << std::optional<QString>(QStringLiteral("http://h/x?%row%"));
        QTest::newRow("boolean true")
            << R"({"update_url":true,"url":"http://h/x"})" << std::optional<QString>();
        QTest::newRow("text True")
            << R"({"update_url":"True","url":"http://h/x"})" << std::optional<QString>();
        QTest::newRow("url absent") << R"({"update_url":"true"})" << std::optional<QString>();
        QTest::newRow("url not a string")
            << R"({"update_url":"true","url":5})" << std::optional<QString>();
        QTest::newRow("empty document") << "{}" << std::optional<QString>();
    }

    void templateReplacement()
    {
        QFETCH(QString, document);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(remoteconfig::replacementTemplate(remoteconfig::parseDocument(document)),
                 expected);
    }

    // The second argument of `accept()` is the template used so far; it comes back unchanged, with
    // no log line, unless the document asks for a replacement.
    void acceptance_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chartTemplate");
        QTest::addColumn<QStringList>("log");
        const QString replacement = QStringLiteral("http://h/x?%row%&v=2");
        QTest::newRow("replacement")
            << R"({"update_url":"true","url":"http://h/x?%row%&v=2","build":"3"})" << replacement
            << QStringList{"-> New URL: " + replacement};
        QTest::newRow("no replacement asked") << R"({"update_url":"false","url":"http://h/x"})"
                                              << QStringLiteral("built-in") << QStringList{};
        QTest::newRow("failed fetch") << "{}" << QStringLiteral("built-in") << QStringList{};
        QTest::newRow("not a document")
            << "<html>update_url</html>" << QStringLiteral("built-in") << QStringList{};
    }

    void acceptance()
    {
        QFETCH(QString, text);
        QFETCH(QString, chartTemplate);
        QFETCH(QStringList, log);
        const remoteconfig::Acceptance accepted =
            remoteconfig::accept(text, QStringLiteral("built-in"));
        QCOMPARE(accepted.document, remoteconfig::parseDocument(text));
        QCOMPARE(accepted.chartTemplate, chartTemplate);
        // The optional line is turned into a list of none or one, so it can be compared with the
        // same column as the lines logged below.
        QCOMPARE(accepted.logLine ? QStringList{*accepted.logLine} : QStringList{}, log);

        // Into the application state: the document, the template in force, the line logged.
        resetAppState();
        QStringList logged;
        // The observer keeps a reference to the local `logged`, so it must be removed before the
        // slot can return. That is done right after the call and ahead of the checks, which return
        // when they fail.
        setLogObserver([&logged](const QString &line) { logged << testsupport::logMessage(line); });
        mgramUrlTemplate = QStringLiteral("built-in");
        remoteconfig::acceptIntoState(text);
        setLogObserver({});
        // Even a failed fetch leaves a document in the state, an empty one. That is how the update
        // check tells "fetched without success" from "not fetched yet".
        QCOMPARE(configData, std::optional(accepted.document));
        QCOMPARE(mgramUrlTemplate, chartTemplate);
        QCOMPARE(logged, log);
        resetAppState();
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("localBuild");
        QTest::addColumn<UpdateCheck>("expected");
        QTest::newRow("greater") << R"({"build":"2"})"
                                 << "1" << UpdateCheck::NewerBuild;
        // Builds are compared as numbers: as text, "1000" would sort before "999" and the update
        // would be missed.
        QTest::newRow("much greater") << R"({"build":"1000"})"
                                      << "999" << UpdateCheck::NewerBuild;
        QTest::newRow("equal") << R"({"build":"5"})"
                               << "5" << UpdateCheck::NotNewer;
        QTest::newRow("smaller") << R"({"build":"4"})"
                                 << "5" << UpdateCheck::NotNewer;
        // The build has to be a JSON string. A number is not converted, so the 7 here gives no
        // answer although it is greater than 1.
        QTest::newRow("build as a number") << R"({"build":7})"
                                           << "1" << UpdateCheck::Unavailable;
        QTest::newRow("build absent (failed fetch)") << "{}"
                                                     << "1" << UpdateCheck::Unavailable;
        QTest::newRow("build not decimal") << R"({"build":"7a"})"
                                           << "1" << UpdateCheck::Unavailable;
        // Both sides must be integers; if either is not, the result is Unavailable and not
        // NotNewer.
        QTest::newRow("local build not an integer") << R"({"build":"7"})"
                                                    << "Unknown" << UpdateCheck::Unavailable;
    }

    void updateCheck()
    {
        QFETCH(QString, document);
        QFETCH(QString, localBuild);
        QFETCH(UpdateCheck, expected);
        QCOMPARE(remoteconfig::checkForUpdate(remoteconfig::parseDocument(document), localBuild),
                 expected);
    }

    void fetchGivesTheBodyOnlyForAWholeAnswerWith200_data()
    {
        QTest::addColumn<Behaviour>("config");
        QTest::addColumn<bool>("delivered");
        // Builds a Behaviour from its fault and sets just the fields these rows need by name; the
        // rest keep their defaults.
        const auto with = [](Fault fault, qint64 bodySize = 0, int intervalMs = 0) {
            Behaviour behaviour{fault};
            behaviour.bodySize = bodySize;
            behaviour.intervalMs = intervalMs;
            return behaviour;
        };
        constexpr qint64 GiB = qint64(1) << 30;
        QTest::newRow("normal answer") << Behaviour{} << true;
        // A redirect counts as a failure just like an error status: anything but 200 must end in
        // "{}".
        for (const int status : {302, 400, 404, 407, 418, 500})
            QTest::addRow("status %d", status) << Behaviour{Fault::Status, status} << false;
        QTest::newRow("no answer") << with(Fault::Hang) << false;
        QTest::newRow("dripping") << with(Fault::Drip, 0, 50) << false;
        QTest::newRow("cut short") << with(Fault::Truncated) << false;
        // The three streams differ in how the end of the body is marked: by an announced length,
        // by closing the connection or by chunks. With the last two no size is known beforehand,
        // so the client has to count what arrives.
        QTest::newRow("1 GiB with a length") << with(Fault::Stream, GiB) << false;
        QTest::newRow("1 GiB ended by close") << with(Fault::StreamClose, GiB) << false;
        QTest::newRow("1 GiB chunked") << with(Fault::StreamChunked, GiB) << false;
    }

    void fetchGivesTheBodyOnlyForAWholeAnswerWith200()
    {
        QFETCH(Behaviour, config);
        QFETCH(bool, delivered);
        // A small size cap; short time bounds only where the row is about them (the drip stays
        // far inside the silence bound), the application's own for every other answer.
        MyHttpOverrides::Limits limits;
        // The cap is 1 MiB, so a body of 1 GiB is 1024 times too long and must be given up early.
        limits.maxResponseBytes = 1024 * 1024;
        // A server that sends nothing is caught by the bound on silence. A dripping one keeps
        // sending and never trips that, so only the deadline for the whole transfer can end it.
        if (config.fault == Fault::Hang)
            limits.transferTimeoutMs = 500;
        else if (config.fault == Fault::Drip)
            limits.deadlineMs = 1500;
        // Held in a named local so that it outlives the fetch below.
        const testsupport::NetworkLimits bounds(limits);
        const QByteArray document = R"({"build":"7","update_url":"true","url":"http://h/x"})";
        standin::Options options;
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        // The address is therefore asked of the server after listen().
        options.port = 0;
        options.configDocument = document;
        options.config = config;
        standin::StandInServer server(std::move(options));
        QVERIFY2(server.listen(), qPrintable(server.errorString()));

        // The spy must exist before the fetch starts, or an answer that ends early would go
        // unrecorded.
        QSignalSpy ended(&server, &standin::StandInServer::answerEnded);
        const QFuture<QString> text = loadJSONData(server.baseUrl().toString());
        // result() blocks for as long as the future is unfinished, so a fetch that never ends has
        // to fail here first.
        QVERIFY(testsupport::waitForFinished(text));
        // A failed fetch still finishes with a value, the text "{}"; the caller gets no exception
        // and no partial body.
        QCOMPARE(text.result(), delivered ? QString::fromUtf8(document) : QStringLiteral("{}"));
        // A body given up on is not read on: the client closes its connection. (Were the server
        // gone first, the client's network thread could wait on that connection for ever.)
        if (config.fault == Fault::Drip || config.fault == Fault::Stream ||
            config.fault == Fault::StreamClose || config.fault == Fault::StreamChunked) {
            // wait() looks only for a further signal, so one that has already arrived must be
            // checked for first. It allows up to 10 seconds, because the connection may close
            // after the result is out.
            QVERIFY(!ended.isEmpty() || ended.wait(10000));
            QCOMPARE(ended.first().at(3).toBool(), false);
        }
    }

    // What the last fetch left queued (the deletion of a client retired after a failure) runs
    // while the application is whole: a client deleted in the application's teardown instead
    // can leave objects of its network thread behind, which LeakSanitizer reports.
    void cleanupTestCase() { QCoreApplication::sendPostedEvents(); }

    // No document at all is a case of its own: it gives NoDocument, while an empty document, as
    // left by a failed fetch, gives Unavailable.
    void updateCheckWithoutDocumentSaysNothing()
    {
        QCOMPARE(remoteconfig::checkForUpdate(std::nullopt, QStringLiteral("1")),
                 UpdateCheck::NoDocument);
    }
};

// A QCoreApplication is enough, since fetching needs an event loop but no display.
QTEST_GUILESS_MAIN(RemoteConfigTest)
#include "tst_remote_config.moc"
