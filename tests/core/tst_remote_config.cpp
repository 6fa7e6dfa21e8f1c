#include "core/remoteconfig.h"

#include <QJsonDocument>
#include <QTest>

using namespace nubeska;
using remoteconfig::UpdateCheck;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(remoteconfig::UpdateCheck)

class RemoteConfigTest : public QObject
{
    Q_OBJECT

private slots:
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

    void updateCheck_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("localBuild");
        QTest::addColumn<UpdateCheck>("expected");
        QTest::newRow("greater") << R"({"build":"2"})"
                                 << "1" << UpdateCheck::NewerBuild;
        QTest::newRow("much greater") << R"({"build":"1000"})"
                                      << "999" << UpdateCheck::NewerBuild;
        QTest::newRow("equal") << R"({"build":"5"})"
                               << "5" << UpdateCheck::NotNewer;
        QTest::newRow("smaller") << R"({"build":"4"})"
                                 << "5" << UpdateCheck::NotNewer;
        QTest::newRow("build as a number") << R"({"build":7})"
                                           << "1" << UpdateCheck::Unavailable;
        QTest::newRow("build absent (failed fetch)") << "{}"
                                                     << "1" << UpdateCheck::Unavailable;
        QTest::newRow("build not decimal") << R"({"build":"7a"})"
                                           << "1" << UpdateCheck::Unavailable;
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

    void updateCheckWithoutDocumentSaysNothing()
    {
        QCOMPARE(remoteconfig::checkForUpdate(std::nullopt, QStringLiteral("1")),
                 UpdateCheck::NoDocument);
    }
};

QTEST_GUILESS_MAIN(RemoteConfigTest)
#include "tst_remote_config.moc"
