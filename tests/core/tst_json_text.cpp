// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace nubeska;

using KeyLists = std::optional<QList<std::optional<QStringList>>>;
// Table columns and QFETCH need these types as metatypes. In KeyLists the outer optional is empty
// when no array could be read under the key; an inner one is empty when that element is no object.
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(KeyLists)

namespace {

/// The value of "v" in the object `{"v": <json>}`.
QJsonValue valueOf(const QByteArray &json)
{
    // A bare number or text is wrapped in an object because QJsonDocument stands for a document
    // with an object or an array at its root. The wrapper is taken off again by reading "v".
    return QJsonDocument::fromJson("{\"v\": " + json + "}").object().value(QLatin1String("v"));
}

} // namespace

// Covers the two sides of jsontext: wholeNumber, printed and printedObject work on values that Qt
// has parsed, while arrayElementKeys works on the text itself. The slots share no state; those
// with a _data namesake run once per row.
class JsonTextTest : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<qint64>>("expected");
        const std::optional<qint64> none;
        QTest::newRow("integer") << QByteArray("17") << std::optional<qint64>(17);
        QTest::newRow("negative") << QByteArray("-3") << std::optional<qint64>(-3);
        QTest::newRow("zero") << QByteArray("0") << std::optional<qint64>(0);
        // The value counts and not the way it is written: 8.0 and 1e3 are accepted as 8 and 1000,
        // while the text "17" is refused further down although it looks like a number.
        QTest::newRow("whole double") << QByteArray("8.0") << std::optional<qint64>(8);
        QTest::newRow("exponent") << QByteArray("1e3") << std::optional<qint64>(1000);
        QTest::newRow("fraction") << QByteArray("1.5") << none;
        // The reader keeps whole numbers that fit 64 bits as integers, exactly, even beyond 2^53
        // where a double no longer holds every whole number.
        QTest::newRow("2^53 + 1") << QByteArray("9007199254740993")
                                  << std::optional<qint64>(9007199254740993);
        // 1e19 is whole, but the largest qint64 is 9223372036854775807, about 9.2e18, so it has no
        // exact answer and gives none.
        QTest::newRow("whole beyond 64 bits") << QByteArray("1e19") << none;
        QTest::newRow("beyond 64 bits") << QByteArray("1e300") << none;
        QTest::newRow("text") << QByteArray("\"17\"") << none;
        QTest::newRow("boolean") << QByteArray("true") << none;
        QTest::newRow("null") << QByteArray("null") << none;
        QTest::newRow("array") << QByteArray("[1]") << none;
    }

    void wholeNumbers()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(jsontext::wholeNumber(valueOf(json)), expected);
    }

    // Whole numbers that fit 64 bits print without a fraction, so 8.0 becomes 8. Beyond that range
    // the double's form is used: 1e19 is written out with .0 at the end, 1e21 with an exponent.
    // Text has no quotes, nested or not.
    void printedForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text without quotes") << QByteArray("\"Брест (РБ)\"") << "Брест (РБ)";
        QTest::newRow("escapes decoded") << QByteArray(R"("\"q\" \u0451")") << "\"q\" ё";
        QTest::newRow("integer") << QByteArray("339") << "339";
        QTest::newRow("whole number written as a fraction") << QByteArray("8.0") << "8";
        QTest::newRow("whole double beyond 64 bits")
            << QByteArray("1e19") << "10000000000000000000.0";
        QTest::newRow("fraction") << QByteArray("2.5") << "2.5";
        QTest::newRow("large double") << QByteArray("1e21") << "1e+21";
        QTest::newRow("literals") << QByteArray("[true, false, null]") << "[true, false, null]";
        QTest::newRow("empty list") << QByteArray("[]") << "[]";
        // QJsonObject keeps its keys sorted, so a comes before b although the text has them the
        // other way round.
        QTest::newRow("nested map, keys sorted")
            << QByteArray(R"({"b": [1, {"k": "v"}], "a": {}})") << "{a: {}, b: [1, {k: v}]}";
    }

    void printedForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(jsontext::printed(valueOf(json)), expected);
    }

    void objectInTheOrderGiven()
    {
        // The order asked for differs from that of the text and from the sorted one, so it can
        // come from nowhere but the list.
        const QJsonObject object = valueOf(R"({"id": 1, "name": "A", "row": "3"})").toObject();
        QCOMPARE(jsontext::printedObject(object, {"row", "id", "name"}),
                 QStringLiteral("{row: 3, id: 1, name: A}"));
        // Just the keys listed are printed: an empty list gives {} for an object of three members.
        QCOMPARE(jsontext::printedObject(object, {}), QStringLiteral("{}"));
    }

    void keysInDocumentOrder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<KeyLists>("expected");
        using Keys = std::optional<QStringList>;
        QTest::newRow("keys as written")
            << R"({"cities": [{"name": "A", "id": 1}, {"col": "2", "row": "1"}]})"
            << KeyLists{{Keys{{"name", "id"}}, Keys{{"col", "row"}}}};
        // An element that is no object still takes its place in the list, so positions match those
        // of the array: five elements, five entries. The empty object differs from the rest in
        // having a list, with nothing in it.
        QTest::newRow("elements that are no object")
            << R"({"cities": [7, "x", [1], {}, null]})"
            << KeyLists{{Keys{}, Keys{}, Keys{}, Keys{QStringList{}}, Keys{}}};
        QTest::newRow("a repeated key counts once, where it first stands")
            << R"({"cities": [{"a": 1, "b": 2, "a": 3}]})" << KeyLists{{Keys{{"a", "b"}}}};
        QTest::newRow("nesting, escapes and blanks")
            << "{ \"x\" : {\"cities\": [{\"z\": 1}]},\n\t\"cities\" : [ { \"k\\\"ey\" : "
               "{\"inner\": [1, {\"deep\": true}]}, \"\\u0061\": \"}]\" } ] }"
            << KeyLists{{Keys{{"k\"ey", "a"}}}};
        QTest::newRow("the last array of the key")
            << R"({"cities": [{"a": 1}], "cities": [{"b": 2}]})" << KeyLists{{Keys{{"b"}}}};
        // An array that is there but empty gives an empty list, unlike the rows below, which give
        // no list at all.
        QTest::newRow("empty array") << R"({"cities": []})" << KeyLists{QList<Keys>{}};
        QTest::newRow("no such key") << R"({"towns": [{"a": 1}]})" << KeyLists{};
        QTest::newRow("key holds no array") << R"({"cities": {"a": 1}})" << KeyLists{};
        QTest::newRow("not an object") << R"([{"cities": []}])" << KeyLists{};
        // The first element is complete, yet the array is never closed. The result is then
        // nothing, not the part read so far.
        QTest::newRow("cut short") << R"({"cities": [{"a": 1})" << KeyLists{};
    }

    void keysInDocumentOrder()
    {
        QFETCH(QString, text);
        QFETCH(KeyLists, expected);
        QCOMPARE(jsontext::arrayElementKeys(text, QStringLiteral("cities")), expected);
    }

    void deepNestingEndsTheScan()
    {
        // The brackets are balanced, so depth is the sole reason for the empty result. The scan
        // has to give up at some level instead of following the text down, where unbounded
        // recursion could exhaust the stack.
        const QString deep = QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'));
        QCOMPARE(jsontext::arrayElementKeys(QStringLiteral("{\"cities\": [{\"a\": ") + deep +
                                                QStringLiteral("}]}"),
                                            QStringLiteral("cities")),
                 KeyLists{});
    }
};

QTEST_GUILESS_MAIN(JsonTextTest)
#include "tst_json_text.moc"
