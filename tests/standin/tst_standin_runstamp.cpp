// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Which model run the page announces, and how the page carries it.

#include "forecastpage.h"

#include <QTest>
#include <QTimeZone>

using namespace standin;

// Checks how a time becomes a run stamp of the form year, month, day, hour, and how forecastPage()
// writes such a stamp into the page. latestRun() is expected to go back five hours in UTC and
// round down to 00, 06, 12 or 18. The page tests pass their stamps in directly, so they depend on
// neither the clock nor latestRun(). The last test covers the page's character encoding.
class TestRunStamp : public QObject
{
    Q_OBJECT

private slots:
    void latestRunIsFiveHoursOld_data();
    void latestRunIsFiveHoursOld();
    void pageCarriesTheRunVariables_data();
    void pageCarriesTheRunVariables();
    void pageIsLatin2();
};

void TestRunStamp::latestRunIsFiveHoursOld_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("run");

    const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
    };
    // Exactly five hours is enough: 05:00 less five hours is 00:00, which is already the 00 run.
    QTest::newRow("05:00 gives the 00 run of the same day")
        << utc(2026, 12, 15, 5, 0) << QStringLiteral("2026121500");
    // One second earlier the subtraction lands on 23:59:59 of the 14th, which rounds down to 18.
    QTest::newRow("04:59:59 gives the 18 run of the day before")
        << utc(2026, 12, 15, 4, 59, 59) << QStringLiteral("2026121418");
    QTest::newRow("11:00 gives the 06 run")
        << utc(2026, 12, 15, 11, 0) << QStringLiteral("2026121506");
    QTest::newRow("10:59 still the 00 run")
        << utc(2026, 12, 15, 10, 59) << QStringLiteral("2026121500");
    QTest::newRow("17:00 gives the 12 run")
        << utc(2026, 12, 15, 17, 0) << QStringLiteral("2026121512");
    QTest::newRow("23:59 gives the 18 run")
        << utc(2026, 12, 15, 23, 59) << QStringLiteral("2026121518");
    // 03:00 less five hours is 22:00 on 31 December, so day, month and year all change.
    QTest::newRow("new year's night goes back a year")
        << utc(2027, 1, 1, 3, 0) << QStringLiteral("2026123118");
    QTest::newRow("first of March after 28 February")
        << utc(2026, 3, 1, 2, 30) << QStringLiteral("2026022818");
    QTest::newRow("first of March after 29 February in a leap year")
        << utc(2028, 3, 1, 2, 30) << QStringLiteral("2028022918");
    // 07:30 at two hours ahead is 05:30 UTC; five hours earlier is 00:30, which rounds down to the
    // 00 run.
    QTest::newRow("a time given in another zone counts in UTC")
        << QDateTime(QDate(2026, 12, 15), QTime(7, 30), QTimeZone(2 * 3600))
        << QStringLiteral("2026121500");
}

void TestRunStamp::latestRunIsFiveHoursOld()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, run);
    QCOMPARE(latestRun(now), run);
}

void TestRunStamp::pageCarriesTheRunVariables_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QByteArray>("script");

    QTest::newRow("December 06 run")
        << QStringLiteral("2026121506")
        << QByteArray("<script language='JavaScript'>var UM_YYYY=2026;var UM_MM=12;var UM_DD=15;"
                      "var UM_ST=6;var UM_SYYYY=\"2026\";var UM_SMM=\"12\";var UM_SDD=\"15\";"
                      "var UM_SST=\"06\";</script>");
    QTest::newRow("single-digit month, day and hour keep their zeros only when quoted")
        << QStringLiteral("2027010700")
        << QByteArray("<script language='JavaScript'>var UM_YYYY=2027;var UM_MM=1;var UM_DD=7;"
                      "var UM_ST=0;var UM_SYYYY=\"2027\";var UM_SMM=\"01\";var UM_SDD=\"07\";"
                      "var UM_SST=\"00\";</script>");
    // Month 13 and the hour "xx" make the stamp unusable as a whole: even the readable year is
    // dropped, while the script keeps its shape.
    QTest::newRow("a malformed stamp gives empty variables")
        << QStringLiteral("20261315xx")
        << QByteArray("<script language='JavaScript'>var UM_YYYY=;var UM_MM=;var UM_DD=;"
                      "var UM_ST=;var UM_SYYYY=\"\";var UM_SMM=\"\";var UM_SDD=\"\";"
                      "var UM_SST=\"\";</script>");
}

// The script must be the very first thing in the page, so the page is compared from its start. The
// row and column are looked for in the Polish text further on.
void TestRunStamp::pageCarriesTheRunVariables()
{
    QFETCH(QString, stamp);
    QFETCH(QByteArray, script);
    const QByteArray page = forecastPage(QStringLiteral("339"), QStringLiteral("241"), stamp);
    QCOMPARE(page.left(script.size()), script);
    QVERIFY(page.contains("wiersz 339, kolumna 241"));
}

void TestRunStamp::pageIsLatin2()
{
    const QByteArray page =
        forecastPage(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2026121506"));
    // "Zażółć" in ISO-8859-2: a=61 ż=BF ó=F3 ł=B3 ć=E6; in UTF-8 it would be two bytes each.
    QVERIFY(page.contains("Za\xbf\xf3\xb3\xe6"));
    // Each letter becomes one byte, ą as B1 and Ę as CA, and the degree sign is B0. The euro sign
    // does not exist in ISO-8859-2 and turns into a question mark.
    QCOMPARE(toLatin2(u"ąĘ°x€"), QByteArray("\xb1\xca\xb0x?"));
}

QTEST_GUILESS_MAIN(TestRunStamp)
#include "tst_standin_runstamp.moc"
