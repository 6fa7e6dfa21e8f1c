// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/charsets.h"
#include "core/httpclient.h"

#include <QTest>

#include <unicode/ucnv.h>

using namespace nubeska;

namespace {

// Checks how the text of an HTTP answer is obtained: the charset is read from the content type,
// then the body is decoded with it, by the project's own ISO-8859-2 table or by another converter.
// The helper here builds a successful answer in memory, so decoding is tested without a network. A
// null content type leaves the header out, which differs from a header that names no charset. In
// the tables a null expected text means that there must be no result.
HttpResponse answer(const QByteArray &contentType, const QByteArray &body)
{
    HttpResponse response;
    response.statusCode = 200;
    // Tests for null, not for empty, so an empty content type would still be stored as a header.
    if (!contentType.isNull())
        response.headers.insert("content-type", contentType);
    response.body = body;
    return response;
}

} // namespace

class PageTextTest : public QObject
{
    Q_OBJECT

private slots:
    void charsetParameter_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("charset"); // null: none
        QTest::newRow("plain") << "text/html; charset=ISO-8859-2"
                               << "ISO-8859-2";
        QTest::newRow("no blank, upper case") << "text/html;CHARSET=utf-8"
                                              << "utf-8";
        QTest::newRow("blanks and tabs around =") << "text/html ;\tcharset \t= \tUTF-8"
                                                  << "UTF-8";
        QTest::newRow("quoted") << "text/html; charset=\"windows-1250\""
                                << "windows-1250";
        // A missing closing quote is tolerated, and the value runs to the end of the text.
        QTest::newRow("quote left open") << "text/html; charset=\"latin2"
                                         << "latin2";
        QTest::newRow("followed by another parameter")
            << "text/html; charset=ISO-8859-2; format=flowed"
            << "ISO-8859-2";
        QTest::newRow("after another parameter") << "text/html; format=flowed; charset=ISO-8859-2"
                                                 << "ISO-8859-2";
        QTest::newRow("ends at a blank") << "text/html; charset=UTF-8 trailing"
                                         << "UTF-8";
        QTest::newRow("none") << "text/html" << QString();
        // The parameter counts only after a semicolon; without one, the word belongs to the media
        // type.
        QTest::newRow("no semicolon before it") << "text/html charset=UTF-8" << QString();
        QTest::newRow("empty value") << "text/html; charset=" << QString();
        // An empty value does not end the search, so a later usable parameter is still found.
        QTest::newRow("empty quotes, then a real one") << "text/html; charset=\"\"; charset=UTF-8"
                                                       << "UTF-8";
        // The whole parameter name must match, not just its ending.
        QTest::newRow("other parameter ending in charset")
            << "text/html; xcharset=koi8-r; charset=UTF-8"
            << "UTF-8";
        QTest::newRow("no equals sign") << "text/html; charset UTF-8" << QString();
        QTest::newRow("empty") << "" << QString();
    }

    void charsetParameter()
    {
        QFETCH(QString, contentType);
        QFETCH(QString, charset);
        // The qualification is needed: inside the class, the plain name means this test slot,
        // which hides the function under test.
        const std::optional<QString> found = nubeska::charsetParameter(contentType);
        // Null is tested instead of empty, because an empty charset name and no charset are
        // different answers.
        QCOMPARE(found.has_value(), !charset.isNull());
        if (found)
            QCOMPARE(*found, charset);
    }

    void latin2MatchesTheStandardTableForEveryByte()
    {
        // The size is given explicitly, as the array holds a zero byte that must be converted like
        // the others.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        // ICU's converter as the reference.
        UErrorCode status = U_ZERO_ERROR;
        UConverter *icu = ucnv_open("ISO-8859-2", &status);
        QVERIFY(U_SUCCESS(status));
        QString reference(256, Qt::Uninitialized);
        // The output fills the buffer exactly, leaving no room for a terminator. ICU reports that
        // as a warning, which U_SUCCESS still accepts. The cast works because QChar and UChar are
        // both 16 bits wide.
        const int32_t length = ucnv_toUChars(icu, reinterpret_cast<UChar *>(reference.data()), 256,
                                             all.constData(), 256, &status);
        // Closed before the checks, since a failed one returns and would leak the converter.
        ucnv_close(icu);
        QVERIFY(U_SUCCESS(status));
        QCOMPARE(length, 256);
        QCOMPARE(charsets::decodeLatin2(all), reference);
        // A fixed sample that does not depend on ICU: a3 is Ł, f3 is ó, bf is ż, ea is ę and b1 is
        // ą.
        QCOMPARE(charsets::decodeLatin2("\xa3\xf3\xbf\xea\xb1"), QStringLiteral("Łóżęą"));
        QCOMPARE(charsets::decodeLatin2({}), QString());
    }

    void latin2Names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("latin2");
        QTest::newRow("IANA name") << "ISO-8859-2" << true;
        QTest::newRow("lower case") << "iso-8859-2" << true;
        QTest::newRow("alias latin2") << "Latin2" << true;
        QTest::newRow("alias l2") << "L2" << true;
        QTest::newRow("alias iso-ir-101") << "iso-ir-101" << true;
        QTest::newRow("Latin-1") << "ISO-8859-1" << false;
        QTest::newRow("Windows Central European") << "windows-1250" << false;
        // The name is compared as a whole; one that merely begins with ISO-8859-2 is another
        // charset.
        QTest::newRow("prefix only") << "ISO-8859-22" << false;
    }

    void latin2Names()
    {
        QFETCH(QString, name);
        QFETCH(bool, latin2);
        QCOMPARE(charsets::isLatin2(name), latin2);
    }

    void bodyIsDecodedInTheNamedCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // null: cannot be decoded
        // The d is written as \x64 because a plain d after \xf3 would be read as a further hex
        // digit.
        QTest::newRow("ISO-8859-2") << QByteArray("text/html; charset=ISO-8859-2")
                                    << QByteArray("\xa3\xf3\x64\xbc") << "Łódź";
        // The same word as above, but ź is 9f here and bc in ISO-8859-2, so mixing up the two
        // charsets shows in the last letter.
        QTest::newRow("windows-1250, through ICU") << QByteArray("text/html; charset=windows-1250")
                                                   << QByteArray("\xa3\xf3\x64\x9f") << "Łódź";
        QTest::newRow("no charset: Latin-1")
            << QByteArray("text/html") << QByteArray("\xa3\xf3") << "£ó";
        QTest::newRow("no content type: Latin-1") << QByteArray() << QByteArray("\xe9") << "é";
        QTest::newRow("UTF-8") << QByteArray("text/html; charset=utf-8")
                               << QByteArray("\xc5\x81\xc3\xb3") << "Łó";
        // The mark is dropped from the text. The literal is split because a and b would otherwise
        // continue the hex escape \xbf.
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("text/html; charset=UTF-8")
                                                      << QByteArray("\xef\xbb\xbf"
                                                                    "ab")
                                                      << "ab";
        QTest::newRow("KOI8-R, through ICU")
            << QByteArray("text/html; charset=koi8-r") << QByteArray("\xf0\xd2\xcf") << "Про";
        QTest::newRow("Shift_JIS")
            << QByteArray("text/html; charset=Shift_JIS") << QByteArray("a\x82\xa0") << "aあ";
        // 82 opens a two-byte character whose second byte is missing. The decoding fails as a
        // whole instead of returning the a before it.
        QTest::newRow("Shift_JIS cut off in a character")
            << QByteArray("text/html; charset=Shift_JIS") << QByteArray("a\x82") << QString();
        // Refused although the body is plain ASCII: the result must not depend on the settings of
        // the machine.
        QTest::newRow("the system's charset by name")
            << QByteArray("text/html; charset=locale") << QByteArray("abc") << QString();
        // 81 opens a two-byte character, but 20 cannot be its second byte.
        QTest::newRow("invalid in Shift_JIS")
            << QByteArray("text/html; charset=Shift_JIS") << QByteArray("a\x81\x20") << QString();
        QTest::newRow("invalid UTF-8")
            << QByteArray("text/html; charset=utf-8") << QByteArray("a\xff") << QString();
        // Latin-1 is the fallback only when no charset is named. A name that is not recognised
        // gives no text.
        QTest::newRow("unknown charset")
            << QByteArray("text/html; charset=x-unknown-charset") << QByteArray("abc") << QString();
    }

    void bodyIsDecodedInTheNamedCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const std::optional<QString> decoded = decodeBodyText(answer(contentType, body));
        // Checked before the text, so a failed decoding is not mistaken for an empty body.
        QCOMPARE(decoded.has_value(), !text.isNull());
        if (decoded)
            QCOMPARE(*decoded, text);
    }
};

QTEST_GUILESS_MAIN(PageTextTest)
#include "tst_page_text.moc"
