// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP answer reader on its own: answers fed in chunks of every size, each bound at and over
// its limit, and framing that is no HTTP.

#include "core/httpresponsereader.h"

#include <QTest>

#include <algorithm>

using namespace nubeska;
using Failure = HttpResponseReader::Failure;

// Test data columns keep their values as variants, so the enum is registered as a metatype. This
// stands at global scope, outside the unnamed namespace, because the macro specialises a Qt
// template.
Q_DECLARE_METATYPE(HttpResponseReader::Failure)

namespace {

// The body limit given to every reader here. Rows below spell it out by hand as 1000, 1001 and hex
// 3E8, so a new value means changing those rows too.
constexpr qint64 Cap = 1000;
constexpr qsizetype LineMax = HttpResponseReader::maxLineBytes;

/// Feeds `bytes` in pieces of `chunk` bytes (0: whole), then the connection's end when `close`.
HttpResponseReader read(const QByteArray &bytes, qsizetype chunk = 0, bool close = true)
{
    // Pieces are fed to the end without looking at the reader's state, so a reader that is done or
    // has failed early still gets the rest and must keep its result.
    HttpResponseReader reader(Cap);
    // The floor of 1 keeps the step above zero for empty input, where the loop does not run at all
    // and only the end of the connection reaches the reader.
    const qsizetype step = chunk > 0 ? chunk : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype pos = 0; pos < bytes.size(); pos += step)
        reader.feed(QByteArrayView(bytes).sliced(pos, std::min(step, bytes.size() - pos)));
    if (close)
        reader.finish();
    return reader;
}

// Each line passed in must bring its own line ending; this adds only the status line and the blank
// line that ends the head. With no lines the body has no framing and runs until the connection
// ends.
QByteArray head(const QByteArray &lines)
{
    return "HTTP/1.1 200 OK\r\n" + lines + "\r\n";
}

/// A head of exactly `total` bytes with a zero length, in lines of at most 8000 bytes.
QByteArray headOfSize(qsizetype total)
{
    QByteArray bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n";
    // The 2 is the closing blank line. A total of 65536 starts at 36 bytes, takes eight lines of
    // 8012, then one of 1402, and the blank line fills it up. That is ten header lines, far below
    // the bound on their number.
    for (int i = 0; bytes.size() + 2 < total; ++i) {
        const QByteArray name = "X-Fill-" + QByteArray::number(i) + ": ";
        const qsizetype room = total - 2 - bytes.size() - name.size() - 2;
        qsizetype fill = std::min<qsizetype>(room, 8000);
        // A further line costs at least 12 bytes for its name and ending, so a smaller rest could
        // not be filled exactly. With a room of 8005, 5 bytes would be left; cutting the fill to
        // 7984 leaves 21, which the next line takes with 9 bytes of value.
        if (room - fill > 0 && room - fill < 16) // leave room for one more line
            fill -= 16;
        bytes += name + QByteArray(fill, 'a') + "\r\n";
    }
    bytes += "\r\n";
    // Very small totals cannot be met, as the first fill line alone needs 12 bytes. The check is
    // compiled out where Qt's asserts are off.
    Q_ASSERT(bytes.size() == total);
    return bytes;
}

// The names differ, so no fields are joined, and the lines are so short that a hundred of them
// stay far from the size bounds. Only the count of lines can make the reader fail.
QByteArray headerLines(int count)
{
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    return lines;
}

} // namespace

