// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/gridpoint.h"
#include "core/places.h"
#include "core/placesearch.h"
#include "core/preferencemapping.h"
#include "core/preferencesstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

namespace {

/// The shipped cities' centres and grid points, as tools/places keeps them.
struct ShippedCentre
{
    // Name as the second column holds it. The tests match it by its start, so it may carry more
    // text after the city's own name.
    QString name;
    double latitude = 0;
    double longitude = 0;
    GridPoint point;
    // True just for the exact word "published" in the seventh column; other text counts as not
    // published.
    bool published = false;
};

QList<ShippedCentre> shippedCentres()
{
    QFile file(QStringLiteral(NUBESKA_SHIPPED_CENTRES));
    // A file that cannot be opened gives an empty list, not a failure here. The caller notices by
    // counting the cities it has checked.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<ShippedCentre> centres;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The first line holds the column headings, so reading starts at the second.
    for (const QString &line : lines.mid(1)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Column 6 is read below, so a line needs seven fields. The empty piece after a final line
        // break splits into one field and is skipped here too.
        if (f.size() < 7)
            continue;
        centres.append({f[1],
                        f[2].toDouble(),
                        f[3].toDouble(),
                        {f[4].toInt(), f[5].toInt()},
                        f[6] == u"published"});
    }
    return centres;
}

/// The row texts of the hits of `typed`.
QStringList found(const PlaceTable &table, const QString &typed)
{
    // Collects the table indexes in hit order and has all the texts made in one call. The tests
    // take the front of the result for the text of the best hit.
    QList<qsizetype> places;
    for (const PlaceHit &hit : searchPlaces(table, CitySearchQuery(typed)))
        places.append(hit.place);
    return placeRowTexts(table, places);
}

} // namespace

