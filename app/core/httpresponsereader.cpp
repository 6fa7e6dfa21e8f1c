// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httpresponsereader.h"

#include <algorithm>
#include <limits>

namespace nubeska {

namespace {

// Parses an HTTP/1.x answer piece by piece as feed() receives it, with m_state saying what the
// next byte belongs to. takeLine() gathers framing lines in m_line for the handler of the current
// state, which moves m_state on; body bytes go to m_body through appendBody(). headEnded() decides
// from the status and the header fields whether a body follows and how its end is known. A broken
// rule or bound ends in fail(), after which further input is ignored. The caller reports the
// closed connection with finish(), because a body without a stated length ends only there.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

/// A character of a header field name (RFC 9110's token).
bool isTokenChar(char c)
{
    static constexpr char others[] = "!#$%&'*+-.^_`|~";
    // The "- 1" leaves out the literal's terminating NUL, so a NUL byte in a name is rejected.
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::find(std::begin(others), std::end(others) - 1, c) != std::end(others) - 1;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

/// A whole decimal number of at most 18 digits (no sign, no space); -1 for anything else, -2
/// for a longer run of digits (a number beyond any bound).
qint64 decimal(QByteArrayView text)
{
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isDigit))
        return -1;
    // Leading zeros go first, so that they do not count towards the 18 digits: "0042" is 42.
    while (text.size() > 1 && text.front() == '0')
        text = text.sliced(1);
    // 18 digits stay below the qint64 maximum of about 9.2e18, so the loop below cannot overflow.
    if (text.size() > 18)
        return -2;
    qint64 value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

QString tooLarge(qint64 limit)
{
    return QStringLiteral("Response larger than %1 bytes").arg(limit);
}

} // namespace

HttpResponseReader::HttpResponseReader(qint64 maxBodyBytes)
    : m_maxBody(maxBodyBytes)
{
}

// Empty for a missing field as well as for one with an empty value; headEnded() treats the two
// alike.
QByteArray HttpResponseReader::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : m_headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

// The data may be split anywhere, even between a CR and its LF, since all progress is kept in
// members. Each turn of the loop either consumes bytes or changes the state.
void HttpResponseReader::feed(QByteArrayView data)
{
    qsizetype pos = 0;
    while (pos < data.size()) {
        switch (m_state) {
        case State::StatusLine:
            if (takeLine(data, pos))
                readStatusLine(m_line);
            break;
        case State::HeaderLines:
            if (takeLine(data, pos))
                readHeaderLine(m_line);
            break;
        case State::Trailers:
            if (takeLine(data, pos))
                readTrailerLine(m_line);
            break;
        case State::ChunkSize:
            if (takeLine(data, pos))
                readChunkSize(m_line);
            break;
        case State::ChunkEnd:
            if (takeLine(data, pos)) {
                // Noted before m_line is cleared; the next takeLine() appends to m_line, so it
                // must start out empty.
                const bool empty = m_line.isEmpty();
                m_line.clear();
                if (empty)
                    m_state = State::ChunkSize;
                else
                    fail(Failure::Malformed, QStringLiteral("Bad chunk end"));
            }
            break;
        case State::Body:
        case State::ChunkData: {
            const qsizetype available = data.size() - pos;
            const qsizetype n =
                m_remaining < 0 ? available : qsizetype(std::min<qint64>(m_remaining, available));
            appendBody(data.sliced(pos, n));
            pos += n;
            // A negative m_remaining means "until the connection ends" and must not be counted
            // down; after a failure the count no longer matters.
            if (m_state == State::Failed || m_remaining < 0)
                break;
            m_remaining -= n;
            // A body of known length is complete here, while a chunk is still followed by a line
            // end of its own.
            if (m_remaining == 0)
                m_state = m_state == State::Body ? State::Done : State::ChunkEnd;
            break;
        }
        case State::Done:
        case State::Failed:
            // Bytes after the end of the answer are dropped.
            return;
        }
    }
}

// Only a body without a length may end with the connection. A chunked one needs its zero chunk and
// the empty line after the trailers, so a close before that is a failure, as is one inside the
// head.
void HttpResponseReader::finish()
{
    if (m_state == State::Body && m_remaining < 0)
        m_state = State::Done;
    else if (m_state != State::Done && m_state != State::Failed)
        fail(Failure::CutShort, QStringLiteral("Connection closed before the end of the answer"));
}

// Moves data from `pos` up to the next LF into m_line. True means that m_line holds a whole line
// without its line end, which the handler must clear; false means that more data is needed or that
// the reader has failed.
bool HttpResponseReader::takeLine(QByteArrayView data, qsizetype &pos)
{
    const bool inHead =
        m_state == State::StatusLine || m_state == State::HeaderLines || m_state == State::Trailers;
    const qsizetype end = data.indexOf('\n', pos);
    const qsizetype taken = (end < 0 ? data.size() : end) - pos;
    // A CR may end the line; it is counted against the bound until its LF shows it is one.
    if (m_line.size() + taken > maxLineBytes + 1) {
        failLongLine(inHead);
        return false;
    }
    if (inHead) {
        // The total runs on through interim answers and trailers, so together they share one
        // bound.
        m_headBytes += taken + (end < 0 ? 0 : 1);
        if (m_headBytes > maxHeadBytes) {
            fail(Failure::Malformed,
                 QStringLiteral("Header section larger than %1 bytes").arg(maxHeadBytes));
            return false;
        }
    }
    // Otherwise the pieces are joined: "HTTP/1.1 2" from one call and "00 OK" from the next make
    // one line.
    if (m_line.isEmpty() && end >= 0) // the usual case: the whole line in this chunk
        m_line = data.sliced(pos, taken).toByteArray();
    else
        m_line.append(data.sliced(pos, taken));
    pos += taken;
    if (end < 0)
        return false;
    ++pos; // the LF
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    // The check above let one extra byte through for a CR; if that byte was not a CR, the line is
    // too long after all.
    if (m_line.size() > maxLineBytes) {
        failLongLine(inHead);
        return false;
    }
    return true;
}

void HttpResponseReader::failLongLine(bool inHead)
{
    const QString what = m_state == State::StatusLine ? QStringLiteral("Status line")
                         : inHead                     ? QStringLiteral("Header line")
                                                      : QStringLiteral("Chunk framing line");
    fail(Failure::Malformed, QStringLiteral("%1 longer than %2 bytes").arg(what).arg(maxLineBytes));
}

// `line` is a view of m_line, here and in the other handlers, so it must not be used once m_line
// is cleared, which fail() does too.
void HttpResponseReader::readStatusLine(QByteArrayView line)
{
    // "HTTP/1.x 200 reason", the reason optional.
    const bool valid = line.size() >= 12 && line.startsWith("HTTP/1.") && isDigit(line[7]) &&
                       line[8] == ' ' && isDigit(line[9]) && isDigit(line[10]) &&
                       isDigit(line[11]) && line[9] != '0' &&
                       (line.size() == 12 || line[12] == ' ');
    if (!valid) {
        fail(Failure::Malformed, QStringLiteral("Malformed status line"));
        return;
    }
    // In "HTTP/1.1 200 OK" the digits stand at 9 to 11, giving 2 * 100 + 0 * 10 + 0 = 200.
    m_status = (line[9] - '0') * 100 + (line[10] - '0') * 10 + (line[11] - '0');
    m_headers.clear();
    m_line.clear();
    m_state = State::HeaderLines;
}

void HttpResponseReader::readHeaderLine(QByteArrayView line)
{
    if (line.isEmpty()) {
        m_line.clear();
        headEnded();
        return;
    }
    // Trailers and the heads of interim answers count towards the same bound; the empty line that
    // ends a head does not.
    if (++m_headerLines > maxHeaderLines) {
        fail(Failure::Malformed, QStringLiteral("More than %1 header lines").arg(maxHeaderLines));
        return;
    }
    // Without a colon this is -1; the name is then taken as empty, as a negative length is not
    // allowed, and the line is rejected below.
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = line.first(std::max<qsizetype>(colon, 0));
    // A line folded onto the one before (obsolete), or no "name: value".
    if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
        fail(Failure::Malformed, QStringLiteral("Malformed header line"));
        return;
    }
    const QByteArray lowerName = name.toByteArray().toLower();
    const QByteArrayView value = trimmed(line.sliced(colon + 1));
    const auto same = std::find_if(m_headers.begin(), m_headers.end(),
                                   [&](const auto &field) { return field.first == lowerName; });
    // A repeated field extends the first one, so each name occurs once in the list.
    if (same == m_headers.end())
        m_headers.append({lowerName, value.toByteArray()});
    else
        same->second.append(", ").append(value);
    // Only now, as the name and value were copied out of m_line above.
    m_line.clear();
}

