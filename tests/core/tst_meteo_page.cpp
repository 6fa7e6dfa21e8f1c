// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/meteopage.h"

#include <QTest>

using namespace nubeska;

// Checks the helpers that turn a forecast page into a chart address: reading the run stamp from
// the page's script variables, turning the stamp into a UTC time, and filling the placeholders of
// an address template, with or without a length bound. Each helper is called directly with literal
// input, so no test depends on another or on shared state. The table-driven slots get their rows
// from the matching _data slot, and an empty or null expected text often stands for "no result".
class MeteoPageTest : public QObject
{
    Q_OBJECT

private slots:
    void templateFilling_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<bool>("withFdate");
        QTest::addColumn<QString>("expected");
        const QString chart = QStringLiteral("http://h/um/metco/mgram_pict.php?ntype=%ntype%"
                                             "&fdate=%fdate%&row=%row%&col=%col%&lang=%lang%"
                                             "&dummy=%dummy%");
        // The values for %ntype% and %lang% are not among those passed in: the filling itself
        // supplies 0u and en.
        QTest::newRow("chart")
            << chart << true
            << "http://h/um/metco/mgram_pict.php?ntype=0u&fdate=2025010712&row=339&col=241"
               "&lang=en&dummy=1735689600";
        // With the flag off, %fdate% stays in the result as text, so it can still be filled later.
        QTest::newRow("page keeps %fdate% and has no %dummy%")
            << "http://h/p.php?ntype=%ntype%&row=%row%&col=%col%&lang=%lang%&f=%fdate%" << false
            << "http://h/p.php?ntype=0u&row=339&col=241&lang=en&f=%fdate%";
        QTest::newRow("placeholder twice") << "%row%/%row%-%col%%col%" << true << "339/339-241241";
        QTest::newRow("no placeholders") << "http://h/static.png" << true << "http://h/static.png";
        QTest::newRow("values are not URL-encoded") << "q=%lang%%ntype%" << true << "q=en0u";
    }

    void templateFilling()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(bool, withFdate);
        QFETCH(QString, expected);
        // Positional initialisation: run stamp, row, column, then the value for %dummy%.
        // Reordering the members of the struct would silently swap them.
        const meteopage::TemplateValues values{QStringLiteral("2025010712"), QStringLiteral("339"),
                                               QStringLiteral("241"), QStringLiteral("1735689600")};
        QCOMPARE(meteopage::fillTemplate(urlTemplate, values, withFdate), expected);
    }

    void absentValuesFillNothing()
    {
        // A null value removes its placeholder instead of leaving it in the address.
        QCOMPARE(meteopage::fillTemplate(QStringLiteral("a%fdate%b%dummy%c"), {}, true),
                 QStringLiteral("abc"));
        // A value that looks like a later placeholder is replaced again by that later step.
        meteopage::TemplateValues values;
        // This pins the order of replacement: %fdate% becomes %row% first, and the row step then
        // turns that into 7. Filling in a single pass would give %row%.
        values.fdate = QStringLiteral("%row%");
        values.row = QStringLiteral("7");
        QCOMPARE(meteopage::fillTemplate(QStringLiteral("%fdate%"), values, true),
                 QStringLiteral("7"));
    }

    void filledAddressesStayWithinTheirBound_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<QString>("fdate");
        QTest::addColumn<qsizetype>("maxLength");
        QTest::addColumn<QString>("expected"); // empty: over the bound
        // The template has 9 characters. Replacing the 7 of %fdate% by 5 leaves 7, which is still
        // allowed, so the bound is inclusive.
        QTest::newRow("exactly the bound") << "x%fdate%y"
                                           << "12345" << qsizetype(7) << "x12345y";
        QTest::newRow("a character over") << "x%fdate%y"
                                          << "123456" << qsizetype(7) << "";
        // The 19 characters of the template shrink to 2 + 2 + 5 = 9, so a template longer than the
        // bound is not refused for that alone.
        QTest::newRow("shrinking placeholders first") << "%lang%%lang%%fdate%"
                                                      << "12345" << qsizetype(9) << "enen12345";
        // Nothing here can shrink, so the 8 characters stay over the bound of 7.
        QTest::newRow("a template over the bound by itself") << "abcdefgh"
                                                             << "" << qsizetype(7) << "";
        // 1000 stamps of 10 digits need 10000 characters, more than the 8192 allowed.
        QTest::newRow("1000 stamps in 8 KiB") << QStringLiteral("%fdate%").repeated(1000)
                                              << "2025010712" << meteopage::maxUrlLength << "";
        // 819 × 10 = 8190, the most whole stamps that fit under 8192.
        QTest::newRow("819 stamps in 8 KiB")
            << QStringLiteral("%fdate%").repeated(819) << "2025010712" << meteopage::maxUrlLength
            << QStringLiteral("2025010712").repeated(819);
        // The template is 7000000 characters and passes a bound of 8388608, but the finished text
        // would be 16000000. The growth has to be counted, not just the length of the template.
        QTest::newRow("a million placeholders of a 16-digit stamp")
            << QStringLiteral("%fdate%").repeated(1000000) << QString(16, u'9')
            << qsizetype(8 * 1024 * 1024) << "";
    }

    // The bound is on the finished address: a stamp that grows %fdate% may take the room that the
    // rows after it give back.
    void anAddressThatFitsWhenFinishedIsBuilt_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::addColumn<qsizetype>("maxLength");
        QTest::addColumn<bool>("built");
        // A 9-digit stamp grows %fdate% by 2, each %row% ("7") shrinks by 4.
        QTest::newRow("small, at the bound") << "%fdate%%row%%row%" << qsizetype(11) << true;
        QTest::newRow("small, a character over") << "%fdate%%row%%row%" << qsizetype(10) << false;
        // 800 stamps (7200) and 992 rows: 8192 when finished, 12160 after the stamps alone.
        const QString atTheBound =
            QStringLiteral("%fdate%").repeated(800) + QStringLiteral("%row%").repeated(992);
        // The template itself is 5600 + 4960 = 10560 characters, so neither its own length nor the
        // length after the first step may decide the outcome.
        QTest::newRow("8192 when finished") << atTheBound << meteopage::maxUrlLength << true;
        QTest::newRow("8193 when finished")
            << atTheBound + QLatin1Char('x') << meteopage::maxUrlLength << false;
        // The two placeholders share the middle percent sign. Replacing the first uses it up and
        // leaves "fdate%", so the length is 9 + 6 = 15. Counting two matches would predict 17 and
        // wrongly refuse it.
        QTest::newRow("overlapping placeholders replaced once")
            << "%fdate%fdate%" << qsizetype(15) << true;
    }

    void anAddressThatFitsWhenFinishedIsBuilt()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(qsizetype, maxLength);
        QFETCH(bool, built);
        // Column and %dummy% are left null, as no template in this table uses them.
        const meteopage::TemplateValues values{
            QStringLiteral("123456789"), QStringLiteral("7"), {}, {}};
        const std::optional<QString> filled =
            meteopage::fillTemplateWithin(urlTemplate, values, true, maxLength);
        QCOMPARE(filled.has_value(), built);
        if (filled) {
            // The bounded filling must give the same text as the unbounded one; the bound decides
            // only whether there is a result.
            QCOMPARE(*filled, meteopage::fillTemplate(urlTemplate, values, true));
            QCOMPARE_LE(filled->size(), maxLength);
        }
    }

    void filledAddressesStayWithinTheirBound()
    {
        QFETCH(QString, urlTemplate);
        QFETCH(QString, fdate);
        QFETCH(qsizetype, maxLength);
        QFETCH(QString, expected);
        const meteopage::TemplateValues values{fdate, {}, {}, {}};
        const std::optional<QString> filled =
            meteopage::fillTemplateWithin(urlTemplate, values, true, maxLength);
        // An empty expectation means no result at all, so this table cannot describe an address
        // that is validly empty.
        QCOMPARE(filled.has_value(), !expected.isEmpty());
        if (filled)
            QCOMPARE(*filled, expected);
    }

    void runStamp_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("stamp");
        // The variables stand in the order hour, day, year, month, while the stamp is expected as
        // year, month, day, hour. The order on the page therefore must not matter.
        const QString vars = QStringLiteral(
            R"(var UM_SST="12";var UM_SDD="07";var UM_SYYYY="2025";var UM_SMM="01";)");
        QTest::newRow("tag in mixed case, variables in any order")
            << "<SCRIPT LANGUAGE='JavaScript'>" + vars + "</script>"
            << "2025010712";
        QTest::newRow("lower-case tag") << "<script language='javascript'>" + vars << "2025010712";
        // The script tag has to be the very first text of the page. Even one line break before it
        // gives an empty stamp.
        QTest::newRow("blank line first") << "\n<script language='JavaScript'>" + vars << "";
        // The mark is not skipped either, so a decoder that left it in the text would cost the
        // page its stamp.
        QTest::newRow("byte-order mark first")
            << QChar(0xFEFF) + QStringLiteral("<script language='JavaScript'>") + vars << "";
        QTest::newRow("double quotes in the tag")
            << "<script language=\"JavaScript\">" + vars << "";
        QTest::newRow("empty page") << ""
                                    << "";
        // A value counts only in double quotes. The year is passed over and adds nothing, which
        // leaves the month alone: a stamp can be partial, and its length has to be checked before
        // it is used as a time.
        QTest::newRow("single quotes around digits")
            << "<script language='JavaScript'>var UM_SYYYY='2025';var UM_SMM=\"01\";"
            << "01";
        QTest::newRow("blanks around the equals sign")
            << "<script language='JavaScript'>var UM_SYYYY = \"2025\";var UM_SMM=\"01\";"
            << "01";
        QTest::newRow("empty digits")
            << "<script language='JavaScript'>var UM_SYYYY=\"\";var UM_SMM=\"01\";"
            << "01";
        // The name is found anywhere in the text, also as the tail of XUM_SMM, and the first match
        // with a usable value wins.
        QTest::newRow("longer identifier first wins")
            << "<script language='JavaScript'>var XUM_SMM=\"02\";var UM_SMM=\"03\";"
            << "02";
        QTest::newRow("name is case-sensitive")
            << "<script language='JavaScript'>var um_smm=\"02\";var UM_SMM=\"03\";"
            << "03";
        QTest::newRow("a value that is not digits gives way to a later one")
            << "<script language='JavaScript'>var UM_SMM=\"0a\";var UM_SMM=\"03\";"
            << "03";
        // After 04 comes a semicolon instead of the closing quote, so the search goes on to the
        // second assignment.
        QTest::newRow("an unclosed value gives way to a later one")
            << "<script language='JavaScript'>var UM_SMM=\"04;var UM_SMM=\"05\";"
            << "05";
        QTest::newRow("non-digits end the match")
            << "<script language='JavaScript'>var UM_SMM=\"0a\";var UM_SDD=\"07\";"
            << "07";
        // Ten digits make a run; many more are no stamp, as on a page that is no forecast page.
        const auto withYear = [](const QString &year) {
            // Month, day and hour add 6 digits to the year, so the length of the year alone moves
            // the total across the limit.
            return "<script language='JavaScript'>var UM_SYYYY=\"" + year +
                   "\";var UM_SMM=\"01\";var UM_SDD=\"07\";var UM_SST=\"12\";";
        };
        // 10 + 6 = 16 digits is the longest stamp accepted. One more digit in the year gives an
        // empty stamp, not a shortened one.
        QTest::newRow("16 digits in all") << withYear(QString(10, u'9')) << "9999999999010712";
        QTest::newRow("17 digits in all is no stamp") << withYear(QString(11, u'9')) << "";
        QTest::newRow("a year of 100000 digits is no stamp")
            << withYear(QString(100000, u'9')) << "";
    }

    void runStamp()
    {
        QFETCH(QString, page);
        QFETCH(QString, stamp);
        QCOMPARE(meteopage::runStamp(page), stamp);
    }

    void anyNameIsReadLiterally()
    {
        const QString page =
            QStringLiteral("<script language='javascript'>var UM_SYYYY=\"2025\";var UM_SMM=\"01\";"
                           "var UM_SDD=\"07\";var UM_SST=\"12\";var A.B=\"5\";var N3=\"3\";");
        QCOMPARE(meteopage::runStamp(page), QStringLiteral("2025010712"));
        // Names from elsewhere, many of them: each is found or not, and the stamp stays right.
        for (int i = 0; i < 1000; ++i) {
            // Only N3 is on the page. N30 or N300 must not be satisfied by it, because the equals
            // sign has to follow the whole name.
            QCOMPARE(meteopage::scriptVariable(page, QStringLiteral("N%1").arg(i)),
                     i == 3 ? QStringLiteral("3") : QString());
        }
        // Read again after the thousand lookups, to show that they leave no trace in later
        // results.
        QCOMPARE(meteopage::runStamp(page), QStringLiteral("2025010712"));
        // A name is matched as the text it is, whatever characters it holds.
        QCOMPARE(meteopage::scriptVariable(page, QStringLiteral("A.B")), QStringLiteral("5"));
        // Read as a regular expression, A?B would match the B of A.B and give 5; "(" would not
        // even be a valid pattern. Both must simply be not found.
        QCOMPARE(meteopage::scriptVariable(page, QStringLiteral("A?B")), QString());
        QCOMPARE(meteopage::scriptVariable(page, QStringLiteral("(")), QString());
    }

    void runTimeOfAStamp_data()
    {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("run"); ///< ISO form in UTC; empty: no run
        QTest::newRow("midday run") << "2025010712"
                                    << "2025-01-07T12:00:00Z";
        QTest::newRow("midnight run") << "2026121500"
                                      << "2026-12-15T00:00:00Z";
        // The tests run in Central European time: this hour does not exist there.
        QTest::newRow("hour a clock change skips locally") << "2025033002"
                                                           << "2025-03-30T02:00:00Z";
        // Hour 24 is refused, not carried over to midnight of the next day.
        QTest::newRow("hour 24") << "2025010724"
                                 << "";
        QTest::newRow("month 13") << "2025130712"
                                  << "";
        // A stamp needs its full ten digits. This is where the partial stamps that runStamp can
        // return are turned away.
        QTest::newRow("hour missing") << "20250107"
                                      << "";
        QTest::newRow("one digit too many") << "20250107120"
                                            << "";
        QTest::newRow("empty stamp (no page)") << ""
                                               << "";
    }

    void runTimeOfAStamp()
    {
        QFETCH(QString, stamp);
        QFETCH(QString, run);
        const std::optional<QDateTime> time = meteopage::runTime(stamp);
        QCOMPARE(time.has_value(), !run.isEmpty());
        if (time) {
            // The text comparison below relies on this: the trailing Z appears in the ISO form for
            // a UTC time.
            QCOMPARE(time->timeSpec(), Qt::UTC);
            QCOMPARE(time->toString(Qt::ISODate), run);
        }
    }

    void chartTemplateFillsToTheChartAddress()
    {
        const meteopage::TemplateValues values{QStringLiteral("2025010712"), QStringLiteral("339"),
                                               QStringLiteral("241"), QStringLiteral("1735689600")};
        // Joins the two helpers: the template built from a base address must contain exactly the
        // placeholders that the filling knows, or one would survive in the result.
        QCOMPARE(meteopage::fillTemplate(meteopage::chartUrlTemplate(QStringLiteral("http://h")),
                                         values, true),
                 QStringLiteral("http://h/um/metco/mgram_pict.php?ntype=0u&fdate=2025010712"
                                "&row=339&col=241&lang=en&dummy=1735689600"));
        QCOMPARE(meteopage::headingFor(QStringLiteral("Гусев (РФ)")),
                 QStringLiteral("Прогноз на 48 часов для г. Гусев (РФ)"));
    }

    void cacheBuster()
    {
        QCOMPARE(meteopage::cacheBusterFor(1735689600000), QStringLiteral("1735689600"));
        // Milliseconds are cut off, not rounded: 999 ms later still gives the same second, so the
        // value changes once a second.
        QCOMPARE(meteopage::cacheBusterFor(1735689600999), QStringLiteral("1735689600"));
    }
};

QTEST_GUILESS_MAIN(MeteoPageTest)
#include "tst_meteo_page.moc"
