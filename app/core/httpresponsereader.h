// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

#include <utility>

namespace nubeska {

/// Reads one HTTP/1.1 answer to a GET from the bytes of its connection as they arrive, in
/// chunks of any size, and keeps no more than its bounds allow: nothing here waits, reads a
/// socket or knows of one.
///
/// The head (status line and header lines, any interim 1xx answers included) is bounded line by
/// line and in all; the body is framed by chunked transfer, by Content-Length, or by the end of
/// the connection, and bounded by `maxBodyBytes`. An answer that breaks a rule fails at the first
/// byte that shows it, and nothing more is read.
class HttpResponseReader
{
public:
    static constexpr qsizetype maxLineBytes = qsizetype(8) * 1024; ///< a line, without its line end
    static constexpr qsizetype maxHeadBytes =
        qsizetype(64) * 1024;                  ///< all lines of the head, line ends too
    static constexpr int maxHeaderLines = 100; ///< header and trailer lines, in all

    enum class State
    {
        StatusLine,
        HeaderLines,
        Body,      ///< by Content-Length, or until the connection ends
        ChunkSize, ///< a chunk-size line
        ChunkData, ///< the data of a chunk
        ChunkEnd,  ///< the line end after a chunk's data
        Trailers,  ///< trailer lines after the last chunk
        Done,
        Failed,
    };

    enum class Failure
    {
        None,
        Malformed, ///< the bytes are no HTTP answer, or break a bound of the head
        TooLarge,  ///< the body is (or is announced) above maxBodyBytes
        CutShort,  ///< the connection ended before the answer did
    };

    explicit HttpResponseReader(qint64 maxBodyBytes);

    /// Reads `data`, the next bytes of the connection. Once done or failed, reads nothing more.
    void feed(QByteArrayView data);
    /// The connection has ended: the end of a body read until then, a cut-short answer otherwise.
    void finish();

    [[nodiscard]] State state() const { return m_state; }
    [[nodiscard]] bool isDone() const { return m_state == State::Done; }
    [[nodiscard]] bool hasFailed() const { return m_state == State::Failed; }
    /// Whether the head of the final answer has been read (from then on the status and headers
    /// are known).
    [[nodiscard]] bool headReceived() const { return m_headReceived; }
    [[nodiscard]] Failure failure() const { return m_failure; }
    /// What went wrong, for the log; empty while nothing has.
    [[nodiscard]] QString errorString() const { return m_error; }

    [[nodiscard]] int statusCode() const { return m_status; }
    /// The header fields with lower-case names, in order, each name once: repeated fields are
    /// joined with ", ".
    [[nodiscard]] const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; }
    [[nodiscard]] QByteArray header(const QByteArray &lowerCaseName) const;

    /// The body bytes read so far (without the chunked framing).
    [[nodiscard]] const QByteArray &body() const { return m_body; }
    [[nodiscard]] QByteArray takeBody() { return std::exchange(m_body, {}); }
    /// Every body byte read, taken or not.
    [[nodiscard]] qint64 bodyBytesRead() const { return m_bodyRead; }

private:
    /// Takes bytes of `data` from `pos` up to a line end into the current line; true when the
    /// line is whole (in m_line, without its line end).
    bool takeLine(QByteArrayView data, qsizetype &pos);
    void failLongLine(bool inHead);
    void readStatusLine(QByteArrayView line);
    void readHeaderLine(QByteArrayView line);
    void readTrailerLine(QByteArrayView line);
    void headEnded();
    void readChunkSize(QByteArrayView line);
    void appendBody(QByteArrayView bytes);
    void fail(Failure failure, const QString &message);

    qint64 m_maxBody;
    State m_state = State::StatusLine;
    Failure m_failure = Failure::None;
    QString m_error;
    QByteArray m_line; // the line being read, up to its LF
    qsizetype m_headBytes = 0;
    int m_headerLines = 0;
    bool m_headReceived = false;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_remaining = -1; // body or chunk bytes still to come; -1: until the end
    QByteArray m_body;
    qint64 m_bodyRead = 0;
};

} // namespace nubeska
