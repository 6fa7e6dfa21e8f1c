// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The markup expression run by the regular expression engine itself, and the scanner's matches
// in the same form, for differential checks of the parser's scanner (tests and fuzzing).

#include "utils/markupscanner.h"
#include "utils/parser.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace markupregex {

using quick_text::MarkupMatch;
using quick_text::MarkupScanner;
using quick_text::Parser;

// PCRE2 refuses a subject with unpaired surrogates; each becomes U+FFFD, one code unit as well,
// so offsets stay. No markup character is a surrogate.
inline QString pcreSubject(const QString &text)
{
    QString s = text;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
        else if (s.at(i).isSurrogate())
            s[i] = QChar::ReplacementCharacter;
    }
    return s;
}

inline QList<MarkupMatch> regexMatches(const QString &text)
{
    static const QRegularExpression re(Parser::markupPattern());
    QList<MarkupMatch> found;
    QRegularExpressionMatchIterator it = re.globalMatch(pcreSubject(text));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        MarkupMatch match;
        match.start = m.capturedStart(0);
        match.end = m.capturedEnd(0);
        int inner = 0;
        if (m.capturedStart(1) >= 0) {
            match.form = MarkupMatch::Form::Bold;
            inner = 2;
        } else if (m.capturedStart(3) >= 0) {
            match.form = MarkupMatch::Form::Italic;
            inner = 4;
        } else if (m.capturedStart(5) >= 0) {
            match.form = MarkupMatch::Form::Underline;
            inner = 6;
        } else if (m.capturedStart(7) >= 0) {
            match.form = MarkupMatch::Form::Strike;
            inner = 8;
        } else {
            match.form = MarkupMatch::Form::Bracket;
            inner = 10;
            match.targetStart = m.capturedStart(11);
            match.targetEnd = m.capturedEnd(11);
        }
        match.innerStart = m.capturedStart(inner);
        match.innerEnd = m.capturedEnd(inner);
        found << match;
    }
    return found;
}

inline QList<MarkupMatch> scannerMatches(const QString &text, qint64 *examined = nullptr)
{
    MarkupScanner scanner(text);
    QList<MarkupMatch> found;
    qsizetype position = 0;
    while (const auto m = scanner.next(position)) {
        found << *m;
        position = m->end;
    }
    if (examined)
        *examined = scanner.examined();
    return found;
}

inline QString describeMatches(const QList<MarkupMatch> &matches)
{
    QStringList parts;
    for (const MarkupMatch &m : matches)
        parts << QStringLiteral("%1:[%2,%3) inner [%4,%5) target [%6,%7)")
                     .arg(int(m.form))
                     .arg(m.start)
                     .arg(m.end)
                     .arg(m.innerStart)
                     .arg(m.innerEnd)
                     .arg(m.targetStart)
                     .arg(m.targetEnd);
    return parts.join(QStringLiteral("; "));
}

} // namespace markupregex
