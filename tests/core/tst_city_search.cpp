// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/citycatalogue.h"
#include "core/citysearch.h"

#include <QFile>
#include <QTest>

using namespace nubeska;

// Lets CityMatch travel through a QVariant, as test columns do. The macro specialises a Qt
// template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(nubeska::CityMatch)

namespace {

// Turns a result into text for failure messages. The switch has no default, so a compiler that
// checks enum switches can point out a new CityMatch value.
const char *matchName(CityMatch match)
{
    switch (match) {
    case CityMatch::Start:
        return "start";
    case CityMatch::Inside:
        return "inside";
    case CityMatch::None:
        break;
    }
    return "none";
}

// Builds the query and the key afresh for one pair, so the matching rows test them without the
// ordering and layout rules of a search over whole lists.
CityMatch matched(const QString &typed, const QString &name)
{
    return CitySearchQuery(typed).match(CitySearchKey(name));
}

// Key i belongs to name i. The searches return such indices, so this order is what the expected
// numbers below refer to.
QList<CitySearchKey> keysOf(const QStringList &names)
{
    QList<CitySearchKey> keys;
    for (const QString &name : names)
        keys.append(CitySearchKey(name));
    return keys;
}

// An asset that cannot be opened gives an empty list; the caller checks the size first, so that
// its loops do not pass by having nothing to test.
QList<CityRecord> shippedCities()
{
    QFile file(citiesAssetPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return cityList(decodeCitiesDocument(file.readAll()).document);
}

} // namespace

// Checks how typed text finds city names. A query is matched against a key made from a name, and
// the result is Start, Inside or None; the searches turn those results into lists of indices,
// starts before insides. The first table covers single matches: romanised forms, case, hyphens and
// text typed in the wrong keyboard layout. The later cases cover the layout tables, the order of
// results, the choice of layout across several lists and the shipped cities.
class CitySearchTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one name and several typed texts that must all have the same result, so a new
    // spelling is added to the row of its letter.
    void matching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<CityMatch>("expected");

        // Each Cyrillic letter typed as every one of its usual Latin forms.
        const auto start = [](const char *row, const char *name, const QStringList &typed) {
            QTest::newRow(row) << QString::fromUtf8(name) << typed << CityMatch::Start;
        };
        start("а б г д и р", "Бригада", {"brigada", "brihada"});
        start("в", "Варшава", {"varshava", "warszawa"});
        start("г as h", "Гомель", {"gomel", "homel"});
        start("е", "Ейск", {"eysk", "yeysk", "jejsk", "ieisk"});
        // The forms write ё as e, yo, jo, io, ye and as Latin ë, so a diacritic in Latin text
        // counts as well as a plain letter.
        start("ё", "Могилёв (РБ)",
              {"mogilev", "mogilyov", "mogiljov", "mogiliov", "mogilëv", "mogilyev"});
        start("ж", "Жешув", {"zheshuv", "žešuv"});
        start("з", "Загреб", {"zagreb"});
        start("й", "Майкоп", {"maykop", "maikop", "majkop"});
        start("к л м н о п с т", "Стокгольм Клопотно", {"stokgolm klopotno"});
        start("у ф", "Уфа", {"ufa"});
        start("х", "Хельсинки", {"khelsinki", "helsinki", "xelsinki", "chelsinki"});
        start("ц", "Кельце", {"keltse", "kelce", "keltze"});
        start("ч", "Ченстохова", {"chenstokhova", "čenstohova", "czenstochova"});
        start("ш", "Шяуляй", {"shyaulyay", "šiauliai", "shjauljaj", "sziauliai"});
        start("щ", "Щецин", {"shchetsin", "schecin", "ščecin", "szczecin"});
        // The hard sign may be left out or typed as an apostrophe or a double quote; the soft sign
        // below may be left out or typed as an apostrophe.
        start("ъ", "Объячево", {"obyachevo", "ob'yachevo", "ob\"yachevo"});
        start("ы", "Выборг", {"vyborg"});
        start("ь", "Вильнюс", {"vilnyus", "vil'nyus", "vilnius"});
        start("э", "Эльблонг", {"elblong", "el'blong"});
        start("ю", "Любляна", {"lyublyana", "liubliana", "ljubljana"});
        start("я", "Рязань", {"ryazan", "riazan", "rjazan'"});
        // A final ий or ый may shrink to a single y, so "veliky" and "bely" match as well as the
        // longer forms.
        start("ий ый", "Великий Новгород Белый",
              {"veliky novgorod bely", "velikiy novgorod belyj", "velikii novgorod belyi"});
        start("кс", "Александров", {"aleksandrov", "alexandrov"});
        start("whole names", "Санкт-Петербург (РФ)", {"sankt-peterburg", "sankt peterburg"});
        start("ё in a Latin name", "Кишинёв (Молдова)", {"kishinev", "kishinyov", "Kishinev"});
        // A Latin form may be half typed, as happens between two keystrokes: "s" is the beginning
        // of "sh" for ш, and "shy" adds the first half of "ya" for я.
        start("last letter begun", "Шяуляй", {"s", "sh", "shy"});
        start("last letter begun, щ", "Щецин", {"shc", "sc"});

