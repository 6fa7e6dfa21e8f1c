// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecastpage.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace standin {

namespace {

// Builds the bytes of a forecast page from a row, a column and a run stamp, and works out which
// run is the newest at a given moment. Run stamps are the link between the parts: latestRun()
// writes one, and parseRunStamp() turns one back into a UTC time or rejects it. forecastPage()
// puts its whole text together as a QString and encodes it once, at the end, through toLatin2().
// The functions share only constants, so the order of calls does not matter.
constexpr int PublishDelayHours = 5;

// The non-ASCII letters the page uses, with their ISO-8859-2 bytes.
constexpr std::array<std::pair<char16_t, unsigned char>, 19> Latin2Letters{{
    {u'Ą', 0xA1}, {u'ą', 0xB1}, {u'Ć', 0xC6}, {u'ć', 0xE6}, {u'Ę', 0xCA},
    {u'ę', 0xEA}, {u'Ł', 0xA3}, {u'ł', 0xB3}, {u'Ń', 0xD1}, {u'ń', 0xF1},
    {u'Ó', 0xD3}, {u'ó', 0xF3}, {u'Ś', 0xA6}, {u'ś', 0xB6}, {u'Ź', 0xAC},
    {u'ź', 0xBC}, {u'Ż', 0xAF}, {u'ż', 0xBF}, {u'°', 0xB0},
}};

} // namespace

// Going back by the delay first and rounding down to a multiple of six afterwards also gets the
// date right. At 04:30 UTC on 2 March the shifted time is 23:30 on 1 March, and 23 / 6 * 6 gives
// 18, so the stamp ends in 0118.
QString latestRun(const QDateTime &nowUtc)
{
    const QDateTime published = nowUtc.toUTC().addSecs(-PublishDelayHours * 3600);
    const int runHour = published.time().hour() / 6 * 6;
    return published.date().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1").arg(runHour, 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> parseRunStamp(const QString &runStamp)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})$"));
    const QRegularExpressionMatch match = form.match(runStamp);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    const int hour = match.captured(4).toInt();
    // The pattern only proves that there are digits, so a month 13 or a 30 February is caught
    // here. Hours other than 00, 06, 12 and 18 pass.
    if (!date.isValid() || hour > 23)
        return std::nullopt;
    return QDateTime(date, QTime(hour, 0), Qt::UTC);
}

QByteArray toLatin2(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(char(c.unicode()));
            continue;
        }
        // Stays '?' unless the table has the letter, so new page text with another non-ASCII
        // letter needs an entry there. The loop sees UTF-16 units, so a character made of a
        // surrogate pair gives two question marks.
        char byte = '?';
        for (const auto &[letter, code] : Latin2Letters) {
            if (letter == c.unicode())
                byte = char(code);
        }
        out.append(byte);
    }
    return out;
}

QByteArray forecastPage(const QString &row, const QString &col, const QString &runStamp)
{
    const std::optional<QDateTime> run = parseRunStamp(runStamp);
    QString script;
    if (run) {
        const QDate d = run->date();
        const int hour = run->time().hour();
        // The numbers lose their leading zeros while the strings keep them: for 2026030506 UM_MM
        // is 3 and UM_SMM is "03".
        script = QStringLiteral("var UM_YYYY=%1;var UM_MM=%2;var UM_DD=%3;var UM_ST=%4;")
                     .arg(d.year())
                     .arg(d.month())
                     .arg(d.day())
                     .arg(hour) +
                 QStringLiteral("var UM_SYYYY=\"%1\";var UM_SMM=\"%2\";var UM_SDD=\"%3\";"
                                "var UM_SST=\"%4\";")
                     .arg(runStamp.mid(0, 4), runStamp.mid(4, 2), runStamp.mid(6, 2),
                          runStamp.mid(8, 2));
    } else {
        script = QStringLiteral("var UM_YYYY=;var UM_MM=;var UM_DD=;var UM_ST=;"
                                "var UM_SYYYY=\"\";var UM_SMM=\"\";var UM_SDD=\"\";"
                                "var UM_SST=\"\";");
    }

    // Both values come in as free text and end up in element text and in a quoted attribute, so
    // markup characters and quotes have to be escaped first.
    const QString r = row.toHtmlEscaped();
    const QString c = col.toHtmlEscaped();
    const QString runText =
        run ? run->toString(QStringLiteral("yyyy-MM-dd HH")) + QStringLiteral(" UTC")
            : QStringLiteral("?");
    // The separators are written as &amp; because the path goes into an HTML attribute; a browser
    // turns them back into plain ampersands. Passing all three values in one arg() call keeps a
    // "%2" inside one of them from being replaced in turn.
    const QString chartPath = QStringLiteral("/um/metco/mgram_pict.php?ntype=0u&amp;fdate=%1&amp;"
                                             "row=%2&amp;col=%3&amp;lang=en")
                                  .arg(runStamp.toHtmlEscaped(), r, c);

    const QString html =
        QStringLiteral("<script language='JavaScript'>") + script +
        QStringLiteral("</script>\n"
                       "<html>\n<head>\n"
                       "<meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=iso-8859-2\">\n") +
        QStringLiteral("<title>Meteogram UM 4 km: wiersz %1, kolumna %2</title>\n").arg(r, c) +
        QStringLiteral("</head>\n<body>\n"
                       "<h1>Prognoza dla punktu siatki: wiersz %1, kolumna %2</h1>\n")
            .arg(r, c) +
        QStringLiteral("<p>Model UM, siatka 4 km, start: %1. Temperatura w °C, "
                       "ciśnienie w hPa.</p>\n")
            .arg(runText) +
        QStringLiteral("<p><img src=\"%1\" alt=\"meteogram\"></p>\n").arg(chartPath) +
        QStringLiteral("<p>Źródło: symulacja lokalna. Zażółć gęślą jaźń.</p>\n"
                       "</body>\n</html>\n");
    // The encoding has to agree with the charset named in the meta tag above.
    return toLatin2(html);
}

} // namespace standin