void HttpResponseReader::readTrailerLine(QByteArrayView line)
{
    if (line.isEmpty()) {
        m_state = State::Done;
    } else if (++m_headerLines > maxHeaderLines) {
        fail(Failure::Malformed, QStringLiteral("More than %1 header lines").arg(maxHeaderLines));
    } else {
        const qsizetype colon = line.indexOf(':');
        const QByteArrayView name = line.first(std::max<qsizetype>(colon, 0));
        if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar))
            fail(Failure::Malformed, QStringLiteral("Malformed trailer line"));
    }
    m_line.clear(); // trailers are read and dropped
}

void HttpResponseReader::headEnded()
{
    // Interim answers (100 Continue, 103 Early Hints) come before the answer itself.
    if (m_status >= 100 && m_status <= 199 && m_status != 101) {
        // m_headBytes and m_headerLines are not reset, so an endless run of interim answers still
        // hits the bounds.
        m_headers.clear();
        m_state = State::StatusLine;
        return;
    }
    // Set for the final answer alone, so that a caller checking it first never acts on an interim
    // status.
    m_headReceived = true;
    // Below 200 only 101 gets here. These statuses have no body, whatever their length fields say.
    if (m_status < 200 || m_status == 204 || m_status == 304) {
        m_state = State::Done;
        return;
    }
    const QByteArray transferEncoding = header("transfer-encoding");
    // Transfer-Encoding is looked at first, so a Content-Length beside it is ignored.
    if (!transferEncoding.isEmpty()) {
        // Only chunked framing: no compression is asked for, so no other coding is expected.
        bool chunked = false;
        for (const QByteArray &coding : transferEncoding.split(',')) {
            const QByteArray name = trimmed(coding).toByteArray().toLower();
            // A second "chunked" falls through to the failure below, as "gzip" does.
            if (name == "chunked" && !chunked) {
                chunked = true;
            } else if (name != "identity" && !name.isEmpty()) {
                fail(Failure::Malformed, QStringLiteral("Unsupported transfer encoding"));
                return;
            }
        }
        // With "identity" alone there is no framing, so the body runs until the connection ends.
        m_state = chunked ? State::ChunkSize : State::Body;
        m_remaining = -1;
        return;
    }
    const QByteArray contentLength = header("content-length");
    if (contentLength.isEmpty()) {
        m_state = State::Body; // until the connection ends
        m_remaining = -1;
        return;
    }
    // Repeated fields were joined with ", "; they must agree.
    qint64 length = -1;
    for (const QByteArray &part : contentLength.split(',')) {
        const qint64 value = decimal(trimmed(part));
        // "5, 5" passes as 5; "5, 6" fails.
        if (value == -1 || (length >= 0 && value != length)) {
            fail(Failure::Malformed, QStringLiteral("Bad Content-Length"));
            return;
        }
        // An announced length above the bound fails before any of the body is read.
        if (value == -2 || value > m_maxBody) {
            fail(Failure::TooLarge, tooLarge(m_maxBody));
            return;
        }
        length = value;
    }
    m_remaining = length;
    // A body of no bytes must be done at once, since no further data may come to trigger it.
    m_state = length == 0 ? State::Done : State::Body;
}