        // Cyrillic typed: case, ё and е either way round, blanks and hyphens.
        start("case", "Минск (РБ)", {"МИНСК", "минск", "мИн"});
        start("ё typed as е", "Могилёв (РБ)", {"могилев", "могилёв"});
        start("е typed as ё", "Берлин", {"бёрлин"});
        start("hyphen as blank or nothing", "Санкт-Петербург",
              {"санкт петербург", "санктпетербург", "санкт-петербург", "санкт  -  петербург"});
        start("blank as hyphen or nothing", "Великий Новгород",
              {"великий-новгород", "великийновгород", " великий новгород "});
        // The beginning of any word counts as a Start, not only that of the name: "вел" opens the
        // second word here.
        start("start of a later word", "Гожув-Велькопольский (Польша)", {"вел", "wielk", "wel"});

        // The wrong layout: Latin keys meaning Russian letters, and the other way round.
        start("US keys for Russian", "Минск (РБ)", {"vbycr", "VBYCR", "Vby"});
        start("US keys with ё on `", "Могилёв", {"vjubk`d", "vjubktd", "Vjubk~d"});
        // The comma and the full stop are letters in the Russian layout, so they cannot be dropped
        // as punctuation: "<j," reads as «боб», the start of the second word.
        start("US keys with б and ю on , and .", "Вильнюс Бобруйск", {"dbkmy.c ,", "<j,"});
        start("US keys with х ж э on [ ; '", "Хжэ", {"[;'", "{:\""});
        start("Russian keys for Latin", "Минск (РБ)", {"ьштыл", "ЬШТЫЛ"});
        // Two steps are undone here: «ьщпшдум» in US keys is "mogilev", which is then read as a
        // romanised name.
        start("Russian keys for a romanisation", "Могилёв", {"ьщпшдум", "ьщпшднщм"});

        const auto inside = [](const char *row, const char *name, const QStringList &typed) {
            QTest::newRow(row) << QString::fromUtf8(name) << typed << CityMatch::Inside;
        };
        // "ycr" is «нск» on the Russian layout, so a match inside a word works through a change of
        // layout too.
        inside("inside a word", "Минск (РБ)", {"инск", "nsk", "ycr"});
        // The gap between words may be typed as a blank or left out: "кт пет" and "tpet" both run
        // across the hyphen.
        inside("across words", "Санкт-Петербург", {"кт пет", "tpet"});

