// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/global.h"
#include "core/preferencemapping.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

// Lets addColumn() and QFETCH carry the type through the tables of test data. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(StoredPreferences)
Q_DECLARE_METATYPE(PreferenceValues)

namespace {

// The city that is current after a reset, and the fallback when a stored city is dropped. The
// members left out, such as fit, take their own initial values.
const PreferenceValues defaults{
    1, QStringLiteral("Калининград (РФ)"), QStringLiteral("339"), QStringLiteral("241"), false, {}};

/// Two records of the city list's form, as the shipped list holds them.
QList<CityRecord> shippedList()
{
    return {
        CityRecord{1,
                   QStringLiteral("Калининград (РФ)"),
                   QStringLiteral("339"),
                   QStringLiteral("241"),
                   {}},
        CityRecord{
            18, QStringLiteral("Брест (РБ)"), QStringLiteral("407"), QStringLiteral("295"), {}}};
}

} // namespace

// Beside the type, where QCOMPARE finds them.
namespace nubeska {

// Decides what the tests of this file can notice: a new member of PreferenceValues goes unchecked
// until it is added here. The places in use are not compared.
bool operator==(const PreferenceValues &a, const PreferenceValues &b)
{
    return a.id == b.id && a.city == b.city && a.row == b.row && a.col == b.col && a.adv == b.adv &&
           a.favorites == b.favorites && a.fit == b.fit;
}

// Gives QCOMPARE a readable text for both sides when they differ. QTest::toString() allocates the
// array and QCOMPARE frees it.
char *toString(const PreferenceValues &v)
{
    return QTest::toString(QStringLiteral("%1, %2, %3, %4, %5, %6, fit %7")
                               .arg(v.id)
                               .arg(v.city, v.row, v.col)
                               .arg(v.adv)
                               .arg(PreferencesStore::formatList(v.favorites))
                               .arg(v.fit));
}

} // namespace nubeska

