// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "utils/textrun.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quick_text {

/// Turns the inline markup into a tree of styled text runs.
///
/// The forms (each recognised only within one line): **bold**, *italic*, _underline_,
/// ~strike-through~, [label](#RRGGBB) or [label](#AARRGGBB) for a colour, [label](target) for a
/// link when the target counts as one (see isLinkTarget), and [label](name) for a named colour
/// of colorMap() otherwise. Text that completes no form stays as written.
class Parser
{
public:
    /// \a baseStyle is the default text style where the text stands.
    explicit Parser(const TextStyle &baseStyle);

    [[nodiscard]] const TextStyle &baseStyle() const { return m_baseStyle; }

    /// The root run for \a text: the base style (black when it has no colour) and the runs of
    /// _parseRecursively(text, that style).
    [[nodiscard]] TextRun parseText(const QString &text) const;

    /// The runs of \a text, with \a style for its plain pieces. Finds the matches of the one
    /// regular expression of the markup (markupPattern()), whose five alternatives are tried in
    /// order at each position, with MarkupScanner, in time linear in the text; matches never
    /// overlap; enclosed texts (except link labels) are parsed again with a style derived from
    /// \a style by replacing one attribute.
    [[nodiscard]] QList<TextRun> _parseRecursively(const QString &text,
                                                   const TextStyle &style) const;

    /// \a hex is "#" followed by hexadecimal digits, either case. "ff" is put in front of the
    /// digits, the result read as a 64-bit number and its low 32 bits taken as ARGB: six digits
    /// give an opaque colour, eight digits keep their own alpha. Black when unreadable.
    [[nodiscard]] static QColor _parseHexColor(const QString &hex);

    /// Asks the system handler (QDesktopServices) to open \a url. Never fails: when \a url is no
    /// valid URL (strict parsing) it writes two lines without time stamp to the debug console
    /// (standard output): "[Quick Text] Error launching URL: " + url, then the error's text.
    /// Whether the handler opened the URL is not looked at. Returns at once.
    void _launchUrl(const QString &url) const;

    /// Whether a bracket-form target (not the "#" form) makes a link: it parses as a URI
    /// reference and that URI has a scheme, or it contains a match of "https?://" or of
    /// "http?://".
    [[nodiscard]] static bool isLinkTarget(const QString &target);

    /// The scheme of \a target read as an RFC 3986 URI reference ("" when it has none), or
    /// nothing when it is no URI reference. Exact for the characters a target can hold
    /// (A-Z, a-z, ":", "/", ".", "-", "_"); other texts are judged by QUrl in strict mode.
    [[nodiscard]] static std::optional<QString> uriScheme(const QString &target);

    /// The markup pattern, with "." spelled as "any code unit but a line terminator (LF, CR,
    /// U+2028, U+2029)", so that no form spans a line. The parser does not run it (a
    /// backtracking matcher takes quadratic time on some lines); it defines what the parser
    /// finds.
    [[nodiscard]] static QString markupPattern();

private:
    TextStyle m_baseStyle;
};

} // namespace quick_text
