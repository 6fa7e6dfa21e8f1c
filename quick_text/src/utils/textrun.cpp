// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "utils/textrun.h"

#include <QDebug>

namespace quick_text {

namespace {

// Builds and compares a tree of styled text pieces and prints it as one readable string. The
// factories set just the fields that belong to their kind, and the with... methods change a copy,
// so a style already stored in another run stays as it is. Printing starts in a stream operator or
// in describe for a run, which adds the kind, the quoted texts and the style, then passes the
// children to joined; that calls describe again for each child, so the recursion is as deep as the
// tree.
QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += u"\\\"";
            break;
        case u'\\':
            out += u"\\\\";
            break;
        case u'\n':
            out += u"\\n";
            break;
        case u'\r':
            out += u"\\r";
            break;
        case u'\t':
            out += u"\\t";
            break;
        default:
            if (c.unicode() < 0x20 || c.isSurrogate() || c.unicode() == 0x2028 ||
                c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString joined(const QList<TextRun> &runs)
{
    QStringList parts;
    parts.reserve(runs.size());
    for (const TextRun &r : runs)
        parts << describe(r);
    // An empty list, where the recursion ends, gives "[]".
    return u'[' + parts.join(u", ") + u']';
}

} // namespace

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withWeight(int w) const
{
    TextStyle s = *this;
    s.weight = w;
    return s;
}

TextStyle TextStyle::withItalic(bool on) const
{
    TextStyle s = *this;
    s.italic = on;
    return s;
}

TextStyle TextStyle::withDecoration(TextDecoration d) const
{
    TextStyle s = *this;
    s.decoration = d;
    return s;
}

bool operator==(const TextStyle &a, const TextStyle &b)
{
    // Validity is compared first because an invalid QColor still reports opaque black from rgba(),
    // so "no colour" would otherwise equal black. Comparing rgba() makes an HSV red equal to the
    // same RGB red, which QColor's own comparison would not.
    const bool sameColour = a.color.isValid() == b.color.isValid() &&
                            (!a.color.isValid() || a.color.rgba() == b.color.rgba());
    return sameColour && a.weight == b.weight && a.italic == b.italic &&
           a.decoration == b.decoration;
}

TextRun TextRun::root(const TextStyle &style, QList<TextRun> children)
{
    TextRun r;
    r.kind = Kind::Root;
    r.style = style;
    r.children = std::move(children);
    return r;
}

TextRun TextRun::plain(const QString &text, const TextStyle &style)
{
    TextRun r;
    r.kind = Kind::Plain;
    r.text = text;
    r.style = style;
    return r;
}

// The style stays unset, which is not the same as a default TextStyle: the comparison tells them
// apart, and describe prints no braces for it.
TextRun TextRun::group(QList<TextRun> children)
{
    TextRun r;
    r.kind = Kind::Group;
    r.children = std::move(children);
    return r;
}

TextRun TextRun::link(const QString &label, const TextStyle &style, const QString &target)
{
    TextRun r;
    r.kind = Kind::Link;
    r.text = label;
    r.style = style;
    r.linkTarget = target;
    return r;
}

bool operator==(const TextRun &a, const TextRun &b)
{
    // The lists compare element by element through this same operator, so the order and nesting of
    // the children count.
    return a.kind == b.kind && a.text == b.text && a.style == b.style &&
           a.linkTarget == b.linkTarget && a.children == b.children;
}

QString describe(const TextStyle &style)
{
    QString out(QLatin1Char('{'));
    // Eight padded digits with alpha first: opaque black is #ff000000, and fully transparent black
    // keeps its zeros as #00000000.
    out += style.color.isValid()
               ? QStringLiteral("#%1").arg(style.color.rgba(), 8, 16, QLatin1Char('0'))
               : QStringLiteral("no-colour");
    out += QStringLiteral(" w%1").arg(style.weight);
    if (style.italic)
        out += u" italic";
    switch (style.decoration) {
    case TextDecoration::None:
        break;
    case TextDecoration::Underline:
        out += u" underline";
        break;
    case TextDecoration::LineThrough:
        out += u" line-through";
        break;
    }
    out += u'}';
    return out;
}

QString describe(TextRun::Kind kind)
{
    switch (kind) {
    case TextRun::Kind::Root:
        return QStringLiteral("Root");
    case TextRun::Kind::Plain:
        return QStringLiteral("Plain");
    case TextRun::Kind::Group:
        return QStringLiteral("Group");
    case TextRun::Kind::Link:
        return QStringLiteral("Link");
    }
    return QStringLiteral("?");
}

QString describe(const TextRun &run)
{
    QString out = describe(run.kind);
    // Plain and Link show their text even when empty, as Plain(""). Other kinds show it only when
    // set, so a field that makes two runs unequal also shows up in the output.
    const bool hasText =
        run.kind == TextRun::Kind::Plain || run.kind == TextRun::Kind::Link || !run.text.isEmpty();
    if (hasText || !run.linkTarget.isEmpty()) {
        out += u'(';
        if (hasText)
            out += quoted(run.text);
        if (run.kind == TextRun::Kind::Link || !run.linkTarget.isEmpty())
            out += QStringLiteral(" -> ") + quoted(run.linkTarget);
        out += u')';
    }
    if (run.style)
        out += describe(*run.style);
    // Root and Group keep their brackets without children, as in Group[].
    if (run.kind == TextRun::Kind::Root || run.kind == TextRun::Kind::Group ||
        !run.children.isEmpty())
        out += joined(run.children);
    return out;
}

QDebug operator<<(QDebug dbg, const TextStyle &style)
{
    // The saver restores the caller's stream settings on return. Without noquote() the quotes and
    // backslashes made by quoted would be escaped a second time.
    QDebugStateSaver saver(dbg);
    dbg.noquote().nospace() << describe(style);
    return dbg;
}

QDebug operator<<(QDebug dbg, const TextRun &run)
{
    QDebugStateSaver saver(dbg);
    dbg.noquote().nospace() << describe(run);
    return dbg;
}

} // namespace quick_text