// Tests how stored preferences become the application's state and back. preferencesAfterRead() is
// tried by itself on values, then through the global state, then from a real file, with the log
// lines compared as well. State and log are set up anew around each data row, so the rows do not
// depend on their order.
class PreferenceMappingTest : public QObject
{
    Q_OBJECT

private:
    // The log lines of the running test, in order, as testsupport::logMessage() returns them.
    QStringList m_log;

private slots:
    // Runs before each test and each data row. The observer is set last, so lines logged by the
    // reset do not get into m_log.
    void init()
    {
        resetAppState();
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << testsupport::logMessage(line); });
    }

    void cleanup()
    {
        // The observer captures this, so it is taken away before the object can end. It goes
        // before the reset, whose lines no test expects.
        setLogObserver({});
        resetAppState();
    }

    // Each row holds the state before, what the store gave and the state expected after. A member
    // of StoredPreferences without a value means an absent key, which differs from a stored empty
    // text, 0 or false.
    void storedValuesOverTheCurrentOnes_data()
    {
        QTest::addColumn<PreferenceValues>("current");
        QTest::addColumn<StoredPreferences>("stored");
        QTest::addColumn<PreferenceValues>("expected");

        const PreferenceValues brest{18,
                                     QStringLiteral("Брест (РБ)"),
                                     QStringLiteral("407"),
                                     QStringLiteral("295"),
                                     true,
                                     {3, 17}};
        StoredPreferences all;
        all.id = 18;
        all.city = QStringLiteral("Брест (РБ)");
        all.row = QStringLiteral("407");
        all.col = QStringLiteral("295");
        all.adv = true;
        all.favorites = {3, 17};
        QTest::newRow("everything stored") << defaults << all << brest;
        QTest::newRow("nothing stored") << defaults << StoredPreferences{} << defaults;

        // Only the name and adv are stored. The stored false must replace true, while id 18, row
        // 407 and column 295 stay from the current state.
        StoredPreferences cityOnly;
        cityOnly.city = QStringLiteral("Брест (РБ)");
        cityOnly.adv = false;
        PreferenceValues cityOnlyResult = brest;
        cityOnlyResult.city = QStringLiteral("Брест (РБ)");
        cityOnlyResult.adv = false;
        cityOnlyResult.favorites = {};
        // Absent keys keep what is there; the favourites are always the stored ones.
        QTest::newRow("some keys over a changed state") << brest << cityOnly << cityOnlyResult;

        StoredPreferences zeroId;
        // The optional holds 0 here and is not empty, so the 0 has to replace the default 1.
        zeroId.id = 0;
        PreferenceValues zeroIdResult = defaults;
        zeroIdResult.id = 0;
        QTest::newRow("id 0 is a value (the id is resolved later)")
            << defaults << zeroId << zeroIdResult;

        StoredPreferences emptyTexts;
        // Assigning a null QString still gives the optional a value: an empty text and not an
        // absent key.
        emptyTexts.city = QString();
        emptyTexts.row = QString();
        PreferenceValues emptyTextsResult = defaults;
        emptyTextsResult.city.clear();
        emptyTextsResult.row.clear();
        QTest::newRow("empty texts are values") << defaults << emptyTexts << emptyTextsResult;
    }

    void storedValuesOverTheCurrentOnes()
    {
        QFETCH(PreferenceValues, current);
        QFETCH(StoredPreferences, stored);
        QFETCH(PreferenceValues, expected);
        // No city list is passed, so this checks the plain merge without any lookup by id.
        QCOMPARE(preferencesAfterRead(current, stored), expected);

        // The same through the application state, both ways.
        applyPreferences(current);
        // Shows first that the state returns what it was given; a failure further down then lies
        // in the merge.
        QCOMPARE(preferencesFromState(), current);
        applyPreferences(preferencesAfterRead(preferencesFromState(), stored));
        QCOMPARE(preferencesFromState(), expected);
    }

    // Loads a file with no id and two unreadable values, and checks the state, the flag and the
    // order of the log lines.
    void loadTakesTheStoreIntoTheState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        // "x" is no grid number and "maybe" no truth value. Name, row and favourites can be read.
        testsupport::writeFile(path, "city=Брест (РБ)\nrow=407\ncol=x\nadv=maybe\n"
                                     "favorites=\"[3,17]\"\n");
        const PreferencesStore store(path);
        // The reset in init() has cleared the flag, so the check after loading shows that loading
        // sets it.
        QVERIFY(!prefsLoaded);
        loadPreferencesIntoState(store);
        QVERIFY(prefsLoaded);
        // The column is no grid number: the stored city goes whole, and with no id the default
        // city stays whole.
        QCOMPARE(preferencesFromState(), (PreferenceValues{1,
                                                           QStringLiteral("Калининград (РФ)"),
                                                           QStringLiteral("339"),
                                                           QStringLiteral("241"),
                                                           false,
                                                           {3, 17}}));
        // The refused keys are reported first, then the dropped city with the one used instead,
        // and last what the store gave. In that last line null stands both for the absent id and
        // for the refused column and adv, and Брест still appears although it was not taken.
        QCOMPARE(m_log, (QStringList{PreferencesStore::invalidValueMessage(QStringLiteral("col")),
                                     PreferencesStore::invalidValueMessage(QStringLiteral("adv")),
                                     "-> WARNING: The stored city is dropped whole (col refused); "
                                     "the city is Калининград (РФ), id: 1, row: 339, col: 241",
                                     "-> _loadPreferences(): null, Брест (РБ), 407, null, null, "
                                     "[3, 17]"}));
    }

    // Each row holds the file's text, the values expected and the key named in the warning; an
    // empty key means no warning. A replacement city comes from the list when the stored id is
    // sound and listed, otherwise from the current values.
    void aStoredCityWithARefusedPartIsDroppedWhole_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<PreferenceValues>("expected");
        QTest::addColumn<QString>("refused");
        const QList<CityRecord> cities = shippedList();
        // Turns a list record into the values expected when that city replaces the stored one.
        const auto city = [](const CityRecord &r) {
            return PreferenceValues{r.id, r.name, r.row, r.col, false, {}};
        };
        // Id 18 is Брест in the list, so name, row and column all come from that record. The
        // stored name Минск must not be mixed with them.
        QTest::newRow("an empty row, an id the list names")
            << QByteArray("id=18\ncity=Минск (РБ)\nrow=\ncol=295\n") << city(cities.at(1)) << "row";
        // Here the row is sound and the column alone is refused; the result is the same as for a
        // bad row.
        QTest::newRow("a five-digit column, an id the list names")
            << QByteArray("id=18\ncity=Минск (РБ)\nrow=400\ncol=12345\n") << city(cities.at(1))
            << "col";
        // The id can be read but leads to no record, so the current city stays.
        QTest::newRow("an empty row, an id the list does not name")
            << QByteArray("id=999999\ncity=Минск (РБ)\nrow=\ncol=295\n") << defaults << "row";
        QTest::newRow("an empty row, no id")
            << QByteArray("city=Минск (РБ)\nrow=\ncol=295\n") << defaults << "row";
        // The stored name equals a listed one, yet no city is looked up by its name: without a
        // sound id the current city stays.
        QTest::newRow("a refused id, a sound city")
            << QByteArray("id=x\ncity=Брест (РБ)\nrow=407\ncol=295\n") << defaults << "id";
        QTest::newRow("a name too long to be one, an id the list names")
            << "id=18\ncity=" + QByteArray(5000, 'a') + "\nrow=407\ncol=295\n"
            << city(cities.at(1)) << "city";
        // Id 999999 is not in the list either, but no part was refused, so nothing is replaced.
        // The list is not a filter for sound cities.
        QTest::newRow("every part sound is taken as stored")
            << QByteArray("id=999999\ncity=Минск (РБ)\nrow=400\ncol=290\n")
            << PreferenceValues{999999,
                                QStringLiteral("Минск (РБ)"),
                                QStringLiteral("400"),
                                QStringLiteral("290"),
                                false,
                                {}}
            << "";
    }

    void aStoredCityWithARefusedPartIsDroppedWhole()
    {
        QFETCH(QByteArray, ini);
        QFETCH(PreferenceValues, expected);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        testsupport::writeFile(path, ini);
        const StoredPreferences stored = PreferencesStore(path).read();
        // The list is passed this time, which lets a refused city be replaced by the record of its
        // id.
        const PreferenceValues taken = preferencesAfterRead(defaults, stored, shippedList());
        QCOMPARE(taken, expected);
        const std::optional<QString> warning = storedCityWarning(stored, taken);
        // The warning has to appear exactly when the data name a refused key.
        QCOMPARE(warning.has_value(), !refused.isEmpty());
        if (warning) {
            // For the first row the text ends "(row refused); the city is Брест (РБ), id: 18, row:
            // 407, col: 295". It names the city in use, not the dropped one.
            QCOMPARE(*warning, QStringLiteral("-> WARNING: The stored city is dropped whole (%1 "
                                              "refused); the city is %2, id: %3, row: %4, col: %5")
                                   .arg(refused, expected.city, QString::number(expected.id),
                                        expected.row, expected.col));
        }
    }

    // An entry of the favourites is an id or not by itself, whatever the rest of its list is.
    void aFavoriteIdIsJudgedAloneWhateverItsList_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("kept");
        QTest::newRow("small") << "17" << true;
        // A double cannot hold this number and would round it to 9007199254740992, so the row
        // fails if ids pass through floating point.
        QTest::newRow("2^53 + 1") << "9007199254740993" << true;
        QTest::newRow("negative, below -2^53") << "-9007199254740993" << true;
        QTest::newRow("the largest id") << "9223372036854775807" << true;
        // One more than a qint64 can hold: the entry is dropped, not wrapped round or cut to the
        // largest id.
        QTest::newRow("beyond the largest id") << "9223372036854775808" << false;
        // Kept as 18, since the fraction is zero; 1.5 in the next row has no whole value and is
        // dropped.
        QTest::newRow("a whole number written as a fraction") << "18.0" << true;
        QTest::newRow("a fraction") << "1.5" << false;
        QTest::newRow("a word") << "abc" << false;
    }

    void aFavoriteIdIsJudgedAloneWhateverItsList()
    {
        QFETCH(QString, entry);
        QFETCH(bool, kept);
        // The same entry alone, with a good neighbour, and in two lists that are not valid JSON.
        // The verdict on it must be the same in all four.
        for (const QString &list : {QStringLiteral("[%1]"), QStringLiteral("[%1, 5]"),
                                    QStringLiteral("[%1, 5, x]"), QStringLiteral("[x, %1,]")}) {
            const std::optional<FavoriteList> read =
                PreferencesStore::decodeFavoriteList(list.arg(entry));
            // A list with bad entries still gives a value; the bad ones are merely missing from
            // its ids.
            QVERIFY(read);
            // Looks at the pattern before the entry is put in, so the 5 of an entry such as "1.5"
            // is not taken for the neighbour.
            const QList<qint64> others = list.contains(u'5') ? QList<qint64>{5} : QList<qint64>{};
            // For "[%1, 5]" this means two ids with a good entry and one with a bad one.
            QCOMPARE(read->ids.size(), others.size() + (kept ? 1 : 0));
            // The entry stands before the 5 and x is dropped, so it must be the first id.
            // section() cuts "18.0" to "18" and leaves entries without a point as they are.
            if (kept)
                QCOMPARE(QString::number(read->ids.constFirst()), entry.section(u'.', 0, 0));
        }
    }

    // Saves a state that differs from the defaults in every member set here, then loads it into a
    // reset state.
    void saveWritesTheStateAndLogs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        applyPreferences({18,
                          QStringLiteral("Брест (РБ)"),
                          QStringLiteral("407"),
                          QStringLiteral("295"),
                          true,
                          {3, 17},
                          true});
        {
            // The inner scope ends the writing store before another one reads the same file.
            PreferencesStore store(path);
            savePreferencesFromState(store);
        }
        // The line for saving gives neither the id nor fit; the one for loading below does give
        // the id.
        QCOMPARE(m_log, QStringList{"_savePreferences(): Брест (РБ), 407, 295, true, [3, 17]"});
        // Without the reset the old values would still be in the state, and the check would pass
        // even if nothing were read.
        resetAppState();
        m_log.clear();
        loadPreferencesIntoState(PreferencesStore(path));
        // The last true is fit. The log does not show it, so this comparison alone proves that it
        // was stored.
        QCOMPARE(preferencesFromState(), (PreferenceValues{18,
                                                           QStringLiteral("Брест (РБ)"),
                                                           QStringLiteral("407"),
                                                           QStringLiteral("295"),
                                                           true,
                                                           {3, 17},
                                                           true}));
        QCOMPARE(m_log,
                 QStringList{"-> _loadPreferences(): 18, Брест (РБ), 407, 295, true, [3, 17]"});
    }
};

QTEST_GUILESS_MAIN(PreferenceMappingTest)
#include "tst_preference_mapping.moc"
