// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/clock.h"
#include "core/global.h"

#include <QDateTime>
#include <QTest>

using namespace nubeska;

// Checks how log lines are built: the time stamp, the escaping of control characters, and what
// reaches the log observer. The table-driven slots take their rows from the slot of the same name
// ending in _data, which Qt Test runs first. The tests of the printing functions install a
// process-wide observer, and one a clock source too, so they put the defaults back before
// comparing, because a failed check returns from the slot at once.
class LogFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        // Built from local time, so the expected text holds in whatever zone the test runs. The
        // factor 1000 turns milliseconds into the microseconds the formatter takes.
        const qint64 at =
            QDateTime(QDate(2025, 3, 1), QTime(9, 5, 3, 42), Qt::LocalTime).toMSecsSinceEpoch() *
            1000;
        // 42 ms and 17 µs make the six-digit fraction 042017.
        QTest::newRow("with microseconds") << at + 17 << "[2025-03-01 09:05:03.042017] abc";
        QTest::newRow("whole millisecond") << at << "[2025-03-01 09:05:03.042] abc";
        QTest::newRow("microseconds padded") << at + 5 << "[2025-03-01 09:05:03.042005] abc";
        const qint64 evening = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::LocalTime)
                                   .toMSecsSinceEpoch() *
                               1000;
        QTest::newRow("24-hour clock") << evening + 999 << "[2025-12-31 23:59:59.999999] abc";
    }

    void lineFormat()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, expected);
        QCOMPARE(formatLogLine(micros, QStringLiteral("abc")), expected);
    }

    void debugPrintExStampsWithTheInjectedClock()
    {
        const qint64 at =
            QDateTime(QDate(2025, 3, 1), QTime(9, 5, 3, 42), Qt::LocalTime).toMSecsSinceEpoch() *
            1000;
        // The source yields microseconds, like the first argument of formatLogLine, so the stamp
        // can be compared exactly.
        Clock::setSource([at] { return at + 17; });
        QStringList lines;
        setLogObserver([&lines](const QString &line) { lines << line; });
        debugPrintEx(QStringLiteral("-> Screen size: 1.0 x 2.0"));
        // Cleared here because the observer holds a reference to the local list, which must not be
        // used after the slot returns.
        setLogObserver({});
        Clock::setSource({});
        QCOMPARE(lines, QStringList{"[2025-03-01 09:05:03.042017] -> Screen size: 1.0 x 2.0"});
    }

    void controlCharactersAreWrittenEscaped_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // A backslash already in the text is not doubled, so the escaped form cannot be turned
        // back unambiguously.
        QTest::newRow("an ordinary value is written as it is")
            << QStringLiteral("http://h/a?b=1&c=Брест (РБ) \\ % \"x\"")
            << QStringLiteral("http://h/a?b=1&c=Брест (РБ) \\ % \"x\"");
        QTest::newRow("newline") << QStringLiteral("a\nb") << QStringLiteral("a\\nb");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("a\\rb");
        QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                             << QStringLiteral("a\\0b");
        QTest::newRow("escape, as in a terminal colour")
            << QStringLiteral("\x1b[31mred") << QStringLiteral("\\x1b[31mred");
        // The c after \x07 is the ordinary letter that follows the bell, not a third hex digit.
        QTest::newRow("tab, bell, delete")
            << QStringLiteral("a\tb\ac\x7f") << QStringLiteral("a\\tb\\x07c\\x7f");
        QTest::newRow("next line and the Unicode line separators")
            << (QStringLiteral("a") + QChar(0x85) + QChar(0x2028) + QChar(0x2029))
            << QStringLiteral("a\\u0085\\u2028\\u2029");
        QTest::newRow("bidirectional embeddings and overrides, at both ends")
            << (QChar(0x202a) + QStringLiteral("a") + QChar(0x202b) + QChar(0x202c) +
                QChar(0x202d) + QStringLiteral("b") + QChar(0x202e))
            << QStringLiteral("\\u202aa\\u202b\\u202c\\u202db\\u202e");
        QTest::newRow("bidirectional isolates")
            << (QStringLiteral("Брест") + QChar(0x2066) + QChar(0x2067) + QChar(0x2068) +
                QChar(0x2069))
            << QStringLiteral("Брест\\u2066\\u2067\\u2068\\u2069");
        // U+202F and U+206A come directly after the escaped runs ending at U+202E and U+2069, so a
        // range one too long fails here.
        QTest::newRow("the characters beside the ranges are written as they are")
            << (QStringLiteral("a") + QChar(0x200e) + QChar(0x202f) + QChar(0x206a))
            << (QStringLiteral("a") + QChar(0x200e) + QChar(0x202f) + QChar(0x206a));
    }

    void controlCharactersAreWrittenEscaped()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(escapeLogText(value), written);
    }

    // Covers both printing functions, the one that stamps its line and the one that does not.
    void aValueFromTheNetworkNeverStartsALineOfItsOwn()
    {
        // A line in the log's own form, hidden in an address after a newline.
        const QString forged =
            QStringLiteral("[2026-12-15 13:05:18.245290] -> Image size: 540x660");
        QStringList lines;
        setLogObserver([&lines](const QString &line) { lines << line; });
        debugPrintEx(QStringLiteral("-> New URL: http://h/x\n") + forged);
        debugPrint(QStringLiteral("Unhandled error: Could not launch http://h/\r\n") + forged);
        setLogObserver({});
        // Checked first, since the indexing below needs both lines to exist.
        QCOMPARE(lines.size(), 2);
        // Only the end is compared, as the stamp in front comes from the running clock.
        QVERIFY2(lines[0].endsWith(QStringLiteral("] -> New URL: http://h/x\\n") + forged),
                 qPrintable(lines[0]));
        QCOMPARE(lines[1],
                 QStringLiteral("Unhandled error: Could not launch http://h/\\r\\n") + forged);
        for (const QString &line : lines)
            QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    }
};

QTEST_GUILESS_MAIN(LogFormatTest)
#include "tst_log_format.moc"
