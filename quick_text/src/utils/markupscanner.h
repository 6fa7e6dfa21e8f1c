// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QStringView>

#include <optional>

namespace quick_text {

/// One match of the markup expression: the whole form, the enclosed text (or a bracket form's
/// label) and, for bracket forms, the target. Offsets into the scanned text; ends exclusive.
struct MarkupMatch
{
    enum class Form
    {
        Bold,
        Italic,
        Underline,
        Strike,
        Bracket
    };

    Form form = Form::Bold;
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype innerStart = 0;
    qsizetype innerEnd = 0;
    qsizetype targetStart = 0; ///< bracket forms only
    qsizetype targetEnd = 0;   ///< bracket forms only

    friend bool operator==(const MarkupMatch &, const MarkupMatch &) = default;
};

/// Finds the matches of the markup expression
///
///     (\*\*(.*?)\*\*)|(\*(.*?)\*)|(_(.*?)_)|(~(.*?)~)|
///     (\[(.*?)\]\(((#([A-Fa-f0-9]{6}|[A-Fa-f0-9]{8}))|[a-zA-Z:/.\-_]+)\))
///
/// ("." being any code unit but LF, CR, U+2028 and U+2029) exactly as a backtracking matcher
/// does: the leftmost match, the alternatives in order at each position, the shortest stretch
/// for each "(.*?)". A backtracking matcher may look at the rest of a line once for every
/// opening character on it; this scanner looks at each character a bounded number of times,
/// however the text is made, because every search for a closing delimiter resumes where the
/// previous one stopped.
class MarkupScanner
{
public:
    /// `text` must outlive the scanner.
    explicit MarkupScanner(QStringView text);

    /// The first match that starts at `from` or later. Successive calls must not go back:
    /// `from` is at least the end of the previous match.
    [[nodiscard]] std::optional<MarkupMatch> next(qsizetype from);

    /// How many times a character of the text has been looked at so far.
    [[nodiscard]] qint64 examined() const { return m_examined; }

private:
    /// The first position at `from` or later where `is(position)` holds, or the text's size;
    /// resumes the previous search of the same kind when `from` has not passed its result.
    struct Search
    {
        qsizetype from = -1;
        qsizetype found = -1;
    };
    template<typename Predicate> qsizetype find(Search &search, qsizetype from, Predicate is);

    [[nodiscard]] qsizetype lineEnd(qsizetype from);
    /// The end (after ")") of a valid "](target)" close at `j`, or -1.
    [[nodiscard]] qsizetype closeEnd(qsizetype j);
    [[nodiscard]] QChar at(qsizetype i);

    QStringView m_text;
    qint64 m_examined = 0;
    Search m_lineEnd;
    Search m_star;
    Search m_doubleStar;
    Search m_underscore;
    Search m_tilde;
    Search m_close;
    qsizetype m_closeEnd = -1; ///< closeEnd() of m_close.found
};

} // namespace quick_text
