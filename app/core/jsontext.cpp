// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "jsontext.h"

#include <QJsonArray>
#include <QLocale>
#include <QVariant>

#include <cmath>

namespace nubeska::jsontext {

namespace {

/// Follows the structure of accepted JSON text to find the keys of an array's objects as written.
class KeyOrderScanner
{
public:
    // Keeps references to both strings, not copies, so they must outlive the scanner. One scanner
    // serves one scan: nothing sets the position back to the start.
    KeyOrderScanner(const QString &text, const QString &arrayKey)
        : m_text(text)
        , m_arrayKey(arrayKey)
    {
    }

    /// Per element of the last top-level array under the key: its keys (first occurrence order),
    /// or no value when the element is no object. No value when the scan fails.
    std::optional<QList<std::optional<QStringList>>> scan()
    {
        // Stays without a value until an array turns up under the key, so a missing key ends in
        // the same answer as a failed scan.
        std::optional<QList<std::optional<QStringList>>> found;
        skipSpace();
        if (!take(u'{'))
            return {};
        skipSpace();
        if (take(u'}'))
            return found;
        do {
            skipSpace();
            QString key;
            if (!readString(&key))
                return {};
            skipSpace();
            if (!take(u':'))
                return {};
            skipSpace();
            // A later array under the same key replaces the earlier result. Only this top level is
            // compared with the key; the same key deeper down is passed over by skipValue.
            if (key == m_arrayKey && peek() == u'[') {
                auto elements = readArrayElementKeys();
                if (!elements)
                    return {};
                found = std::move(elements);
            } else if (!skipValue(0)) {
                return {};
            }
            skipSpace();
        } while (take(u','));
        // A missing closing brace discards even an array already read. Text after the brace is not
        // looked at.
        return take(u'}') ? found : std::nullopt;
    }

private:
    // Bounds the recursion of skipValue, and so the stack it takes. Deeper nesting makes the whole
    // scan give no value.
    static constexpr int maxDepth = 2048;

    // At the end of the text this gives the null character, which equals none of the characters
    // the scanner asks for, so callers need no bounds check of their own.
    [[nodiscard]] QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    // Moves on only when the character matches. The loops over members and elements rely on this:
    // a failed try for a comma leaves the closing bracket in place for the next take.
    bool take(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' ||
                                         m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r'))
            ++m_pos;
    }

    bool readString(QString *out)
    {
        if (!take(u'"'))
            return false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out->append(c);
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case u'b':
                out->append(u'\b');
                break;
            case u'f':
                out->append(u'\f');
                break;
            case u'n':
                out->append(u'\n');
                break;
            case u'r':
                out->append(u'\r');
                break;
            case u't':
                out->append(u'\t');
                break;
            // Each of these escapes yields one UTF-16 unit. A character beyond 16 bits comes as
            // two escapes, whose halves are appended in turn and form a surrogate pair in the
            // QString.
            case u'u': {
                if (m_pos + 4 > m_text.size())
                    return false;
                bool ok = false;
                const ushort unit = QStringView(m_text).mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                out->append(QChar(unit));
                m_pos += 4;
                break;
            }
            // Quote, backslash and slash stand for themselves after a backslash; an unknown escape
            // is taken the same way instead of failing.
            default:
                out->append(e);
                break;
            }
        }
        return false;
    }

    // Gives one entry per element, so an index here matches the element's index in the array:
    // [{"b":1,"a":2}, 5] gives the keys b, a and then an entry without a value.
    std::optional<QList<std::optional<QStringList>>> readArrayElementKeys()
    {
        QList<std::optional<QStringList>> elements;
        take(u'[');
        skipSpace();
        if (take(u']'))
            return elements;
        do {
            skipSpace();
            if (peek() == u'{') {
                QStringList keys;
                if (!readObjectKeys(&keys))
                    return {};
                elements.append(keys);
            } else {
                if (!skipValue(1))
                    return {};
                elements.append(std::nullopt);
            }
            skipSpace();
        } while (take(u','));
        if (!take(u']'))
            return {};
        return elements;
    }

    bool readObjectKeys(QStringList *keys)
    {
        take(u'{');
        skipSpace();
        if (take(u'}'))
            return true;
        do {
            skipSpace();
            QString key;
            if (!readString(&key))
                return false;
            // A repeated key keeps its first place: b, a, b is recorded as b, a.
            if (!keys->contains(key))
                keys->append(key);
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            // Depth 2, as the value lies in an object that itself lies in the array.
            if (!skipValue(2))
                return false;
            skipSpace();
        } while (take(u','));
        return take(u'}');
    }

    bool skipValue(int depth)
    {
        if (depth > maxDepth)
            return false;
        const QChar c = peek();
        // A string is read through to its closing quote, escapes included, so a bracket or comma
        // inside it is not mistaken for structure.
        if (c == u'"') {
            QString ignored;
            return readString(&ignored);
        }
        if (c == u'{' || c == u'[') {
            const char16_t close = c == u'{' ? u'}' : u']';
            ++m_pos;
            skipSpace();
            if (take(close))
                return true;
            do {
                skipSpace();
                // Objects and arrays share this loop; only objects have a key and colon before
                // each value.
                if (close == u'}') {
                    QString key;
                    if (!readString(&key))
                        return false;
                    skipSpace();
                    if (!take(u':'))
                        return false;
                    skipSpace();
                }
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
            } while (take(u','));
            return take(close);
        }
        // A number or a literal: everything up to the next delimiter.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != u',' && m_text[m_pos] != u'}' &&
               m_text[m_pos] != u']' && !m_text[m_pos].isSpace())
            ++m_pos;
        // Nothing consumed means no value stands here, as after the last comma in [1,], and the
        // scan fails.
        return m_pos > start;
    }

    const QString &m_text;
    const QString &m_arrayKey;
    qsizetype m_pos = 0;
};

} // namespace

std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return {};
    // The variant shows whether the number is held as an integer. Going through a double first
    // would round large ones: 2^53 + 1 would become 2^53.
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    constexpr double limit = 9007199254740992.0; // 2^53: beyond it doubles skip whole numbers
    if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > limit)
        return {};
    return qint64(d);
}

// `keys` decides what is printed, not only the order: a member it leaves out is not shown, and a
// key the object lacks prints as null. Objects nested inside go through printed() and come out
// with sorted keys.
QString printedObject(const QJsonObject &object, const QStringList &keys)
{
    QStringList pairs;
    for (const QString &key : keys)
        pairs << key + QStringLiteral(": ") + printed(object.value(key));
    return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
}

QString printed(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        const double d = value.toDouble();
        // Whole doubles below 1e21 are written out with one decimal, 8 as 8.0; from 1e21 on, the
        // shortest form gives 1e+21.
        if (std::trunc(d) == d && std::abs(d) < 1e21)
            return QString::number(d, 'f', 1);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        QStringList items;
        for (const QJsonValue &item : array)
            items << printed(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object:
        return printedObject(value.toObject(), value.toObject().keys());
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<QList<std::optional<QStringList>>> arrayElementKeys(const QString &text,
                                                                  const QString &arrayKey)
{
    // The temporary scanner lives until scan() has returned, so its references to the arguments
    // stay valid, and the result holds its own strings.
    return KeyOrderScanner(text, arrayKey).scan();
}

} // namespace nubeska::jsontext
