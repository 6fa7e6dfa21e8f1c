// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fault words of the command line.

#include "behaviour.h"

#include <QTest>

using namespace standin;

// Feeds fault words to parseFault() as text and compares the result with an expected optional
// Behaviour, where an empty optional stands for a refused word. The declaration here lets that
// optional travel through a QTest data column. Accepted words come first in the table and refused
// ones after them, and one short test function handles both kinds.
Q_DECLARE_METATYPE(std::optional<standin::Behaviour>)

class TestFaultFlags : public QObject
{
    Q_OBJECT

private slots:
    void parsesFaultWords_data();
    void parsesFaultWords();
};

void TestFaultFlags::parsesFaultWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<Behaviour>>("expected");

    // Status 200 and a delay of 0 are what a word leaves in place when it names neither, so just
    // the status rows pass a second argument.
    const auto ok = [](Fault fault, int status = 200) {
        return std::optional<Behaviour>(Behaviour{fault, status, 0});
    };
    QTest::newRow("none") << QStringLiteral("none") << ok(Fault::None);
    QTest::newRow("status 404") << QStringLiteral("status:404") << ok(Fault::Status, 404);
    // Blanks around the word are dropped and capitals do not matter.
    QTest::newRow("status 500, any case and blanks")
        << QStringLiteral(" Status:500 ") << ok(Fault::Status, 500);
    QTest::newRow("hang") << QStringLiteral("hang") << ok(Fault::Hang);
    QTest::newRow("no-content-type")
        << QStringLiteral("no-content-type") << ok(Fault::NoContentType);
    QTest::newRow("html") << QStringLiteral("html") << ok(Fault::HtmlBody);
    QTest::newRow("bad-charset") << QStringLiteral("bad-charset") << ok(Fault::BadCharset);
    QTest::newRow("truncated") << QStringLiteral("truncated") << ok(Fault::Truncated);
    QTest::newRow("huge-picture") << QStringLiteral("huge-picture") << ok(Fault::HugePicture);
    QTest::newRow("huge-body") << QStringLiteral("huge-body") << ok(Fault::HugeBody);
    QTest::newRow("cut-short") << QStringLiteral("cut-short") << ok(Fault::CutShort);
    QTest::newRow("endless-headers") << QStringLiteral("endless-headers") << ok(Fault::NoHeaderEnd);
    QTest::newRow("endless-headers-flood")
        << QStringLiteral("endless-headers-flood") << ok(Fault::NoHeaderEndFlood);
    // The keyword is matched without regard to case, but the address after it must keep its
    // capitals; lowering the whole text first would break this row.
    Behaviour redirect{Fault::Redirect};
    redirect.location = QStringLiteral("ftp://Example.org/Chart.png");
    QTest::newRow("redirect keeps the address as written")
        << QStringLiteral("Redirect:ftp://Example.org/Chart.png") << std::optional(redirect);
    QTest::newRow("redirect nowhere") << QStringLiteral("redirect:") << std::optional<Behaviour>();
    // Sets only the size and leaves the other members at their defaults, so the parser must leave
    // them alone as well.
    const auto sized = [](Fault fault, qint64 size) {
        Behaviour behaviour{fault};
        behaviour.bodySize = size;
        return std::optional<Behaviour>(behaviour);
    };
    QTest::newRow("long-stamp") << QStringLiteral("long-stamp:100000")
                                << sized(Fault::LongStamp, 100000);
    // The shift gives 1073741824 bytes. Units count in powers of 1024: 64K is 65536 and 3M is
    // 3145728, while a bare 1000 means bytes.
    QTest::newRow("stream of 1 GiB")
        << QStringLiteral("stream:1G") << sized(Fault::Stream, qint64(1) << 30);
    QTest::newRow("stream-close of 64 KiB, upper case")
        << QStringLiteral("Stream-Close:64K") << sized(Fault::StreamClose, 64 * 1024);
    QTest::newRow("stream-chunked of 3 MiB")
        << QStringLiteral("stream-chunked:3M") << sized(Fault::StreamChunked, 3 * 1024 * 1024);
    QTest::newRow("stream of 1000 bytes")
        << QStringLiteral("stream:1000") << sized(Fault::Stream, 1000);
    Behaviour dripping{Fault::Drip};
    dripping.intervalMs = 250;
    QTest::newRow("drip") << QStringLiteral("drip:250") << std::optional<Behaviour>(dripping);

    // A default-constructed optional is empty, which is the expected result for each row below.
    const std::optional<Behaviour> rejected;
    QTest::newRow("status without a code") << QStringLiteral("status:") << rejected;
    QTest::newRow("status with text") << QStringLiteral("status:abc") << rejected;
    // Accepted codes run from 200 to 599, so 600 is the first one too high.
    QTest::newRow("status below 200") << QStringLiteral("status:100") << rejected;
    QTest::newRow("status above 599") << QStringLiteral("status:600") << rejected;
    QTest::newRow("unknown word") << QStringLiteral("explode") << rejected;
    QTest::newRow("stream without a size") << QStringLiteral("stream") << rejected;
    QTest::newRow("stream of 0 bytes") << QStringLiteral("stream:0") << rejected;
    QTest::newRow("stream of a negative size") << QStringLiteral("stream:-5") << rejected;
    QTest::newRow("stream in an unknown unit") << QStringLiteral("stream:1T") << rejected;
    // The limit is tried through the chunked form, so it has to hold there and not only for the
    // plain "stream" word.
    QTest::newRow("stream above 64 GiB") << QStringLiteral("stream-chunked:65G") << rejected;
    QTest::newRow("drip without interval") << QStringLiteral("drip:") << rejected;
    QTest::newRow("drip of 0 ms") << QStringLiteral("drip:0") << rejected;
    // "hang" takes no value, and one given anyway refuses the word instead of being ignored.
    QTest::newRow("status with a size") << QStringLiteral("hang:5") << rejected;
    QTest::newRow("empty") << QString() << rejected;
}

// Two optionals are equal when both are empty or both hold equal values, so a refused word cannot
// pass for one that gave a default Behaviour.
void TestFaultFlags::parsesFaultWords()
{
    QFETCH(QString, text);
    QFETCH(std::optional<Behaviour>, expected);
    QCOMPARE(parseFault(text), expected);
}

// Parsing text needs no window system, so a plain core application is enough.
QTEST_GUILESS_MAIN(TestFaultFlags)
#include "tst_standin_faultflags.moc"