// Qt Test pairs each test with the function of the same name plus _data and runs it once per row,
// so the two must be renamed together. Values must be streamed in the order and type of the
// columns.
class HttpResponseReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void goodAnswersReadTheSameInEveryChunking_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");

        QTest::newRow("with a length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                          "Content-Length: 5\r\n\r\nhello")
            << 200 << QByteArray("hello") << QByteArray("text/html; charset=utf-8");
        // The surplus "llo" is no error: the answer is done after "he", also when the rest arrives
        // in later pieces.
        QTest::newRow("bytes after the length are not read")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello") << 200
            << QByteArray("he") << QByteArray();
        QTest::newRow("lines ended by LF alone, blanks around values")
            << QByteArray("HTTP/1.1 200 OK\nContent-Type:  \timage/png \t\nContent-Length:3\n\nabc")
            << 200 << QByteArray("abc") << QByteArray("image/png");
        // The chunked coding wins over the length of 99, which would otherwise end as cut short.
        // Leading zeros are allowed, so 00000A is 10, the size of ", chunked.", and blanks may
        // stand between a size and its extension.
        QTest::newRow("chunked, with extensions and trailers")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n"
                          "\r\n5;name=value\r\nhello\r\n00000A \t;x\r\n, chunked.\r\n"
                          "0\r\nX-Trailer: 1\r\nX-Other: 2\r\n\r\n")
            << 200 << QByteArray("hello, chunked.") << QByteArray();
        // Hex 1A is 26, one byte per letter. The name of the coding is matched without regard to
        // case as well.
        QTest::newRow("chunked, upper-case sizes")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                          "1A\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n\r\n")
            << 200 << QByteArray("abcdefghijklmnopqrstuvwxyz") << QByteArray();
        QTest::newRow("until the connection ends")
            << QByteArray("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nto the end") << 200
            << QByteArray("to the end") << QByteArray("text/plain");
        QTest::newRow("no reason phrase, an error status")
            << QByteArray("HTTP/1.1 404\r\nContent-Length: 4\r\n\r\ngone") << 404
            << QByteArray("gone") << QByteArray();
        QTest::newRow("204 has no body")
            << QByteArray("HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n") << 204
            << QByteArray() << QByteArray();
        // Were the length of 50 believed, the reader would wait for a body and the close would
        // count as cut short.
        QTest::newRow("304 has no body, whatever its length says")
            << QByteArray("HTTP/1.1 304 Not Modified\r\nContent-Length: 50\r\n\r\n") << 304
            << QByteArray() << QByteArray();
        QTest::newRow("interim answers are skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: x\r\n\r\n"
                          "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
            << 200 << QByteArray("ok") << QByteArray();
        QTest::newRow("a repeated length that agrees")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc")
            << 200 << QByteArray("abc") << QByteArray();
        // Names match in any case, and the values are joined in the order they came, with a comma
        // and a blank.
        QTest::newRow("repeated fields are joined")
            << QByteArray("HTTP/1.1 200 OK\r\ncontent-TYPE: text/html\r\nContent-Type: x\r\n"
                          "Content-Length: 0\r\n\r\n")
            << 200 << QByteArray() << QByteArray("text/html, x");
        QTest::newRow("a body of exactly the cap")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n" + QByteArray(Cap, 'b')) << 200
            << QByteArray(Cap, 'b') << QByteArray();
    }

    void goodAnswersReadTheSameInEveryChunking()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // Single bytes split every CR from its LF and every number between its digits; 0 gives the
        // whole answer at once.
        for (const qsizetype chunk : {1, 2, 3, 7, 64, 0}) {
            const HttpResponseReader reader = read(bytes, chunk);
            // The row's name does not tell which chunk size failed, so the message does.
            QVERIFY2(
                reader.isDone(),
                qPrintable(
                    QStringLiteral("in chunks of %1: %2").arg(chunk).arg(reader.errorString())));
            QVERIFY(reader.headReceived());
            QCOMPARE(reader.statusCode(), status);
            QCOMPARE(reader.body(), body);
            QCOMPARE(reader.bodyBytesRead(), body.size());
            QCOMPARE(reader.header("content-type"), contentType);
        }
    }

    void anAnswerWithItsLengthIsDoneBeforeTheConnectionEnds()
    {
        // With the close left out, finish() is not called, so being done can come only from the
        // length or the last chunk. The third answer has neither and has to stay in its body.
        const HttpResponseReader withLength =
            read("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 5, false);
        QVERIFY(withLength.isDone());
        const HttpResponseReader chunked = read(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", 5, false);
        QVERIFY(chunked.isDone());
        const HttpResponseReader untilClose = read("HTTP/1.1 200 OK\r\n\r\nok", 5, false);
        QCOMPARE(untilClose.state(), HttpResponseReader::State::Body);
    }

    void everyBoundHoldsAtItsLimitAndFailsOverIt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Failure>("failure"); // None: read whole

        // "HTTP/1.1 200 " takes 13 bytes, so the line is exactly at the limit with its CR LF not
        // counted. One more letter in the next row breaks it.
        const QByteArray reason = QByteArray(LineMax - 13, 'r');
        QTest::newRow("status line at 8 KiB")
            << "HTTP/1.1 200 " + reason + "\r\nContent-Length: 0\r\n\r\n"
            << Failure::None;
        QTest::newRow("status line over 8 KiB")
            << "HTTP/1.1 200 " + reason + "r\r\nContent-Length: 0\r\n\r\n"
            << Failure::Malformed;
        const QByteArray value = QByteArray(LineMax - 3, 'v');
        QTest::newRow("header line at 8 KiB") << head("X: " + value + "\r\n") << Failure::None;
        // One byte too long but with an ending one byte shorter, this line takes as many bytes as
        // the allowed one above. A limit that counted the line ending would let it pass.
        QTest::newRow("header line over 8 KiB, ended by LF alone")
            << head("X: " + value + "v\n") << Failure::Malformed;
        QTest::newRow("100 header lines") << head(headerLines(100)) << Failure::None;
        QTest::newRow("101 header lines") << head(headerLines(101)) << Failure::Malformed;
        QTest::newRow("head of 64 KiB") << headOfSize(64 * 1024) << Failure::None;
        QTest::newRow("head over 64 KiB") << headOfSize(64 * 1024 + 1) << Failure::Malformed;
        // 60 and 41 lines are each within the bound, but they add up to 101: an interim answer
        // does not start the count afresh.
        QTest::newRow("interim answers count against the head")
            << QByteArray("HTTP/1.1 100 Continue\r\n" + headerLines(60) + "\r\n" +
                          head(headerLines(41)))
            << Failure::Malformed;
        // The Transfer-Encoding line counts too: 1 + 49 + 50 makes 100, and one more trailer in
        // the next row makes 101.
        QTest::newRow("100 lines of headers and trailers")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + headerLines(49) +
                          "\r\n0\r\n" + headerLines(50) + "\r\n")
            << Failure::None;
        QTest::newRow("101 lines of headers and trailers")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + headerLines(49) +
                          "\r\n0\r\n" + headerLines(51) + "\r\n")
            << Failure::Malformed;
        QTest::newRow("a length of the cap")
            << head("Content-Length: 1000\r\n") + QByteArray(Cap, 'b') << Failure::None;
        // The declared length alone decides, so this is too large and not cut short, though no
        // body byte came.
        QTest::newRow("a length over the cap, no body sent")
            << head("Content-Length: 1001\r\n") << Failure::TooLarge;
        // Hex 3E8 is 3 * 256 + 14 * 16 + 8 = 1000, the cap.
        QTest::newRow("chunked, the cap in chunks")
            << head("Transfer-Encoding: chunked\r\n") + "3E8\r\n" + QByteArray(Cap, 'b') +
                   "\r\n0\r\n\r\n"
            << Failure::None;
        // Each chunk is within the cap, so only the running sum of 1001 can fail.
        QTest::newRow("chunked, one byte over the cap in two chunks")
            << head("Transfer-Encoding: chunked\r\n") + "3E8\r\n" + QByteArray(Cap, 'b') +
                   "\r\n1\r\nb\r\n0\r\n\r\n"
            << Failure::TooLarge;
        QTest::newRow("until the end, one byte over the cap")
            << head({}) + QByteArray(Cap + 1, 'b') << Failure::TooLarge;
    }

    void everyBoundHoldsAtItsLimitAndFailsOverIt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Failure, failure);
        for (const qsizetype chunk : {1, 1000, 0}) {
            const HttpResponseReader reader = read(bytes, chunk);
            QCOMPARE(reader.failure(), failure);
            QCOMPARE(reader.isDone(), failure == Failure::None);
            // A failed reader hands out no partial body, even where a thousand good bytes came
            // before the failure.
            if (failure != Failure::None) {
                QVERIFY(!reader.errorString().isEmpty());
                QVERIFY(reader.body().isEmpty());
            }
        }
    }

    void aLineThatNeverEndsFailsWithinItsBound_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("status line") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("header line") << QByteArray("HTTP/1.1 200 OK\r\nX: ");
        QTest::newRow("chunk size line")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1;");
        // The empty start is a mark for the test below: it sends whole short lines without end
        // instead of one endless line.
        QTest::newRow("header lines for ever") << QByteArray();
    }

    void aLineThatNeverEndsFailsWithinItsBound()
    {
        // As a hostile server sends it, in the pieces a socket read gives.
        QFETCH(QByteArray, start);
        HttpResponseReader reader(Cap);
        reader.feed(start.isEmpty() ? QByteArray("HTTP/1.1 200 OK\r\n") : start);
        // Each piece holds 50 lines of 20 bytes, so the third one passes the bound of 100 lines.
        // The other rows send no line end at all, and the reader has to fail while the line is
        // still open.
        const QByteArray piece = start.isEmpty() ? QByteArray("X-Again: and again\r\n").repeated(50)
                                                 : QByteArray(4096, 'x');
        qint64 fed = 0;
        // The 1 MiB stop ends the loop should the reader never fail; the check after it then
        // reports that.
        while (!reader.hasFailed() && fed < 1024 * 1024) {
            reader.feed(piece);
            fed += piece.size();
        }
        QVERIFY(reader.hasFailed());
        QCOMPARE(reader.failure(), Failure::Malformed);
        // The piece in which the reader fails is counted whole, hence one piece of slack over the
        // 64 KiB.
        QVERIFY2(fed <= 64 * 1024 + piece.size(), qPrintable(QString::number(fed)));
        reader.feed(piece); // nothing more is read
        QVERIFY(reader.hasFailed());
    }

    void badFramingFails_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Failure>("failure");
        const QByteArray chunked = head("Transfer-Encoding: chunked\r\n");
        // Taking a QByteArray turns literals and joined strings into the exact type of the column,
        // which the streaming of test data requires.
        const auto row = [](const char *name, const QByteArray &bytes, Failure failure) {
            QTest::newRow(name) << bytes << failure;
        };
        row("no status line", "hello\r\n\r\n", Failure::Malformed);
        row("HTTP/2", "HTTP/2 200 OK\r\n\r\n", Failure::Malformed);
        row("another protocol", "ICY 200 OK\r\n\r\n", Failure::Malformed);
        row("a two-digit status", "HTTP/1.1 20 OK\r\n\r\n", Failure::Malformed);
        row("status 000", "HTTP/1.1 000 OK\r\n\r\n", Failure::Malformed);
        row("no blank after the status", "HTTP/1.1 200OK\r\n\r\n", Failure::Malformed);
        row("a folded header line", head("X: a\r\n b\r\n"), Failure::Malformed);
        row("a header line without a colon", head("no colon here\r\n"), Failure::Malformed);
        row("a blank in a header name", head("Bad Name: x\r\n"), Failure::Malformed);
        row("an empty header name", head(": x\r\n"), Failure::Malformed);
        row("a length that is no number", head("Content-Length: abc\r\n"), Failure::Malformed);
        row("a negative length", head("Content-Length: -1\r\n"), Failure::Malformed);
        // Six bytes follow, enough for either length, so the failure comes from the disagreement
        // and not from missing data.
        row("lengths that disagree", head("Content-Length: 5, 6\r\n") + "hello!",
            Failure::Malformed);
        // Digits that overflow count as too large, unlike "abc" above, which is malformed.
        row("a length beyond any number", head("Content-Length: 99999999999999999999999\r\n"),
            Failure::TooLarge);
        row("a compressed transfer", head("Transfer-Encoding: gzip, chunked\r\n"),
            Failure::Malformed);
        row("an empty chunk size", chunked + "\r\nhello\r\n0\r\n\r\n", Failure::Malformed);
        row("a chunk size that is no hex", chunked + "g\r\nhello\r\n0\r\n\r\n", Failure::Malformed);
        row("a chunk size with 0x", chunked + "0x5\r\nhello\r\n0\r\n\r\n", Failure::Malformed);
        row("a blank before a chunk size", chunked + " 5\r\nhello\r\n0\r\n\r\n",
            Failure::Malformed);
        row("a negative chunk size", chunked + "-5\r\nhello\r\n0\r\n\r\n", Failure::Malformed);
        row("text after a chunk size", chunked + "5 x\r\nhello\r\n0\r\n\r\n", Failure::Malformed);
        row("a chunk size that overflows", chunked + "1FFFFFFFFFFFFFFFF5\r\nhello\r\n",
            Failure::TooLarge);
        // The largest signed 64-bit number still parses, but adding anything to it overflows, so
        // the comparison with the cap has to come out right without such a sum.
        row("a chunk size at the largest number", chunked + "7FFFFFFFFFFFFFFF\r\nhello\r\n",
            Failure::TooLarge);
        row("chunk data longer than its size", chunked + "5\r\nhello!\r\n0\r\n\r\n",
            Failure::Malformed);
        row("a malformed trailer", chunked + "0\r\nno colon\r\n\r\n", Failure::Malformed);
        // From here on the bytes are good as far as they go; the failure comes from finish(),
        // which read() calls by default.
        row("closed in the head", "HTTP/1.1 200 OK\r\nContent-Le", Failure::CutShort);
        row("closed before the length's end", head("Content-Length: 9\r\n") + "hello",
            Failure::CutShort);
        row("closed inside a chunk", chunked + "9\r\nhello", Failure::CutShort);
        // All the data has come, but without the chunk of size 0 the reader cannot know that it is
        // whole.
        row("closed before the last chunk", chunked + "5\r\nhello\r\n", Failure::CutShort);
        row("closed in the trailers", chunked + "0\r\nX: 1\r\n", Failure::CutShort);
        row("closed without a byte", QByteArray(), Failure::CutShort);
    }

    void badFramingFails()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Failure, failure);
        for (const qsizetype chunk : {1, 0}) {
            const HttpResponseReader reader = read(bytes, chunk);
            QCOMPARE(reader.failure(), failure);
            QVERIFY(!reader.errorString().isEmpty());
        }
    }
};

// The reader is fed by direct calls and needs no event loop, so no application object is made.
QTEST_APPLESS_MAIN(HttpResponseReaderTest)
#include "tst_http_response_reader.moc"
