// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/global.h"
#include "core/linksettings.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

namespace {

// Sorted by name the favourites 3, 17 and 8 of the tests below come as 8, 3, 17.
const QByteArray smallList = R"j({"cities": [
  {"id": 1, "name": "Калининград (РФ)", "row": "339", "col": "241"},
  {"id": 3, "name": "Брест (РБ)", "row": "407", "col": "295"},
  {"id": 17, "name": "Гродно (РБ)", "row": "380", "col": "320"},
  {"id": 8, "name": "Балтийск (РФ)", "row": "339", "col": "230"}
]})j";

// Keeps the document and drops the warnings that come with it; a case that checks warnings calls
// decodeCitiesDocument itself. The result is empty when the text yields no document.
std::optional<CitiesDocument> decoded(const QByteArray &text)
{
    return decodeCitiesDocument(text).document;
}

// Keeps the order and any duplicates of the list, so a comparison with the result checks the order
// of the records as well as which ones were picked.
QList<qint64> ids(const QList<CityRecord> &cities)
{
    QList<qint64> result;
    for (const CityRecord &city : cities)
        result << city.id;
    return result;
}

} // namespace

// Checks the city list from decoding its text to stepping through favourites and finding a stored
// city by its grid point. Most cases pass text through the decoder and compare ids, names or log
// lines. The application state (citiesData, favorites, cityId, cityRow, cityCol, prefsLoaded) is
// global, so init() resets it before each case and data row. The log is part of the contract here:
// init() puts an observer in place that fills m_log, and the cases compare what it collected, or
// check that it stayed empty.
class CityCatalogueTest : public QObject
{
    Q_OBJECT

private:
    // Log lines as the observer received them, in order, since the last init(). Compare texts
    // through messages(); the raw list serves for checks that nothing was logged.
    QStringList m_log;

