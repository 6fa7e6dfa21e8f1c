// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "initext.h"

#include <QStringList>

namespace nubeska::initext {

namespace {

// Turns INI bytes into a document of top-level entries, holding for each its written text and its
// decoded value, and turns entries back into bytes. parse takes lines from readLine, which leaves
// `pos` where the next call goes on, cuts a key line at its first unquoted '=' and sends the value
// through unescapedItems and typedValue. textEntry goes the other way, escaping a text so that
// those two steps read it back. write copies the stored text as it stands, so parsed entries keep
// their spelling. The reading and writing rules mirror each other and have to change together.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Offsets count from the start of the whole data, not of the line, so parse subtracts `start` from
// `equals` before it cuts the text.
struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; ///< within the data; -1 when the line has none outside quotes
};

/// The next line of `data` from `pos` as QSettings splits it: quotes go on over line ends, a
/// backslash takes the character (or line end) after it along, an unquoted ';' ends the line
/// (and, at a line's start, makes it a comment), blank lines are skipped. False at the end.
bool readLine(QByteArrayView data, qsizetype &pos, Line &line)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    line.start = pos;
    while (line.start < size && isSpace(data.at(line.start)))
        ++line.start;
    qsizetype i = line.start;
    while (i < size) {
        const char c = data.at(i++);
        switch (c) {
        case '=':
            // The first unquoted '=' wins: in "a=b=c" the key is "a" and the value "b=c".
            if (!inQuotes && line.equals == -1)
                line.equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == line.start + 1) {
                ++line.start;
            } else if (!inQuotes) {
                // Hands the line end back, so that it is not counted in the length; the next call
                // skips it as leading space.
                --i;
                goto end;
            }
            break;
        case '\\':
            // The escaped character bypasses the switch, so an escaped quote does not toggle
            // `inQuotes` and an escaped ';' does not end the line.
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        case ';':
            if (i == line.start + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                // The line starts afresh after the comment. If the data ends here, the length
                // comes out as 0 and the caller's loop stops.
                line.start = i;
            } else if (!inQuotes) {
                // `pos` stays on the ';', so the next call meets it at a line start and skips the
                // rest as a comment: "a=1;note" yields "a=1" and "note" is not read as a line.
                --i;
                goto end;
            }
            break;
        default:
            break;
        }
    }
end:
    pos = i;
    line.length = i - line.start;
    return line.length > 0;
}

/// A key with its escapes resolved: "%XX" and "%UXXXX" are characters, '\' is '/'.
QString unescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        // A '%' in last place has nothing to decode, and looking at the character after it would
        // run past the end.
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // With too few characters left, `ok` stays false and nothing is sliced. For "a%20b",
        // `first` is 2 and the two digits give 0x20, a blank.
        const ushort code = first + digits > size
                                ? 0
                                : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        // A failed escape consumes the '%' alone, so "100%zz" comes out unchanged.
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// `limit` protects the front of the text: for "a\x20 " the escape leaves a length of 2 to keep, so
// the plain blank after it goes and the escaped one stays.
void chopTrailingBlanks(QString &text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
}

