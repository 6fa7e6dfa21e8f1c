// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/global.h"
#include "core/preferencemapping.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace nubeska;

Q_DECLARE_METATYPE(StoredPreferences)
Q_DECLARE_METATYPE(PreferenceValues)

namespace {

const PreferenceValues defaults{
    1, QStringLiteral("Калининград (РФ)"), QStringLiteral("339"), QStringLiteral("241"), false, {}};

} // namespace

// Beside the type, where QCOMPARE finds them.
namespace nubeska {

bool operator==(const PreferenceValues &a, const PreferenceValues &b)
{
    return a.id == b.id && a.city == b.city && a.row == b.row && a.col == b.col && a.adv == b.adv &&
           a.favorites == b.favorites;
}

char *toString(const PreferenceValues &v)
{
    return QTest::toString(QStringLiteral("%1, %2, %3, %4, %5, %6")
                               .arg(v.id)
                               .arg(v.city, v.row, v.col)
                               .arg(v.adv)
                               .arg(PreferencesStore::formatList(v.favorites)));
}

} // namespace nubeska

class PreferenceMappingTest : public QObject
{
    Q_OBJECT

private:
    QStringList m_log;

private slots:
    void init()
    {
        resetAppState();
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << testsupport::logMessage(line); });
    }

    void cleanup()
    {
        setLogObserver({});
        resetAppState();
    }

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
        zeroId.id = 0;
        PreferenceValues zeroIdResult = defaults;
        zeroIdResult.id = 0;
        QTest::newRow("id 0 is a value (the id is resolved later)")
            << defaults << zeroId << zeroIdResult;

        StoredPreferences emptyTexts;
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
        QCOMPARE(preferencesAfterRead(current, stored), expected);

        // The same through the application state, both ways.
        applyPreferences(current);
        QCOMPARE(preferencesFromState(), current);
        applyPreferences(preferencesAfterRead(preferencesFromState(), stored));
        QCOMPARE(preferencesFromState(), expected);
    }

    void loadTakesTheStoreIntoTheState()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        testsupport::writeFile(path, "city=Брест (РБ)\nrow=407\ncol=x\nadv=maybe\n"
                                     "favorites=\"[3,17]\"\n");
        const PreferencesStore store(path);
        QVERIFY(!prefsLoaded);
        loadPreferencesIntoState(store);
        QVERIFY(prefsLoaded);
        QCOMPARE(preferencesFromState(), (PreferenceValues{1,
                                                           QStringLiteral("Брест (РБ)"),
                                                           QStringLiteral("407"),
                                                           QStringLiteral("241"), // no grid number
                                                           false,
                                                           {3, 17}}));
        QCOMPARE(m_log, (QStringList{PreferencesStore::invalidValueMessage(QStringLiteral("col")),
                                     PreferencesStore::invalidValueMessage(QStringLiteral("adv")),
                                     "-> _loadPreferences(): null, Брест (РБ), 407, null, null, "
                                     "[3, 17]"}));
    }

    void saveWritesTheStateAndLogs()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.conf"));
        applyPreferences({18,
                          QStringLiteral("Брест (РБ)"),
                          QStringLiteral("407"),
                          QStringLiteral("295"),
                          true,
                          {3, 17}});
        {
            PreferencesStore store(path);
            savePreferencesFromState(store);
        }
        QCOMPARE(m_log, QStringList{"_savePreferences(): Брест (РБ), 407, 295, true, [3, 17]"});
        resetAppState();
        m_log.clear();
        loadPreferencesIntoState(PreferencesStore(path));
        QCOMPARE(preferencesFromState(), (PreferenceValues{18,
                                                           QStringLiteral("Брест (РБ)"),
                                                           QStringLiteral("407"),
                                                           QStringLiteral("295"),
                                                           true,
                                                           {3, 17}}));
        QCOMPARE(m_log,
                 QStringList{"-> _loadPreferences(): 18, Брест (РБ), 407, 295, true, [3, 17]"});
    }
};

QTEST_GUILESS_MAIN(PreferenceMappingTest)
#include "tst_preference_mapping.moc"
