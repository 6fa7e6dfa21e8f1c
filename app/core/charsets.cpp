// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "charsets.h"

#include <QStringConverter>
#include <QStringList>

#include <array>

namespace nubeska::charsets {

namespace {

// 0xA0 to 0xFF; below that ISO-8859-2 is the same as Latin-1.
constexpr std::array<char16_t, 96> upperHalf{
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

} // namespace

std::optional<QString> decodePage(const QByteArray &body,
                                  const std::optional<QByteArray> &contentType)
{
    QString charset = QStringLiteral("ISO-8859-1");
    if (contentType) {
        if (const auto named = charsetParameter(QString::fromLatin1(*contentType)))
            charset = *named;
    }
    return decode(body, charset);
}

std::optional<QString> decode(const QByteArray &bytes, const QString &charset)
{
    if (isLatin2(charset))
        return decodeLatin2(bytes);
    const QByteArray name = charset.toLatin1();
    const std::optional<QStringConverter::Encoding> own =
        QStringConverter::encodingForName(name.constData());
    // "Locale" would decode in whatever charset the user's system has: no charset of a page.
    if (own == QStringConverter::System)
        return std::nullopt;
    // Qt's own decoders keep a sequence cut off at the end for a next call; ICU's converters
    // (every other name) are told there is none, so that it counts as an error.
    QStringDecoder decoder(name.constData(), own ? QStringConverter::Flag::Default
                                                 : QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> charsetParameter(QStringView contentType)
{
    // What the expression ;\s*charset\s*=\s*"?([^";\s]+) (case-insensitive) finds, read by hand:
    // a page load then needs no regular expression engine at all.
    const auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    const qsizetype size = contentType.size();
    const auto skipSpace = [&](qsizetype i) {
        while (i < size && isSpace(contentType.at(i)))
            ++i;
        return i;
    };
    const QLatin1String name("charset");
    for (qsizetype semicolon = contentType.indexOf(u';'); semicolon >= 0;
         semicolon = contentType.indexOf(u';', semicolon + 1)) {
        qsizetype i = skipSpace(semicolon + 1);
        if (contentType.mid(i, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        i = skipSpace(i + name.size());
        if (i >= size || contentType.at(i) != u'=')
            continue;
        i = skipSpace(i + 1);
        if (i < size && contentType.at(i) == u'"')
            ++i;
        qsizetype end = i;
        while (end < size && !isSpace(contentType.at(end)) && contentType.at(end) != u'"' &&
               contentType.at(end) != u';')
            ++end;
        if (end > i)
            return contentType.mid(i, end - i).toString();
    }
    return std::nullopt;
}

bool isLatin2(const QString &charset)
{
    // The IANA name and its registered aliases.
    static const QStringList names{QStringLiteral("ISO-8859-2"),      QStringLiteral("ISO_8859-2"),
                                   QStringLiteral("ISO_8859-2:1987"), QStringLiteral("iso-ir-101"),
                                   QStringLiteral("latin2"),          QStringLiteral("l2"),
                                   QStringLiteral("csISOLatin2"),     QStringLiteral("ISO8859-2")};
    return names.contains(charset.trimmed(), Qt::CaseInsensitive);
}

QString decodeLatin2(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = byte < 0xA0 ? QChar(char16_t(byte)) : QChar(upperHalf[byte - 0xA0]);
    }
    return text;
}

} // namespace nubeska::charsets