void HttpResponseReader::readChunkSize(QByteArrayView line)
{
    // 1*HEXDIG, then nothing, or extensions after ";" (ignored), blanks allowed before it.
    qsizetype i = 0;
    qint64 size = 0;
    bool overflow = false;
    while (i < line.size() && hexValue(line[i]) >= 0) {
        // Above this value a shift by four bits would overflow. The remaining digits are still
        // consumed, so that a malformed line is reported as such and not as too large.
        if (size > (std::numeric_limits<qint64>::max() >> 4))
            overflow = true;
        else
            size = (size << 4) | hexValue(line[i]);
        // "1a" gives 1, then 1 * 16 + 10 = 26.
        ++i;
    }
    const qsizetype digits = i;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (digits == 0 || (i < line.size() && line[i] != ';')) {
        fail(Failure::Malformed, QStringLiteral("Bad chunk size"));
        return;
    }
    m_line.clear();
    // m_bodyRead never exceeds m_maxBody, so comparing with the difference cannot overflow, as
    // adding `size` to the total could.
    if (overflow || size > m_maxBody - m_bodyRead) {
        fail(Failure::TooLarge, tooLarge(m_maxBody));
        return;
    }
    if (size == 0) {
        m_state = State::Trailers;
    } else {
        m_remaining = size;
        m_state = State::ChunkData;
    }
}

void HttpResponseReader::appendBody(QByteArrayView bytes)
{
    // Needed above all for a body that runs until the connection ends, whose size no header
    // announced.
    if (bytes.size() > m_maxBody - m_bodyRead) {
        fail(Failure::TooLarge, tooLarge(m_maxBody));
        return;
    }
    m_bodyRead += bytes.size();
    m_body.append(bytes);
}

// Drops the partial body and frees its memory, so a failed answer leaves only its error. Callers
// return right after it.
void HttpResponseReader::fail(Failure failure, const QString &message)
{
    m_state = State::Failed;
    m_failure = failure;
    m_error = message;
    m_line.clear();
    m_line.squeeze();
    m_body.clear();
    m_body.squeeze();
}

} // namespace nubeska
