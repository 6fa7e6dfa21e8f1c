// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "behaviour.h"

#include <QStringList>

#include <array>

namespace standin {

namespace {

// Translates the fault words of the command line into Behaviour values and writes the help text
// for them. Words with a size and words without an argument come from two tables, which the parser
// and the help both walk, so a new row reaches both. The words status, redirect and drip are
// handled in code and have their help lines written out separately. Input that fits none of these
// gives an empty optional.
struct FaultName
{
    const char *word;
    Fault fault;
    const char *help;
};

constexpr std::array<FaultName, 11> FaultNames{{
    {"none", Fault::None, "answer normally"},
    {"hang", Fault::Hang, "accept the request and never answer"},
    {"no-content-type", Fault::NoContentType, "normal body without a content-type header"},
    {"html", Fault::HtmlBody, "an HTML page (200, text/html) instead of the normal body"},
    {"bad-charset", Fault::BadCharset, "normal body sent as text/html; charset=x-unknown-charset"},
    {"truncated", Fault::Truncated, "announce a longer body than sent, then close"},
    {"huge-picture", Fault::HugePicture, "a small PNG claiming 30000x30000 pixels"},
    {"huge-body", Fault::HugeBody, "50 MiB of bytes sent as image/png"},
    {"cut-short", Fault::CutShort, "the normal body's first 3/4, under a length that matches"},
    {"endless-headers", Fault::NoHeaderEnd,
     "first answer: header lines for ever; later answers normal"},
    {"endless-headers-flood", Fault::NoHeaderEndFlood,
     "the same, the lines sent as fast as the client takes them"},
}};

// Faults that take a size: "stream:1G".
constexpr std::array<FaultName, 4> SizedFaultNames{{
    {"stream", Fault::Stream, "<size> bytes of filler under a Content-Length"},
    {"stream-close", Fault::StreamClose, "<size> bytes without a length, ended by closing"},
    {"stream-chunked", Fault::StreamChunked, "<size> bytes in chunked transfer encoding"},
    {"long-stamp", Fault::LongStamp, "the page with a UM_SYYYY of <size> digits"},
}};

// 64 GiB, the largest size accepted.
constexpr qint64 MaxStreamSize = qint64(64) << 30;

// "1024", "64K", "16M", "1G" (binary multiples); nothing for anything else or for 0.
std::optional<qint64> parseSize(const QString &text)
{
    // Only lower-case letters are tested because parseFault has lowered the text already: "1G"
    // arrives here as "1g".
    qint64 unit = 1;
    QString digits = text;
    if (digits.endsWith(QLatin1Char('k')))
        unit = qint64(1) << 10;
    else if (digits.endsWith(QLatin1Char('m')))
        unit = qint64(1) << 20;
    else if (digits.endsWith(QLatin1Char('g')))
        unit = qint64(1) << 30;
    // A unit of 1 means there was no letter, so there is nothing to cut off; "16m" becomes "16".
    if (unit != 1)
        digits.chop(1);
    bool ok = false;
    const qint64 count = digits.toLongLong(&ok, 10);
    // Dividing the limit instead of multiplying the count keeps the check itself from overflowing.
    // For "64g" the limit is 64 and passes, "65g" fails. A bare "g" leaves no digits and fails the
    // conversion.
    if (!ok || count <= 0 || count > MaxStreamSize / unit)
        return std::nullopt;
    return count * unit;
}

} // namespace

std::optional<Behaviour> parseFault(const QString &text)
{
    const QString word = text.trimmed().toLower();
    const qsizetype colon = word.indexOf(QLatin1Char(':'));
    // Without a colon the index is -1, for which left() returns the whole word.
    const QString name = word.left(colon);
    const QString argument = colon < 0 ? QString() : word.mid(colon + 1);
    if (colon >= 0 && name == QLatin1String("status")) {
        bool ok = false;
        const int status = argument.toInt(&ok);
        if (!ok || status < 200 || status > 599)
            return std::nullopt;
        return Behaviour{Fault::Status, status, 0};
    }
    if (colon >= 0 && name == QLatin1String("redirect")) {
        Behaviour redirect{Fault::Redirect};
        // The address as written: its path may be case-sensitive.
        redirect.location = text.trimmed().mid(colon + 1);
        // Only the first colon separates, so a location may contain more of them:
        // "redirect:/UM/A:b" gives "/UM/A:b". An empty location is refused.
        if (redirect.location.isEmpty())
            return std::nullopt;
        return redirect;
    }
    if (colon >= 0 && name == QLatin1String("drip")) {
        bool ok = false;
        const int interval = argument.toInt(&ok);
        // From one millisecond up to one hour between bytes.
        if (!ok || interval < 1 || interval > 3600 * 1000)
            return std::nullopt;
        Behaviour drip{Fault::Drip};
        drip.intervalMs = interval;
        return drip;
    }
    for (const FaultName &sized : SizedFaultNames) {
        // The colon is required, so "stream" alone passes this table by, is not found in the next
        // one either, and gives nothing.
        if (colon >= 0 && name == QLatin1String(sized.word)) {
            const std::optional<qint64> size = parseSize(argument);
            if (!size)
                return std::nullopt;
            Behaviour stream{sized.fault};
            stream.bodySize = *size;
            return stream;
        }
    }
    for (const FaultName &plain : FaultNames) {
        // Compares the whole word, argument included, so "hang:5" is not taken for "hang".
        if (word == QLatin1String(plain.word))
            return Behaviour{plain.fault, 200, 0};
    }
    return std::nullopt;
}

QString faultHelp()
{
    QStringList lines{
        QStringLiteral("  status:<code>         that status code with a small HTML error page, "
                       "never a Location")};
    for (const FaultName &name : FaultNames) {
        // The negative width pads on the right to 22 characters, which lines up the explanations.
        // The longest plain word, "endless-headers-flood", has 21.
        lines.append(QStringLiteral("  %1%2")
                         .arg(QLatin1String(name.word), -22)
                         .arg(QLatin1String(name.help)));
    }
    for (const FaultName &name : SizedFaultNames) {
        // The suffix is joined on before padding so that it counts towards the width:
        // "stream-chunked:<size>" takes 21 of the 22 characters.
        lines.append(QStringLiteral("  %1%2")
                         .arg(QLatin1String(name.word) + QStringLiteral(":<size>"), -22)
                         .arg(QLatin1String(name.help)));
    }
    lines.append(QStringLiteral("  %1%2")
                     .arg(QStringLiteral("drip:<ms>"), -22)
                     .arg(QStringLiteral("the normal answer, its body one byte every <ms>")));
    lines.append(QStringLiteral("  %1%2")
                     .arg(QStringLiteral("redirect:<location>"), -22)
                     .arg(QStringLiteral("status 302 with that Location header")));
    lines.append(QStringLiteral("  <size> is a number of bytes, or with K, M or G for KiB, MiB, "
                                "GiB (stream:1G)."));
    return lines.join(QLatin1Char('\n'));
}

} // namespace standin