// Tests the place table, the search in it, typed coordinates, the grid formula and the way places
// in use pass through the preferences. The table is loaded once, before the other slots, and
// shared by them read-only. Qt Test runs a slot ending in _data first and then the slot of the
// same name once for each of its rows. The test that steps through favourites also changes the
// application's global state and resets it before and after.
class PlacesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the tests when it fails, which is why they
    // dereference m_table without a check.
    void initTestCase()
    {
        m_table = loadPlaceTable();
        QVERIFY(m_table);
        // A lower bound and not the exact count, so that a renewed table may gain or lose some
        // places.
        QVERIFY(m_table->places().size() > 30'000);
    }

    // Puts each published city's centre through gridPointOf() and compares the result with the
    // published point. Row and column may each be off by one: 366/230 passes for a published
    // 365/231, 367/231 does not.
    void gridPointIsWithinOneCellOfEveryPublishedPoint()
    {
        int checked = 0;
        for (const ShippedCentre &city : shippedCentres()) {
            // Kaliningrad's published point lies about 10 km south-south-east of its centre,
            // 2.6 cells: not where the formula can land from the centre.
            if (!city.published || city.name.startsWith(u"Калининград"))
                continue;
            const GridPoint point = gridPointOf(city.latitude, city.longitude);
            // On failure the message names the city, then the computed row and column, then the
            // published ones.
            QVERIFY2(std::abs(point.row - city.point.row) <= 1 &&
                         std::abs(point.col - city.point.col) <= 1,
                     qPrintable(QStringLiteral("%1: %2/%3 for %4/%5")
                                    .arg(city.name)
                                    .arg(point.row)
                                    .arg(point.col)
                                    .arg(city.point.row)
                                    .arg(city.point.col)));
            // Being near the published point is not enough at the edge: one cell further could
            // already lie outside the grid.
            QVERIFY(isInsideGrid(point));
            ++checked;
        }
        // Without this count the test would pass with an empty list, for instance when the file of
        // centres is not found. Kaliningrad is skipped above and is not among the 36.
        QCOMPARE(checked, 36);
    }

    // Pairs of neighbours on both sides of an edge: column 418 is in and 419 out at row 300, row
    // 615 is in and 616 out at column 10. Counting starts at 0, so -1 is outside both ways.
    void gridEdges_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("inside");
        QTest::newRow("corner") << 0 << 0 << true;
        QTest::newRow("last confirmed column") << 300 << 418 << true;
        QTest::newRow("just east of it") << 300 << 419 << false;
        QTest::newRow("last row") << 615 << 10 << true;
        QTest::newRow("below the grid") << 616 << 10 << false;
        QTest::newRow("north of it") << -1 << 10 << false;
        QTest::newRow("west of it") << 10 << -1 << false;
    }
    void gridEdges()
    {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(bool, inside);
        QCOMPARE(isInsideGrid({row, col}), inside);
    }

    // Each row gives one way of typing a place and the text expected for the first hit. Several
    // rows lead to the same place, so a failing one points at the way of typing and not at the
    // place.
    void placesAreFoundHoweverTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("first");
        QTest::newRow("Russian name") << "Оструда"
                                      << "Оструда (Польша)";
        QTest::newRow("own name with diacritics") << "Ostróda"
                                                  << "Оструда (Польша)";
        QTest::newRow("own name without") << "ostroda"
                                          << "Оструда (Польша)";
        QTest::newRow("former name") << "Osterode"
                                     << "Оструда (Польша)";
        // The row text stays in Latin letters although the query is Cyrillic: the text shown does
        // not follow the script typed.
        QTest::newRow("Cyrillic for Latin") << "Сигулда"
                                            << "Sigulda (Латвия)";
        QTest::newRow("Latin name") << "sigul"
                                    << "Sigulda (Латвия)";
        QTest::newRow("Cyrillic alternative") << "Пальмникен"
                                              << "Янтарный (РФ)";
        QTest::newRow("romanised Russian") << "yantarn"
                                           << "Янтарный (РФ)";
        // The keys of "янтарный" pressed with the English layout on: z is я, y is н, n is т, f is
        // а, h is р, s is ы, q is й.
        QTest::newRow("wrong layout, Russian") << "zynfhysq"
                                               << "Янтарный (РФ)";
        // The reverse case: the keys of "sigulda" with the Russian layout on, ы for s, ш for i, п
        // for g, г for u, д for l, в for d, ф for a.
        QTest::newRow("wrong layout, Latin") << "ышпгдвф"
                                             << "Sigulda (Латвия)";
        QTest::newRow("soft sign left out") << "Хель"
                                            << "Hel (Польша)";
        // Places outside the grid stay in the search; being found says nothing about having a grid
        // point.
        QTest::newRow("outside the grid") << "Мадрид"
                                          << "Мадрид (Испания)";
    }
    void placesAreFoundHoweverTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        const QStringList rows = found(*m_table, typed);
        // Must come before front(), which may not be called on an empty list. The message shows
        // what was typed.
        QVERIFY2(!rows.isEmpty(), qPrintable(typed));
        QCOMPARE(rows.front(), first);
    }

    // Checks the order of the hits in three stretches: places named exactly so, then the other
    // matches, then those with the text inside a word. In the last two, population may not rise
    // from one hit to the next.
    void wordStartsComeFirstThenPopulation()
    {
        const QList<PlaceHit> hits = searchPlaces(*m_table, CitySearchQuery(QStringLiteral("gor")));
        // The query is short enough to match more places than are returned, so the list must be
        // filled exactly to its limit.
        QCOMPARE(hits.size(), maxPlaceHits);
        // The places named so come first.
        const qsizetype named = m_table->placesNamed(u"gor").size();
        // The named places must also keep the order placesNamed() gives them, whatever their
        // population.
        for (qsizetype i = 0; i < named; ++i)
            QCOMPARE(hits[i].place, m_table->placesNamed(u"gor")[i]);
        bool inside = false;
        for (qsizetype i = named; i < hits.size(); ++i) {
            // Stays true from the first Inside hit on, and the next line then demands Inside of
            // each later hit. An Inside hit followed by a word start would fail.
            inside = inside || hits[i].match == CityMatch::Inside;
            QVERIFY(!inside || hits[i].match == CityMatch::Inside);
            // Neighbours are compared only within one kind of match, since population starts anew
            // with the next kind. The hit at index named is left out, as the one before it belongs
            // to the named places. Equal populations pass.
            if (i > named && hits[i].match == hits[i - 1].match)
                QVERIFY(m_table->places()[std::size_t(hits[i].place)].population <=
                        m_table->places()[std::size_t(hits[i - 1].place)].population);
        }
        // A query of blanks and a hyphen leaves nothing to look for and must give no hits, not the
        // whole table.
        QVERIFY(searchPlaces(*m_table, CitySearchQuery(QStringLiteral(" - "))).isEmpty());
        QVERIFY(searchPlaces(*m_table, CitySearchQuery(QStringLiteral("qqqxzw"))).isEmpty());
    }

    void shippedCitiesAreFoundByTheirPlacesNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shippedId");
        QTest::newRow("Kyiv") << "Kyiv" << 80;
        QTest::newRow("Vienna") << "Vienna" << 74;
        QTest::newRow("St Petersburg") << "St Petersburg" << 10;
        QTest::newRow("СПб") << "СПб" << 10;
        QTest::newRow("Königsberg") << "Königsberg" << 1;
    }
    void shippedCitiesAreFoundByTheirPlacesNames()
    {
        QFETCH(QString, typed);
        QFETCH(int, shippedId);
        const QList<PlaceHit> hits = searchPlaces(*m_table, CitySearchQuery(typed));
        QVERIFY(!hits.isEmpty());
        // The hit's place is an index into places(). The place found there must carry the id of
        // the shipped city, which links the two lists.
        QCOMPARE(m_table->places()[std::size_t(hits.front().place)].shippedCityId, shippedId);
    }

    void rowsOfOneNameShowTheirRegion()
    {
        // Eleven German places of this name.
        const QStringList rows = found(*m_table, QStringLiteral("Neuenkirchen"))
                                     .filter(QStringLiteral("Neuenkirchen ("));
        // More than two rows are required first, because the loop below would pass on an empty
        // list.
        QVERIFY2(rows.size() > 2, qPrintable(rows.join(u'|')));
        // The expected start is 24 characters long. A size over 26 leaves room for at least two
        // letters of a region and the closing bracket.
        for (const QString &row : rows)
            QVERIFY2(row.startsWith(u"Neuenkirchen (Германия, ") && row.size() > 26,
                     qPrintable(row));
        QCOMPARE(found(*m_table, QStringLiteral("Nowa Wieś")).front(),
                 QStringLiteral("Nowa Wieś (Польша)"));
    }

    // An empty expected name means that the text is refused as a point.
    void coordinates_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank") << "54.95 20.22"
                               << "Точка 54,95° с. ш. 20,22° в. д.";
        // The comma is the decimal sign here, so the semicolon has to part the two numbers.
        QTest::newRow("commas") << "54,95; 20,22"
                                << "Точка 54,95° с. ш. 20,22° в. д.";
        QTest::newRow("letters") << "54.95N 20.22E"
                                 << "Точка 54,95° с. ш. 20,22° в. д.";
        QTest::newRow("Russian") << "54,95° с. ш., 20,22° в. д."
                                 << "Точка 54,95° с. ш. 20,22° в. д.";
        // The half of the globe may come from a minus or from a letter. The name shows neither
        // sign: -33.9 becomes 33,9° ю. ш. and 18.4W becomes 18,4° з. д.
        QTest::newRow("west, south") << "-33.9 18.4W"
                                     << "Точка 33,9° ю. ш. 18,4° з. д.";
        QTest::newRow("whole degrees") << "55 21"
                                       << "Точка 55° с. ш. 21° в. д.";
        QTest::newRow("latitude past the pole") << "95 20"
                                                << "";
        QTest::newRow("one number") << "54.95"
                                    << "";
        QTest::newRow("a name") << "Hel 5"
                                << "";
    }
    void coordinates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const std::optional<TypedPoint> point = parseTypedPoint(typed);
        // A refused text turns into a null string, which Qt holds equal to the empty one in the
        // data.
        QCOMPARE(point ? point->name : QString(), name);
    }

    void typedPointIsItsGridPoint()
    {
        const std::optional<TypedPoint> point = parseTypedPoint(QStringLiteral("54.95 20.22"));
        QVERIFY(point);
        QCOMPARE(point->point, gridPointOf(54.95, 20.22));
        QCOMPARE(point->id, pointIdOf(point->point));
        // A point outside the grid is still parsed, as the access through the optional needs, but
        // its id is 0.
        QCOMPARE(parseTypedPoint(QStringLiteral("40.4 -3.7"))->id, 0); // Madrid: outside
    }

    void idsStayApartAndStable()
    {
        const qsizetype at = m_table->indexOfId(placeIdOfGeonameId(625128)); // Mir, Belarus
        QVERIFY(at >= 0);
        QCOMPARE(m_table->places()[std::size_t(at)].geonameId, 625128);
        // A small number such as a shipped city's id is not looked up as a place: -1 means not
        // found, and neither range of ids claims it.
        QCOMPARE(m_table->indexOfId(81), -1);
        QVERIFY(!isPlaceId(81) && !isPointId(81));
        // The two ends tried for place ids, 1 and 99'999'999, must not reach into the range of
        // point ids.
        QVERIFY(isPlaceId(placeIdOfGeonameId(1)) && !isPointId(placeIdOfGeonameId(99'999'999)));
        // Four digits each for row and column is the widest point tried. Its id must still fit 32
        // signed bits, that is, stay at or below 2147483647.
        const qint64 farthest = pointIdOf({9999, 9999});
        QVERIFY(isPointId(farthest) && !isPlaceId(farthest));
        QVERIFY(farthest <= std::numeric_limits<qint32>::max());
        // A place tied to a shipped city counts as inside even when its own point lies off the
        // grid.
        for (const Place &place : m_table->places())
            QVERIFY(place.inside == (isInsideGrid(place.point) || place.shippedCityId > 0));
    }

    // A refused table is an empty result, not a partly filled one. The cases are no data at all, a
    // header with nothing after it, and a body that breaks the format.
    void damagedTableIsRefused()
    {
        QVERIFY(!PlaceTable::decode(QByteArray()));
        QVERIFY(!PlaceTable::decode(qCompress(QByteArrayLiteral("nubeska-places\t1\t5\n"))));
        QVERIFY(!PlaceTable::decode(
            qCompress(QByteArrayLiteral("nubeska-places\t1\t1\nРФ\n\n1\n2\n3\n500\n7\n0\n\nX\n"))));
        // The smallest table accepted here. The entry "0:4" ties place 0 to shipped city 4, which
        // the check below reads back.
        const auto one = PlaceTable::decode(qCompress(
            QByteArrayLiteral("nubeska-places\t1\t1\nРФ\n\n1\n2\n3\n500\n0\n0\n0:4\nX\tiks\n")));
        QVERIFY(one);
        QCOMPARE(one->places().front().shippedCityId, 4);
    }

    // Writes a place and a typed point with the preferences, reads them back, then writes again
    // without them, and last decodes a list with bad entries.
    void placesInUseSurviveThePreferenceFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        PreferencesStore store(path);
        const CityRecord ostroda{placeIdOfGeonameId(3089779),
                                 QStringLiteral("Оструда (Польша)"),
                                 QStringLiteral("365"),
                                 QStringLiteral("231"),
                                 {}};
        const CityRecord point{pointIdOf({337, 240}),
                               QStringLiteral("Точка 54,7° с. ш. 20,5° в. д."),
                               QStringLiteral("337"),
                               QStringLiteral("240"),
                               {}};
        // The values go by position: id, name, row, column, adv, favourites, fit and last the
        // places in use. Favourites mix a shipped city's id with a point's id.
        store.write({ostroda.id,
                     ostroda.name,
                     ostroda.row,
                     ostroda.col,
                     false,
                     {3, point.id},
                     false,
                     {ostroda, point}});
        const StoredPreferences stored = store.read();
        QCOMPARE(stored.id, std::optional<qint64>(ostroda.id));
        QCOMPARE(stored.favorites, (QList<qint64>{3, point.id}));
        QCOMPARE(stored.places.size(), 2);
        QCOMPARE(stored.places[0].name, ostroda.name);
        QCOMPARE(stored.places[1].id, point.id);
        QCOMPARE(stored.places[1].row, point.row);
        QVERIFY(stored.invalidKeys.isEmpty());

        // Without places in use the key goes; the other keys are as before.
        store.write({3,
                     QStringLiteral("Черняховск (РФ)"),
                     QStringLiteral("338"),
                     QStringLiteral("261"),
                     false,
                     {3}});
        // The file is read as plain bytes because read() gives an empty list both for a missing
        // key and for an empty one.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains("places"));
        QVERIFY(store.read().places.isEmpty());

        // Entries that are no place are left out.
        const QList<CityRecord> kept = PreferencesStore::decodePlaces(
            QStringLiteral(R"([{"id":5,"name":"A","row":"1","col":"2"},)"
                           R"({"id":1003089779,"name":"","row":"1","col":"2"},)"
                           R"({"id":1003089779,"name":"B","row":"x","col":"2"},)"
                           R"({"id":1003089779,"name":"C","row":"1","col":"2"}, 7, "z"])"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].name, QStringLiteral("C"));
        // Text that is no JSON gives an empty list.
        QVERIFY(PreferencesStore::decodePlaces(QStringLiteral("{nonsense")).isEmpty());
    }

    // Name and grid point of a favourite place have to come from the record kept with the
    // preferences, since the table is not loaded for this.
    void favouritePlacesAreSteppedToWithoutTheTable()
    {
        resetAppState();
        QFile cities(citiesAssetPath);
        QVERIFY(cities.open(QIODevice::ReadOnly));
        // The shipped list has to be in place before stepping, as favourite 3 has no record among
        // the places.
        citiesData = decodeCitiesDocument(cities.readAll()).document;
        const CityRecord ostroda{placeIdOfGeonameId(3089779),
                                 QStringLiteral("Оструда (Польша)"),
                                 QStringLiteral("365"),
                                 QStringLiteral("231"),
                                 {}};
        // As the preferences bring them at start.
        applyPreferences({3,
                          QStringLiteral("Черняховск (РФ)"),
                          QStringLiteral("338"),
                          QStringLiteral("261"),
                          false,
                          {3, ostroda.id},
                          false,
                          {ostroda}});
        // Counts the calls of the save callback; three steps must give three.
        int saves = 0;
        // Черняховск is the last of the two favourites, so Next wraps round to the first.
        stepToFavorite(FavoriteStep::Next, [&] { ++saves; });
        QCOMPARE(cityId, ostroda.id);
        QCOMPARE(cityName, ostroda.name);
        QCOMPARE(cityRow, ostroda.row);
        QCOMPARE(cityCol, ostroda.col);
        // In the name order Оструда comes before Черняховск, so both ways lead back.
        stepToFavorite(FavoriteStep::Next, [&] { ++saves; });
        QCOMPARE(cityId, 3);
        stepToFavorite(FavoriteStep::Previous, [&] { ++saves; });
        QCOMPARE(cityId, ostroda.id);
        QCOMPARE(saves, 3);
        QCOMPARE(preferencesFromState().places, QList<CityRecord>{ostroda});

        // A place no longer in use is not saved.
        toggleFavorite(ostroda.id);
        // With the favourite toggled off, Оструда is still the current city. Another one has to
        // become current before the places are expected to be empty.
        makeCityCurrent(cityList(citiesData).front());
        QVERIFY(preferencesFromState().places.isEmpty());
        // Holds for the whole path above: neither applying, stepping nor toggling may ask for the
        // table. The fixture's own loadPlaceTable() does not count as a request.
        QVERIFY(!placeTableRequested());
        resetAppState();
    }

private:
    // Set once in initTestCase(); const, so no test can change it for the next.
    std::shared_ptr<const PlaceTable> m_table;
};

QTEST_GUILESS_MAIN(PlacesTest)
#include "tst_places.moc"
