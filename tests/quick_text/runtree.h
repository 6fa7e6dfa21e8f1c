// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Helpers for the tests of the markup text component: a compact notation of run trees for
// readable tables, and QTest::toString overloads so that failed comparisons print the trees.
//
// Notation: P("text"){attrs} a plain run, G[...] a group, L("label" -> "target"){attrs} a link;
// siblings are separated by ", ". The attributes are those that differ from a given base style,
// in this order: b (weight 700) or w=N, i or -i (italic), u / s / -d (underline, line-through,
// none), c=aarrggbb (colour). A group that wrongly carries text or a style shows as G!.

#include "utils/textrun.h"

#include <QStringList>
#include <QTest>

namespace quick_text {

inline char *toString(const TextRun &run)
{
    return QTest::toString(describe(run));
}

inline char *toString(const TextStyle &style)
{
    return QTest::toString(describe(style));
}

} // namespace quick_text

namespace runtree {

using quick_text::TextDecoration;
using quick_text::TextRun;
using quick_text::TextStyle;

inline QString quote(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c.unicode() < 0x20 || c.isSurrogate() ||
                 (c.unicode() >= 0x2028 && c.unicode() <= 0x2029))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}

inline QString attrs(const std::optional<TextStyle> &style, const TextStyle &base)
{
    if (!style)
        return QStringLiteral("{no style}");
    QStringList a;
    if (style->weight != base.weight)
        a << (style->weight == 700 ? QStringLiteral("b")
                                   : QStringLiteral("w=%1").arg(style->weight));
    if (style->italic != base.italic)
        a << (style->italic ? QStringLiteral("i") : QStringLiteral("-i"));
    if (style->decoration != base.decoration) {
        switch (style->decoration) {
        case TextDecoration::Underline:
            a << QStringLiteral("u");
            break;
        case TextDecoration::LineThrough:
            a << QStringLiteral("s");
            break;
        case TextDecoration::None:
            a << QStringLiteral("-d");
            break;
        }
    }
    const bool sameColour = style->color.isValid() == base.color.isValid() &&
                            (!style->color.isValid() || style->color.rgba() == base.color.rgba());
    if (!sameColour)
        a << (style->color.isValid()
                  ? QStringLiteral("c=%1").arg(style->color.rgba(), 8, 16, QLatin1Char('0'))
                  : QStringLiteral("c=none"));
    return a.isEmpty() ? QString() : u'{' + a.join(u' ') + u'}';
}

inline QString compact(const QList<TextRun> &runs, const TextStyle &base);

inline QString compact(const TextRun &run, const TextStyle &base)
{
    switch (run.kind) {
    case TextRun::Kind::Plain:
        return QStringLiteral("P(") + quote(run.text) + u')' + attrs(run.style, base) +
               (run.children.isEmpty() && run.linkTarget.isEmpty() ? QString()
                                                                   : QStringLiteral("!"));
    case TextRun::Kind::Link:
        return QStringLiteral("L(") + quote(run.text) + QStringLiteral(" -> ") +
               quote(run.linkTarget) + u')' + attrs(run.style, base) +
               (run.children.isEmpty() ? QString() : QStringLiteral("!"));
    case TextRun::Kind::Group: {
        const bool clean = !run.style && run.text.isEmpty() && run.linkTarget.isEmpty();
        return (clean ? QStringLiteral("G[") : QStringLiteral("G![")) +
               compact(run.children, base) + u']';
    }
    case TextRun::Kind::Root:
        return QStringLiteral("R") + attrs(run.style, base) + u'[' + compact(run.children, base) +
               u']';
    }
    return QStringLiteral("?");
}

inline QString compact(const QList<TextRun> &runs, const TextStyle &base)
{
    QStringList parts;
    for (const TextRun &r : runs)
        parts << compact(r, base);
    return parts.join(QStringLiteral(", "));
}

/// Every run in document order, depth first.
inline void flatten(const TextRun &run, QList<const TextRun *> &out)
{
    out << &run;
    for (const TextRun &c : run.children)
        flatten(c, out);
}

/// The text a reader sees: plain and link texts in order.
inline QString visibleText(const TextRun &run)
{
    if (run.kind == TextRun::Kind::Plain || run.kind == TextRun::Kind::Link)
        return run.text;
    QString s;
    for (const TextRun &c : run.children)
        s += visibleText(c);
    return s;
}

} // namespace runtree
