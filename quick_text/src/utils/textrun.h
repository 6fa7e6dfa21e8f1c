// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QDebug;

namespace quick_text {

/// The line drawn with a text; a new decoration replaces the old one.
enum class TextDecoration
{
    None,
    Underline,
    LineThrough
};

/// The style of a text run: a plain value. Each markup form derives a copy with one attribute
/// replaced, so nested forms combine where they set different attributes.
struct TextStyle
{
    QColor color;     ///< invalid: no colour of its own (the parser fills in black at the root)
    int weight = 400; ///< font weight on the 100..900 scale of QFont::Weight (700 is bold)
    bool italic = false;
    TextDecoration decoration = TextDecoration::None;

    [[nodiscard]] TextStyle withColor(const QColor &c) const;
    [[nodiscard]] TextStyle withWeight(int w) const;
    [[nodiscard]] TextStyle withItalic(bool on) const;
    [[nodiscard]] TextStyle withDecoration(TextDecoration d) const;

    /// Colours compare by validity and ARGB value, whatever their colour model.
    friend bool operator==(const TextStyle &a, const TextStyle &b);
};

/// One node of the parser's output: plain data that tests can inspect and compare.
struct TextRun
{
    enum class Kind
    {
        Root,  ///< base style and children
        Plain, ///< a piece of the text with a style
        Group, ///< no text, no style: only children, which carry the styles
        Link,  ///< label text with a style; a tap opens linkTarget; hand pointer
    };

    Kind kind = Kind::Plain;
    QString text;                   ///< Plain: the piece; Link: the label as written
    std::optional<TextStyle> style; ///< Root, Plain, Link; never set for Group
    QList<TextRun> children;        ///< Root and Group
    QString linkTarget;             ///< Link only

    [[nodiscard]] static TextRun root(const TextStyle &style, QList<TextRun> children);
    [[nodiscard]] static TextRun plain(const QString &text, const TextStyle &style);
    [[nodiscard]] static TextRun group(QList<TextRun> children);
    [[nodiscard]] static TextRun link(const QString &label, const TextStyle &style,
                                      const QString &target);

    friend bool operator==(const TextRun &a, const TextRun &b);
};

/// Readable one-line descriptions, used by the debug printers and by test failure messages,
/// e.g. `{#ff000000 w700 italic underline}` and
/// `Root{...}[Plain("a"){...}, Group[...], Link("x" -> "https://..."){...}]`.
[[nodiscard]] QString describe(const TextStyle &style);
[[nodiscard]] QString describe(const TextRun &run);
[[nodiscard]] QString describe(TextRun::Kind kind);

QDebug operator<<(QDebug dbg, const TextStyle &style);
QDebug operator<<(QDebug dbg, const TextRun &run);

} // namespace quick_text