        const auto none = [](const char *row, const char *name, const QStringList &typed) {
            QTest::newRow(row) << QString::fromUtf8(name) << typed << CityMatch::None;
        };
        // Letters must follow one another as in the name; swapped letters ("minks") or left-out
        // ones ("msk") find nothing.
        none("other letters", "Минск (РБ)", {"пинск", "minks", "msk"});
        // The key ends before the bracket, so typing the full label with its country matches no
        // more than the country alone.
        none("the country is no part of the name", "Минск (РБ)", {"рб", "(", "минск (рб)"});
        // A gap may be left out when typing but not added: a typed blank needs a blank or hyphen
        // at that place in the name.
        none("a blank typed inside a word", "Минск", {"ми нск"});
        none("longer than the name", "Луга", {"lugano", "лугаа"});
        none("a character no name has", "Минск", {"минск1", "ми.нск"});
    }

    void matching()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        QFETCH(CityMatch, expected);
        for (const QString &text : typed) {
            const CityMatch got = matched(text, name);
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1 for \"%2\": %3")
                                    .arg(name, text, QLatin1String(matchName(got)))));
        }
    }

    // Both mappings give lower case, whatever the case of the input, and leave characters such as
    // digits, blanks and hyphens alone.
    void layoutsMapTheSameKeys()
    {
        QCOMPARE(inRussianLayout(QStringLiteral("Vbycr")), QStringLiteral("минск"));
        QCOMPARE(inUsLayout(QStringLiteral("ЬШТЫЛ")), QStringLiteral("minsk"));
        // All 33 Russian letters, each on its key; the next check runs the same table backwards,
        // so the two mappings undo each other.
        QCOMPARE(inRussianLayout(QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`")),
                 QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё"));
        QCOMPARE(inUsLayout(QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё")),
                 QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`"));
        QCOMPARE(inRussianLayout(QStringLiteral("12 -")), QStringLiteral("12 -"));
        // Takes off the bracket together with the blank before it, and keeps the hyphen and the
        // capitals.
        QCOMPARE(citySearchName(QStringLiteral("Гожув-Велькопольский (Польша)")),
                 QStringLiteral("Гожув-Велькопольский"));
        QCOMPARE(citySearchName(QStringLiteral("Орша")), QStringLiteral("Орша"));
    }

    // For «мел», Мелитополь (1) and Старый Мелен (3) have a word that starts with it, and Гомель
    // (0) only contains it, so 0 comes last although it is first in the list. Кемерово has no
    // match.
    void startsComeFirstEachInTheGivenOrder()
    {
        const QList<CitySearchKey> keys =
            keysOf({"Гомель (РБ)", "Мелитополь (Украина)", "Кемерово", "Старый Мелен"});
        QCOMPARE(searchCities(keys, CitySearchQuery(QStringLiteral("мел"))),
                 (QList<qsizetype>{1, 3, 0}));
        QCOMPARE(searchCities(keys, CitySearchQuery(QStringLiteral("mel"))),
                 (QList<qsizetype>{1, 3, 0}));
        // Only blanks and hyphens make an empty query, which filters nothing out and keeps the
        // given order.
        QCOMPARE(searchCities(keys, CitySearchQuery(QStringLiteral(" - "))),
                 (QList<qsizetype>{0, 1, 2, 3}));
        QVERIFY(CitySearchQuery(QStringLiteral(" - ")).isEmpty());
        QCOMPARE(searchCities(keys, CitySearchQuery(QStringLiteral("zzz"))), QList<qsizetype>{});
    }

    // The result has one index list for each input list, and the layout is chosen once for them
    // all: a single hit as typed in any list rules out the other reading in every list.
    void theOtherLayoutIsReadOnlyWhenTheTextAsTypedFindsNothing()
    {
        // "гр" in US keys is "uh", which reads as «уг» in Луга.
        const QList<QList<CitySearchKey>> lists{keysOf({"Луга (РФ)"}),
                                                keysOf({"Брест (РБ)", "Гродно (РБ)"})};
        QCOMPARE(CitySearchQuery(QStringLiteral("uh")).match(lists[0][0]), CityMatch::Inside);
        QCOMPARE(searchCityLists(lists, CitySearchQuery(QStringLiteral("гр"))),
                 (QList<QList<qsizetype>>{{}, {1}}));
        // As typed, "uh" is romanised «уг» and finds Луга. In the Russian layout it would be «гр»,
        // which Гродно starts with, but that reading is not tried any more.
        QCOMPARE(searchCityLists(lists, CitySearchQuery(QStringLiteral("uh"))),
                 (QList<QList<qsizetype>>{{0}, {}}));
        // Nothing reads "<htcn" as typed: it is «брест» in the Russian layout.
        QCOMPARE(searchCityLists(lists, CitySearchQuery(QStringLiteral("<htcn"))),
                 (QList<QList<qsizetype>>{{}, {0}}));
        QCOMPARE(searchCityLists(lists, CitySearchQuery(QString())),
                 (QList<QList<qsizetype>>{{0}, {0, 1}}));
    }

    // Runs over the real list, so a newly added city whose name holds a character the search
    // cannot handle shows up here.
    void everyShippedCityIsFoundByItsName()
    {
        const QList<CityRecord> cities = shippedCities();
        QVERIFY(cities.size() > 50);
        QList<CitySearchKey> keys;
        // Keys are appended in list order, so keys[i] and cities[i] stay the same city in both
        // loops below.
        for (const CityRecord &city : cities)
            keys.append(CitySearchKey(city.name));
        for (qsizetype i = 0; i < cities.size(); ++i) {
            const QString name = citySearchName(cities[i].name);
            const QString withoutYo = QString(name).replace(u'ё', u'е');
            // Three typings must each match from the start: the plain name, its keys on a US
            // layout, and the name with е for ё. The capital Ё is not replaced.
            for (const QString &typed : {name, inUsLayout(name), withoutYo})
                QVERIFY2(CitySearchQuery(typed).match(keys[i]) == CityMatch::Start,
                         qPrintable(typed));
        }
        // Names typed in Latin bring their city to the top.
        const std::pair<const char *, const char *> latin[] = {
            {"minsk", "Минск (РБ)"},
            {"mogilyov", "Могилёв (РБ)"},
            {"sankt-peterburg", "Санкт-Петербург (РФ)"},
            {"vilnyus", "Вильнюс (Литва)"},
            {"kishinev", "Кишинёв (Молдова)"},
            {"zelena-gura", "Зелёна-Гура (Польша)"},
            {"velikie luki", "Великие Луки (РФ)"},
            {"gozhuv-velkopolskiy", "Гожув-Велькопольский (Польша)"},
            {"shchetsin", "Щецин (Польша)"},
            {"kiev", "Киев (Украина)"},
        };
        for (const auto &[typed, name] : latin) {
            const QList<qsizetype> found = searchCities(keys, CitySearchQuery(typed));
            QVERIFY2(!found.isEmpty(), typed);
            // Only the first hit is checked; other cities may follow it.
            QCOMPARE(cities[found.front()].name, QString::fromUtf8(name));
        }
    }
};

QTEST_GUILESS_MAIN(CitySearchTest)
#include "tst_city_search.moc"
