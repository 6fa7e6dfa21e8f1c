// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utils/markupscanner.h"

namespace quick_text {

namespace {

bool isLineTerminator(QChar c)
{
    return c == u'\n' || c == u'\r' || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isTargetCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u':' || c == u'/' ||
           c == u'.' || c == u'-' || c == u'_';
}

} // namespace

MarkupScanner::MarkupScanner(QStringView text)
    : m_text(text)
{
}

QChar MarkupScanner::at(qsizetype i)
{
    ++m_examined;
    return m_text.at(i);
}

template<typename Predicate>
qsizetype MarkupScanner::find(Search &search, qsizetype from, Predicate is)
{
    // Nothing lies between the previous start and its result, so a later start up to that
    // result has the same answer.
    if (search.from >= 0 && from >= search.from && from <= search.found)
        return search.found;
    qsizetype i = from;
    while (i < m_text.size() && !is(i))
        ++i;
    search.from = from;
    search.found = i;
    return i;
}

qsizetype MarkupScanner::lineEnd(qsizetype from)
{
    return find(m_lineEnd, from, [this](qsizetype i) { return isLineTerminator(at(i)); });
}

qsizetype MarkupScanner::closeEnd(qsizetype j)
{
    // "](" then "#" with 6 or 8 hexadecimal digits, or a run of name characters; then ")".
    // The alternatives in the expression's order: six digits are tried before eight.
    const qsizetype n = m_text.size();
    const qsizetype t = j + 2;
    if (t >= n)
        return -1;
    if (at(t) == u'#') {
        for (const qsizetype digits : {6, 8}) {
            const qsizetype close = t + 1 + digits;
            if (close >= n)
                break;
            bool hex = true;
            for (qsizetype i = t + 1; hex && i < close; ++i)
                hex = isHexDigit(at(i));
            if (hex && at(close) == u')')
                return close + 1;
        }
        return -1;
    }
    // The run cannot be cut shorter to meet ")": ")" is no name character.
    qsizetype r = t;
    while (r < n && isTargetCharacter(at(r)))
        ++r;
    return (r > t && r < n && at(r) == u')') ? r + 1 : -1;
}

std::optional<MarkupMatch> MarkupScanner::next(qsizetype from)
{
    using Form = MarkupMatch::Form;
    const qsizetype n = m_text.size();
    const auto single = [this](QChar delimiter) {
        return [this, delimiter](qsizetype i) {
            return at(i) == delimiter;
        };
    };

    for (qsizetype p = from; p < n; ++p) {
        const QChar c = at(p);
        if (c != u'*' && c != u'_' && c != u'~' && c != u'[')
            continue;
        // No form reaches past the end of its line; the opening character is no terminator.
        const qsizetype eol = lineEnd(p + 1);
        if (c == u'*') {
            if (p + 1 < n && at(p + 1) == u'*') {
                const qsizetype k = find(m_doubleStar, p + 2, [this, n](qsizetype i) {
                    return i + 1 < n && at(i) == u'*' && at(i + 1) == u'*';
                });
                if (k < eol)
                    return MarkupMatch{Form::Bold, p, k + 2, p + 2, k};
            }
            // Also where a bold form failed: its first asterisk may open an italic one.
            const qsizetype k = find(m_star, p + 1, single(u'*'));
            if (k < eol)
                return MarkupMatch{Form::Italic, p, k + 1, p + 1, k};
        } else if (c == u'_') {
            const qsizetype k = find(m_underscore, p + 1, single(u'_'));
            if (k < eol)
                return MarkupMatch{Form::Underline, p, k + 1, p + 1, k};
        } else if (c == u'~') {
            const qsizetype k = find(m_tilde, p + 1, single(u'~'));
            if (k < eol)
                return MarkupMatch{Form::Strike, p, k + 1, p + 1, k};
        } else {
            // The shortest label is the one before the first "](" that a valid target and ")"
            // follow. Targets hold no "]", so successive candidates never overlap.
            const qsizetype j = find(m_close, p + 1, [this, n](qsizetype i) {
                if (i + 1 >= n || at(i) != u']' || at(i + 1) != u'(')
                    return false;
                const qsizetype end = closeEnd(i);
                if (end < 0)
                    return false;
                m_closeEnd = end;
                return true;
            });
            if (j < eol)
                return MarkupMatch{Form::Bracket, p, m_closeEnd, p + 1, j, j + 2, m_closeEnd - 1};
        }
    }
    return std::nullopt;
}

} // namespace quick_text
