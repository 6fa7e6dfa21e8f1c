#include "core/clock.h"
#include "core/global.h"

#include <QDateTime>
#include <QTest>

using namespace nubeska;

class LogFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("expected");
        const qint64 at =
            QDateTime(QDate(2025, 3, 1), QTime(9, 5, 3, 42), Qt::LocalTime).toMSecsSinceEpoch() *
            1000;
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
        Clock::setSource([at] { return at + 17; });
        QStringList lines;
        setLogObserver([&lines](const QString &line) { lines << line; });
        debugPrintEx(QStringLiteral("-> Screen size: 1.0 x 2.0"));
        setLogObserver({});
        Clock::setSource({});
        QCOMPARE(lines, QStringList{"[2025-03-01 09:05:03.042017] -> Screen size: 1.0 x 2.0"});
    }
};

QTEST_GUILESS_MAIN(LogFormatTest)
#include "tst_log_format.moc"