// Has to accept the same digits as hexValue; a digit missing here would be written plainly after
// an escape and swallowed by it on reading.
bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The -1 doubles as the test that ends a run of hex digits in unescapedItems.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/// The text of a value, or its items when it is an unquoted list with commas; the escapes of C
/// ("\n", "\x41", "\101", ...) resolved, blanks around unquoted parts dropped.
QStringList unescapedItems(QByteArrayView text, bool &isList)
{
    static constexpr char escapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                          {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                          {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const qsizetype size = text.size();
    QStringList items;
    QString current;
    isList = false;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (text.at(i) == ' ' || text.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    // Blanks before this length came from escapes or quotes and stay.
    qsizetype keep = 0;
    // A value that ends inside an escape keeps its blanks.
    bool endsInEscape = false;
    while (i < size) {
        const char c = text.at(i);
        if (c == '\\') {
            ++i;
            if (i >= size) {
                endsInEscape = true;
                break;
            }
            const char e = text.at(i++);
            bool done = false;
            for (const auto &escape : escapes) {
                if (e == escape[0]) {
                    current += QLatin1Char(escape[1]);
                    done = true;
                    break;
                }
            }
            if (!done && e == 'x') {
                if (i < size && hexValue(text.at(i)) >= 0) {
                    char16_t value = 0;
                    // Takes every hex digit that follows, not just two, and keeps the low 16 bits.
                    // textEntry has to escape a digit after such an escape for this reason.
                    while (i < size && hexValue(text.at(i)) >= 0)
                        value = char16_t((value << 4) + hexValue(text.at(i++)));
                    current += QChar(value);
                } else if (i >= size) {
                    endsInEscape = true;
                    break;
                }
            } else if (!done && e >= '0' && e <= '7') {
                char16_t value = char16_t(e - '0');
                // Octal runs are open-ended too: "\101" goes 1, 8, 65, which is 'A'.
                while (i < size && text.at(i) >= '0' && text.at(i) <= '7')
                    value = char16_t((value << 3) + (text.at(i++) - '0'));
                current += QChar(value);
            } else if (!done && (e == '\n' || e == '\r')) {
                if (i < size && (text.at(i) == '\n' || text.at(i) == '\r') && text.at(i) != e)
                    ++i;
            }
            // Any other escaped character is dropped.
            keep = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks between a closing quote and the next comma or the end belong to no item.
                skipBlanks();
                keep = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(current, keep);
            isList = true;
            items.append(current);
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            keep = 0;
        } else {
            // Starts one further on because the character at `i` may be a comma inside quotes,
            // which has to be taken for the loop to advance. The run stops only at ASCII
            // characters, so no UTF-8 sequence is split.
            qsizetype j = i + 1;
            while (j < size && text.at(j) != '\\' && text.at(j) != '"' && text.at(j) != ',')
                ++j;
            current += QString::fromUtf8(text.sliced(i, j - i));
            i = j;
        }
    }
    if (!quoted && !endsInEscape)
        chopTrailingBlanks(current, keep);
    // Runs even for an empty value, so the list has at least one item and valueOf may call
    // front().
    items.append(current);
    return items;
}

/// QSettings' reading of a text that starts with '@'.
QVariant typedValue(const QString &text)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        // 11 is the length of "@ByteArray(", and chopped(1) drops the closing parenthesis.
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        for (const char *type : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            // These types are not decoded: the value is invalid, but parse still stores the
            // written text beside it.
            if (text.startsWith(QLatin1String(type)))
                return {};
        }
        if (text == QLatin1String("@Invalid()"))
            return {};
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.sliced(1);
    return text;
}

QVariant valueOf(QByteArrayView text)
{
    bool isList = false;
    const QStringList items = unescapedItems(text, isList);
    if (!isList)
        return typedValue(items.front());
    QStringList strings;
    QVariantList values;
    bool allText = true;
    for (const QString &item : items) {
        const QVariant value = typedValue(item);
        // A single item that is not text, such as a byte array or an invalid value, turns the
        // whole result from a string list into a variant list.
        allText = allText && value.typeId() == QMetaType::QString;
        values.append(value);
        strings.append(value.toString());
    }
    return allText ? QVariant(strings) : QVariant(values);
}

} // namespace

Document parse(const QByteArray &bytes)
{
    QByteArrayView data(bytes);
    if (data.startsWith("\xef\xbb\xbf"))
        data = data.sliced(3);
    Document document;
    bool topLevel = true; // before any group, and in [General]
    BadLine *underBadLine = nullptr;
    qsizetype pos = 0;
    Line line;
    while (readLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (text.startsWith('[')) {
            qsizetype close = text.indexOf(']');
            // Cleared before the append below, which may move the list's elements and would leave
            // an older pointer dangling.
            underBadLine = nullptr;
            if (close < 0) {
                document.malformed = true;
                close = text.size();
                // Its number as an editor shows it; counted only for such a rare line.
                const qsizetype number = data.first(line.start).count('\n') + 1;
                document.badLines.append({number, text.trimmed().toByteArray(), {}});
                underBadLine = &document.badLines.last();
            }
            // `close` is at least 1 because the text starts with '[', so sliced(1) stays in range.
            // Whatever follows the ']' is ignored.
            const QByteArray group = text.first(close).sliced(1).trimmed().toByteArray();
            topLevel = group.compare("general", Qt::CaseInsensitive) == 0;
            if (topLevel)
                underBadLine = nullptr; // "[General" still reads as the top level
            continue;
        }
        if (line.equals < 0)
            continue;
        const qsizetype equals = line.equals - line.start;
        const QByteArrayView key = text.first(equals).trimmed();
        if (!topLevel) {
            // Keys of a well-formed other group are dropped silently; only those under a broken
            // group line are recorded.
            if (underBadLine)
                underBadLine->ignoredKeys.append(unescapedKey(key));
            continue;
        }
        const QByteArrayView value = text.sliced(equals + 1);
        // A repeated key replaces the earlier entry, so the last one counts.
        document.entries.insert(unescapedKey(key),
                                Entry{key.toByteArray(), value.toByteArray(), valueOf(value)});
    }
    return document;
}

Entry textEntry(const QString &key, const QString &value)
{
    // As QSettings writes a text: escapes for what would be read otherwise, quotes around it when
    // it holds a separator or starts or ends with a blank.
    QString text = value;
    // Both forms are undone by typedValue: "@home" is written "@@home" and loses one '@' on
    // reading. The wrapped form needs no doubling, since its content is returned as it is.
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + u')';
    else if (text.startsWith(u'@'))
        text.prepend(u'@');
    QByteArray written;
    bool needsQuotes = false;
    bool escapeHexDigit = false; // after a "\x" escape, which would take it in
    QString plain;               // characters written as they are, in UTF-8
    // Converting whole runs keeps surrogate pairs together; converted one half at a time, a
    // character outside the BMP would be lost.
    const auto writePlain = [&] {
        written += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c > 0x1F && c != u'"' && c != u'\\' && !(escapeHexDigit && isHexDigit(c))) {
            if (c == u';' || c == u',' || c == u'=')
                needsQuotes = true;
            escapeHexDigit = false;
            plain += qc;
            continue;
        }
        writePlain();
        // The flag stays set, so a run of digits is escaped to its end: U+0001 followed by "ab"
        // becomes "\x1\x61\x62", where "\x1ab" would read as the single character U+01AB.
        if (escapeHexDigit && isHexDigit(c)) {
            written += "\\x" + QByteArray::number(c, 16);
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
        case u'\0':
            written += "\\0";
            // The reader would take octal digits into "\0" as well, so "1" after it is written
            // "\x31".
            escapeHexDigit = true;
            break;
        case u'\a':
            written += "\\a";
            break;
        case u'\b':
            written += "\\b";
            break;
        case u'\f':
            written += "\\f";
            break;
        case u'\n':
            written += "\\n";
            break;
        case u'\r':
            written += "\\r";
            break;
        case u'\t':
            written += "\\t";
            break;
        case u'\v':
            written += "\\v";
            break;
        case u'"':
        case u'\\':
            written += '\\';
            written += char(c);
            break;
        default:
            written += "\\x" + QByteArray::number(c, 16);
            escapeHexDigit = true;
        }
    }
    writePlain();
    // Only spaces need checking at the ends, because a tab has already become "\t".
    if (needsQuotes || written.startsWith(' ') || written.endsWith(' '))
        written = '"' + written + '"';
    // Decodes the prepared text, not the written bytes, so the entry's value matches what parse
    // would find.
    return {key.toLatin1(), written, typedValue(text)};
}

QByteArray write(const QMap<QString, Entry> &entries)
{
    // The heading is one that parse treats as top level, so the entries below are found again.
    // They follow in the map's key order, and an empty map gives the heading alone.
    QByteArray text = "[General]\n";
    for (const Entry &entry : entries)
        text += entry.key + '=' + entry.text + '\n';
    return text;
}

} // namespace nubeska::initext