    // Passes each line through testsupport::logMessage, so the expected lists hold message texts
    // such as "-> New ID is 3" and not whole log lines.
    [[nodiscard]] QStringList messages() const
    {
        QStringList found;
        for (const QString &line : m_log)
            found << testsupport::logMessage(line);
        return found;
    }

private slots:
    // Qt Test calls this before each data row too, so no row sees the state of the one before. The
    // observer goes in last, after the reset and the clearing, so m_log starts empty for the case.
    void init()
    {
        resetAppState();
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << line; });
    }

    // The observer holds a pointer to this object, so it is taken out again after each case and
    // cannot outlive it.
    void cleanup() { setLogObserver({}); }

    // Each row gives a current id and where one step forward and one step back must lead. The
    // steps go in name order, not in the order of the favourites: from 8 (Балтийск) forward is 3
    // (Брест), and back wraps round to 17 (Гродно).
    void stepping_data()
    {
        QTest::addColumn<QByteArray>("document"); // empty: the list is not loaded
        QTest::addColumn<QList<qint64>>("favourites");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<qint64>("previous");
        using L = QList<qint64>;
        const QByteArray doc = smallList;
        QTest::newRow("first in name order")
            << doc << L{3, 17, 8} << qint64(8) << qint64(3) << qint64(17);
        QTest::newRow("last in name order wraps forward")
            << doc << L{3, 17, 8} << qint64(17) << qint64(8) << qint64(3);
        QTest::newRow("in the middle")
            << doc << L{3, 17, 8} << qint64(3) << qint64(17) << qint64(8);
        QTest::newRow("single favourite is the current city")
            << doc << L{17} << qint64(17) << qint64(17) << qint64(17);
        // Калининград sorts after the three favourites, so forward gives the first of them and
        // back gives the last, the same as wrapping round from its own place in the name order.
        QTest::newRow("current city is no favourite")
            << doc << L{3, 17, 8} << qint64(1) << qint64(8) << qint64(17);
        // The two directions differ here: forward from 99 reaches 3, the one favourite with a
        // record, while back stays on 99.
        QTest::newRow("from a favourite without a record")
            << doc << L{3, 99} << qint64(99) << qint64(3) << qint64(99);
        // Favourite 99 has no record and so no name to sort by; that leaves 3 alone in the ring,
        // and both steps return to it.
        QTest::newRow("from the only favourite with a record")
            << doc << L{3, 99} << qint64(3) << qint64(3) << qint64(3);
        QTest::newRow("no step leads to a favourite without a record")
            << doc << L{3, 99} << qint64(1) << qint64(3) << qint64(3);
        // With nothing to step to, the current id comes back unchanged. The rows below expect the
        // same for no favourites, no document and a document without a list.
        QTest::newRow("no favourite has a record")
            << doc << L{98, 99} << qint64(98) << qint64(98) << qint64(98);
        QTest::newRow("no favourites") << doc << L{} << qint64(3) << qint64(3) << qint64(3);
        QTest::newRow("list not loaded")
            << QByteArray() << L{3, 17, 8} << qint64(8) << qint64(8) << qint64(8);
        QTest::newRow("document without a city list")
            << QByteArray(R"j({"towns": []})j") << L{3, 17, 8} << qint64(8) << qint64(8)
            << qint64(8);
    }

    void stepping()
    {
        QFETCH(QByteArray, document);
        QFETCH(QList<qint64>, favourites);
        QFETCH(qint64, id);
        QFETCH(qint64, next);
        QFETCH(qint64, previous);
        // An empty column stands for a list that was not loaded, which is a different input from a
        // document that has no "cities" key.
        const std::optional<CitiesDocument> doc =
            document.isEmpty() ? std::nullopt : decoded(document);
        QCOMPARE(nextFavoriteCityId(id, favourites, doc), next);
        QCOMPARE(previousFavoriteCityId(id, favourites, doc), previous);

        // The short forms read the same from the application state.
        citiesData = doc;
        // Both globals must be in place before the short forms are called, as those take only the
        // id.
        favorites = favourites;
        QCOMPARE(nextFavoriteCityId(id), next);
        QCOMPARE(previousFavoriteCityId(id), previous);
        // Being a favourite depends on the id alone: 99 counts as one in the rows where it is
        // listed, although it has no record.
        QCOMPARE(isFavorieCity(id), favourites.contains(id));
    }

    // The sign is that of comparing a with b. Names compare by lower-case code units, so ё
    // (U+0451) comes after я (U+044F) and not next to е.
    void nameOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("ё after я") << QStringLiteral("ёлка") << QStringLiteral("яблоко") << 1;
        // This row shows that case is folded before comparing: the capitals alone would give the
        // opposite order, as Ё is U+0401 and Я is U+042F.
        QTest::newRow("Ё after я too") << QStringLiteral("Ёлкино") << QStringLiteral("Ялта") << 1;
        QTest::newRow("prefix first")
            << QStringLiteral("Брест") << QStringLiteral("Брест (РБ)") << -1;
        QTest::newRow("case only: equal")
            << QStringLiteral("БРЕСТ (рб)") << QStringLiteral("брест (РБ)") << 0;
        QTest::newRow("Latin before Cyrillic")
            << QStringLiteral("Zakopane") << QStringLiteral("Августов") << -1;
        // The names part after "Гусев", where a blank (U+0020) meets к (U+043A); the blank is
        // smaller, so the shorter town name comes first.
        QTest::newRow("blank and bracket before letters")
            << QStringLiteral("Гусев (РФ)") << QStringLiteral("Гусевка") << -1;
        // The full lower-case form of U+0130 is two code points, i and a combining dot. The names
        // are equal only if each character maps to a single one, here plain i.
        QTest::newRow("simple mapping of dotted capital I")
            << QStringLiteral("\u0130stanbul") << QStringLiteral("istanbul") << 0;
        QTest::newRow("code units, not collation")
            << QStringLiteral("е") << QStringLiteral("ё") << -1;
        QTest::newRow("empty first") << QString() << QStringLiteral("а") << -1;
    }

    // Compares both ways round, because a sort needs an order that is antisymmetric: swapping the
    // names must flip the sign, and equal names must give 0 twice.
    void nameOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Reduces a result to -1, 0 or 1, so the test does not depend on how large a number
        // compareCityNames returns.
        const auto signOf = [](int v) {
            return (v > 0) - (v < 0);
        };
        QCOMPARE(signOf(compareCityNames(a, b)), sign);
        QCOMPARE(signOf(compareCityNames(b, a)), -sign);
    }

    // The flag chooses the records whose id is in the list (true) or the others (false). Between
    // them the two calls return each record once, both in document order.
    void filterPartitionsTheListInItsOrder()
    {
        const QList<CityRecord> cities = cityList(decoded(smallList));
        // Given as 8, 99, 1 to show two things: the result follows the document and gives 1, 8,
        // and an id without a record is passed over.
        const QList<qint64> wanted{8, 99, 1};
        QCOMPARE(ids(filterCities(cities, wanted, true)), (QList<qint64>{1, 8}));
        QCOMPARE(ids(filterCities(cities, wanted, false)), (QList<qint64>{3, 17}));
        // Excluding nothing gives back the whole list, still in document order and not sorted by
        // name.
        QCOMPARE(ids(filterCities(cities, {}, false)), (QList<qint64>{1, 3, 17, 8}));
        QCOMPARE(ids(sortedByName(cities)), (QList<qint64>{8, 3, 17, 1}));
    }

    // A record's text keeps the keys in the order they were written, which differs between the two
    // records, and includes keys the catalogue has no field for, such as "note" and "extra".
    void recordsPrintInDocumentKeyOrder()
    {
        // Not a raw string: the escapes inside would trip the meta-object compiler.
        const QByteArray text =
            "{\"cities\": [\n"
            "  {\"id\": 1, \"name\": \"Калининград (РФ)\", \"row\": \"339\", \"col\": \"241\"},\n"
            "  {\"name\": \"Брест (РБ)\", \"col\": \"295\", \"id\": 18, \"row\": \"407\",\n"
            "   \"note\": \"\\\"quoted\\\" \\u0451\", \"extra\": [1, 2.5, true, null, {\"k\": "
            "\"v\"}]}\n"
            "]}";
        const QList<CityRecord> cities = cityList(decoded(text));
        QCOMPARE(cities.size(), 2);
        QCOMPARE(cities[0].text,
                 QStringLiteral("{id: 1, name: Калининград (РФ), row: 339, col: 241}"));
        QCOMPARE(cities[1].text,
                 QStringLiteral("{name: Брест (РБ), col: 295, id: 18, row: 407, "
                                "note: \"quoted\" ё, extra: [1, 2.5, true, null, {k: v}]}"));
    }

    // A bad entry costs only itself: 1 and 8 survive the six between them. An id must be a whole
    // number, so "2" and 3.5 fail but 8.0 passes; name, row and col must be strings, so the number
    // 339 as a row fails.
    void recordsThatBreakTheFormAreSkippedWithAWarning()
    {
        const QByteArray text = R"j({"cities": [
            {"id": 1, "name": "Калининград (РФ)", "row": "339", "col": "241"},
            {"id": "2", "name": "Советск (РФ)", "row": "326", "col": "262"},
            {"id": 3.5, "name": "Черняховск (РФ)", "row": "338", "col": "261"},
            {"id": 4, "name": "Балтийск (РФ)", "row": 339, "col": "230"},
            {"id": 5, "name": null, "row": "330", "col": "239"},
            {"id": 6, "row": "330", "col": "234"},
            7,
            {"id": 8.0, "name": "Светлый (РФ)", "row": "336", "col": "235"}
        ]})j";
        const DecodedCities result = decodeCitiesDocument(text);
        QVERIFY(result.document);
        QCOMPARE(ids(cityList(result.document)), (QList<qint64>{1, 8}));
        QCOMPARE(result.warnings.size(), 6);
        // Warnings count entries from zero: the good first record is entry 0, so the first warning
        // names entry 1. The blank after the number keeps "entry 1" from matching "entry 10".
        for (int i = 0; i < 6; ++i)
            QVERIFY2(result.warnings[i].contains(QStringLiteral("entry %1 ").arg(i + 1)),
                     qPrintable(result.warnings[i]));
        QVERIFY(result.warnings[0].startsWith(QStringLiteral("-> WARNING: ")));

        // Accepting the text must log exactly the warnings the decoder returned, in the same
        // order.
        acceptCitiesText(text);
        QCOMPARE(messages(), result.warnings);
        // Favourite 2 was skipped for its text id, so the step from 1 goes past it to 8.
        QCOMPARE(nextFavoriteCityId(1, {2, 8}, citiesData), 8);
    }

    // Two outcomes are told apart: text whose root is no JSON object gives no document at all,
    // while an object without a usable "cities" array gives a document that has no list.
    void documentsWithoutAList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("hasDocument");
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not JSON") << QByteArray("{\"cities\": [") << false;
        QTest::newRow("an array") << QByteArray("[{\"id\": 1}]") << false;
        QTest::newRow("a text") << QByteArray("\"cities\"") << false;
        QTest::newRow("no cities key") << QByteArray("{}") << true;
        QTest::newRow("cities not an array") << QByteArray(R"j({"cities": {"id": 1}})j") << true;
    }

    void documentsWithoutAList()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, hasDocument);
        acceptCitiesText(text);
        QCOMPARE(citiesData.has_value(), hasDocument);
        QVERIFY(!hasCityList(citiesData));
        QVERIFY(cityList(citiesData).isEmpty());
        // Unlike a malformed record, none of these forms leaves a line in the log.
        QVERIFY(m_log.isEmpty());
    }

    // An id of 0 stands for a city not yet known, to be looked up by row and column. The warning
    // is logged whenever the lookup is needed, even if it then finds nothing and the id stays 0.
    void idResolution_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("col");
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<qint64>("resolved");
        QTest::addColumn<QStringList>("lines");
        const QString warning = QStringLiteral("-> WARNING: No ID preferences found...");
        QTest::newRow("one match")
            << qint64(0) << "407"
            << "295" << smallList << qint64(3) << QStringList{warning, "-> New ID is 3"};
        QTest::newRow("no match") << qint64(0) << "1"
                                  << "2" << smallList << qint64(0) << QStringList{warning};
        // Id 5 has no record in the list and the grid point belongs to 3, yet nothing changes: a
        // stored id is not checked against the list.
        QTest::newRow("id known") << qint64(5) << "407"
                                  << "295" << smallList << qint64(5) << QStringList{};
        // Both 8 and 40 lie at 339/230, so each is taken in document order and 40 remains. Record
        // 1 shares only the row and is not a match.
        QTest::newRow("two matches: each logged, the last stays")
            << qint64(0) << "339"
            << "230" << QByteArray(R"j({"cities": [
                   {"id": 8, "name": "Балтийск (РФ)", "row": "339", "col": "230"},
                   {"id": 1, "name": "Калининград (РФ)", "row": "339", "col": "241"},
                   {"id": 40, "name": "Пионерский (РФ)", "row": "339", "col": "230"}]})j")
            << qint64(40) << QStringList{warning, "-> New ID is 8", "-> New ID is 40"};
        // Rows and columns are strings throughout, so "0407" does not find "407".
        QTest::newRow("exact text, not numbers")
            << qint64(0) << "0407"
            << "295" << smallList << qint64(0) << QStringList{warning};
        QTest::newRow("no city list")
            << qint64(0) << "407"
            << "295" << QByteArray("{}") << qint64(0) << QStringList{warning};
    }

    void idResolution()
    {
        QFETCH(qint64, id);
        QFETCH(QString, row);
        QFETCH(QString, col);
        QFETCH(QByteArray, document);
        QFETCH(qint64, resolved);
        QFETCH(QStringList, lines);
        cityId = id;
        cityRow = row;
        cityCol = col;
        citiesData = decoded(document);
        // Called directly, without the wait for preferences and list that
        // resolveCityIdWhenBothRead adds; that has its own test below.
        resolveCityId();
        QCOMPARE(cityId, resolved);
        QCOMPARE(messages(), lines);
    }

    void resolutionWaitsForTheLaterOfListAndPreferences_data()
    {
        QTest::addColumn<bool>("listFirst");
        QTest::newRow("list, then preferences") << true;
        QTest::newRow("preferences, then list") << false;
    }

    // Whichever of the two arrives second must set off the lookup. The empty log after the first
    // shows that nothing ran too early.
    void resolutionWaitsForTheLaterOfListAndPreferences()
    {
        QFETCH(bool, listFirst);
        // The stored id 0 arrives with the preferences; the default id 1 holds until then.
        const auto preferencesRead = [] {
            cityId = 0;
            cityRow = QStringLiteral("407");
            cityCol = QStringLiteral("295");
            // The id, the grid point and the flag are all set before the call, so a lookup made
            // inside it already sees 0, 407 and 295.
            prefsLoaded = true;
            resolveCityIdWhenBothRead();
        };
        if (listFirst) {
            acceptCitiesText(smallList);
            QVERIFY(m_log.isEmpty());
            preferencesRead();
        } else {
            preferencesRead();
            QVERIFY(m_log.isEmpty());
            acceptCitiesText(smallList);
        }
        QCOMPARE(cityId, 3);
        // One warning and one new id: the lookup ran once, not once for each arrival.
        QCOMPARE(messages(),
                 (QStringList{"-> WARNING: No ID preferences found...", "-> New ID is 3"}));
    }

    // The load needs a running event loop. QTRY_VERIFY provides one, and the context object must
    // stay alive until the future has finished.
    void loadsInALaterTurn()
    {
        QObject context;
        QFuture<void> load = loadCitiesData(&context);
        QVERIFY(!citiesData); // not in the turn that starts it
        QTRY_VERIFY(load.isFinished());
        QVERIFY(hasCityList(citiesData));
        const QList<CityRecord> cities = cityList(citiesData);
        // The exact size of the shipped list; adding or removing a city there means changing this
        // number.
        QCOMPARE(cities.size(), 81);
        QVERIFY(m_log.isEmpty()); // every shipped record has the city form
        QCOMPARE(cities.first(), (CityRecord{1, QStringLiteral("Калининград (РФ)"), "339", "241",
                                             QStringLiteral("{id: 1, name: Калининград (РФ), "
                                                            "row: 339, col: 241}")}));
        QCOMPARE(idsAtGridPoint(cities, QStringLiteral("339"), QStringLiteral("241")),
                 QList<qint64>{1});
    }

    // The future finishes even though the file cannot be read, so a caller waiting on it is not
    // left hanging. The path lies in a fresh temporary directory, where no such file can exist.
    void aMissingFileLeavesNoList()
    {
        QTemporaryDir dir;
        QObject context;
        QFuture<void> load = loadCitiesData(&context, dir.filePath(QStringLiteral("none.json")));
        QTRY_VERIFY(load.isFinished());
        QVERIFY(!citiesData);
        QVERIFY(m_log.isEmpty());
    }

    // The menu and about links to the same host differ on purpose here: the menu forms use http
    // without a closing slash, the about forms https with one.
    void linkForms()
    {
        const LinkSettings links =
            LinkSettings::forHosts(QStringLiteral("store.test"), QStringLiteral("web.test"),
                                   QStringLiteral("files.test"), QStringLiteral("help@mail.test"));
        QCOMPARE(links.storePage, "https://store.test/catalog/app/info.brannik.nubeska");
        QCOMPARE(links.webVersionMenu, "http://web.test");
        QCOMPARE(links.downloadPageMenu, "http://files.test/nubeska");
        QCOMPARE(links.webVersionAbout, "https://web.test/");
        QCOMPARE(links.downloadPageAbout, "https://files.test/nubeska/");
        QCOMPARE(links.supportEmail, "help@mail.test");
        // The hosts of the built-in settings are left open; only the scheme of the store link is
        // fixed.
        QVERIFY(LinkSettings::build().storePage.startsWith(QStringLiteral("https://")));
    }
};

// Gives a core application, whose event loop the asynchronous loads need, without any GUI.
QTEST_GUILESS_MAIN(CityCatalogueTest)
#include "tst_city_catalogue.moc"
