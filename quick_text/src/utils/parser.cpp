// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utils/parser.h"

#include "constants/constants.h"
#include "utils/markupscanner.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <iostream>

namespace quick_text {

namespace {

// Reads inline markup into a tree of styled runs and opens link targets. parseText() settles the
// base colour, then _parseRecursively() walks the scanner's matches, keeps the text between them
// as plain runs and parses enclosed text again with a changed style. For a bracket form the target
// decides, in this order: a leading # means a hex colour, a target accepted by isLinkTarget() a
// link, anything else a colour name. The base style set at construction is the only state, and
// _launchUrl() does not use it.
constexpr int kBold = 700;

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isTargetCharacter(QChar c)
{
    return isAsciiLetter(c) || c == u':' || c == u'/' || c == u'.' || c == u'-' || c == u'_';
}

void writeConsoleLine(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

} // namespace

Parser::Parser(const TextStyle &baseStyle)
    : m_baseStyle(baseStyle)
{
}

QString Parser::markupPattern()
{
    // The markup expression, "(\*\*(.*?)\*\*)|(\*(.*?)\*)|(_(.*?)_)|(~(.*?)~)|
    // (\[(.*?)\]\(((#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{8}))|[a-zA-Z:/.\-_]+)\))", with "." written out:
    // PCRE's "." would match CR, U+2028 and U+2029, and a form must not span any line break.
    const QString any = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
    QString p = QStringLiteral(
        "(\\*\\*(ANY*?)\\*\\*)|(\\*(ANY*?)\\*)|(_(ANY*?)_)|(~(ANY*?)~)|"
        "(\\[(ANY*?)\\]\\(((#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{8}))|[a-zA-Z:/.\\-_]+)\\))");
    p.replace(QStringLiteral("ANY"), any);
    return p;
}

TextRun Parser::parseText(const QString &text) const
{
    TextStyle style = m_baseStyle;
    if (!style.color.isValid())
        style.color = QColor::fromRgba(kBlack);
    return TextRun::root(style, _parseRecursively(text, style));
}

QList<TextRun> Parser::_parseRecursively(const QString &text, const TextStyle &style) const
{
    using Form = MarkupMatch::Form;
    QList<TextRun> runs;
    qsizetype position = 0;

    MarkupScanner scanner(text);
    // Going on from the end of each match keeps the scanner's rule that calls never go back. "a
    // *b* c" gives "a " as a plain run, "b" in an italic group and " c" from the remainder after
    // the loop.
    while (const std::optional<MarkupMatch> m = scanner.next(position)) {
        if (m->start > position)
            runs.append(TextRun::plain(text.mid(position, m->start - position), style));

        // May be empty: "**" alone matches as an italic form with nothing inside and leaves an
        // empty group. It is shorter than the text by at least the two delimiters, so the
        // recursion ends.
        const QString enclosed = text.mid(m->innerStart, m->innerEnd - m->innerStart);
        TextStyle derived;
        switch (m->form) {
        case Form::Bold:
            derived = style.withWeight(kBold);
            break;
        case Form::Italic:
            derived = style.withItalic(true);
            break;
        case Form::Underline:
            // Decoration is a single value, so an inner form replaces the outer one: in _a ~b~_
            // the b is struck through, not underlined.
            derived = style.withDecoration(TextDecoration::Underline);
            break;
        case Form::Strike:
            derived = style.withDecoration(TextDecoration::LineThrough);
            break;
        case Form::Bracket: {
            const QString target = text.mid(m->targetStart, m->targetEnd - m->targetStart);
            if (target.startsWith(u'#')) {
                derived = style.withColor(_parseHexColor(target));
            } else if (isLinkTarget(target)) {
                const TextStyle linkStyle = style.withColor(QColor::fromRgba(kBlue500))
                                                .withDecoration(TextDecoration::Underline);
                // The label is stored as written, so markup inside it stays visible. The position
                // has to move here because continue skips the shared step after the switch.
                runs.append(TextRun::link(enclosed, linkStyle, target));
                position = m->end;
                continue;
            } else {
                // An unknown name still uses up the markup: [x](nosuch) shows x in black, whatever
                // the surrounding colour.
                derived = style.withColor(colorMap().value(target, QColor::fromRgba(kBlack)));
            }
            break;
        }
        }
        runs.append(TextRun::group(_parseRecursively(enclosed, derived)));
        position = m->end;
    }

    if (position < text.size())
        runs.append(TextRun::plain(text.mid(position), style));
    return runs;
}

QColor Parser::_parseHexColor(const QString &hex)
{
    const QColor black = QColor::fromRgba(kBlack);
    if (hex.isEmpty())
        return black;
    // The prefix supplies the alpha for six digits: #2196F3 becomes ff2196F3. With eight,
    // #802196F3 becomes ff802196F3, and the mask at the end cuts off the ff, leaving alpha 80.
    QString digits = QStringLiteral("ff") + hex.mid(1);
    // Trailing white space does not make the digits unreadable.
    while (!digits.isEmpty() && digits.back().isSpace())
        digits.chop(1);
    // 16 hexadecimal digits are 64 bits; more do not fit.
    if (digits.size() > 16)
        return black;
    for (const QChar c : std::as_const(digits)) {
        if (!isAsciiDigit(c) && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return black;
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (!ok)
        return black;
    return QColor::fromRgba(static_cast<QRgb>(value & 0xFFFFFFFFu));
}

std::optional<QString> Parser::uriScheme(const QString &target)
{
    // Only texts made of the characters a name or link target can hold are judged by the steps
    // below; a digit, for instance, sends the text to QUrl.
    if (!std::all_of(target.cbegin(), target.cend(), isTargetCharacter)) {
        const QUrl url(target, QUrl::StrictMode);
        if (!url.isValid() && !target.isEmpty())
            return std::nullopt;
        return url.scheme();
    }

    // RFC 3986: URI-reference = URI / relative-ref. A ":" before any "/" ends a scheme, which
    // must be ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ); a relative reference may not hold a
    // ":" in its first segment, so an invalid scheme makes no URI reference at all.
    QString scheme;
    qsizetype rest = 0;
    for (qsizetype i = 0; i < target.size(); ++i) {
        const QChar c = target.at(i);
        if (c == u'/')
            break;
        if (c == u':') {
            if (i == 0 || !isAsciiLetter(target.at(0)))
                return std::nullopt;
            // A scheme allows fewer characters than a target does: a_b:c is no URI reference
            // because of the underscore.
            for (qsizetype j = 1; j < i; ++j) {
                const QChar s = target.at(j);
                if (!isAsciiLetter(s) && !isAsciiDigit(s) && s != u'+' && s != u'-' && s != u'.')
                    return std::nullopt;
            }
            scheme = target.left(i);
            rest = i + 1;
            break;
        }
    }

    // authority = [ userinfo "@" ] host [ ":" port ], port = *DIGIT. No "@" can occur here and
    // every host character here is "unreserved"; a port can only be empty, as no digit can
    // occur. Paths take any of these characters.
    if (target.mid(rest, 2) == u"//") {
        const qsizetype authorityStart = rest + 2;
        qsizetype authorityEnd = target.indexOf(u'/', authorityStart);
        if (authorityEnd < 0)
            authorityEnd = target.size();
        const qsizetype colon = target.indexOf(u':', authorityStart);
        // The port must be empty, so //a:/x passes and //a:b fails. In //a/b:c the colon lies past
        // the authority and belongs to the path.
        if (colon >= 0 && colon < authorityEnd && colon + 1 != authorityEnd)
            return std::nullopt;
    }
    return scheme;
}

bool Parser::isLinkTarget(const QString &target)
{
    const std::optional<QString> scheme = uriScheme(target);
    if (!scheme)
        return false;
    if (!scheme->isEmpty())
        return true;
    static const QRegularExpression https(QStringLiteral("https?://"));
    static const QRegularExpression http(QStringLiteral("http?://"));
    return target.contains(https) || target.contains(http);
}

void Parser::_launchUrl(const QString &url) const
{
    // Strict mode reports a malformed URL as invalid instead of trying to repair it, which leads
    // to the console message below.
    const QUrl uri(url, QUrl::StrictMode);
    if (!uri.isValid()) {
        QString error = uri.errorString();
        if (error.isEmpty())
            error = QStringLiteral("Invalid URL");
        writeConsoleLine(QStringLiteral("[Quick Text] Error launching URL: ") + url);
        writeConsoleLine(error);
        return;
    }
    // The handler's answer is not looked at.
    QDesktopServices::openUrl(uri);
}

} // namespace quick_text
