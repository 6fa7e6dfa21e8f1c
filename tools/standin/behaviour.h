// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace standin {

// The three things the stand-in serves; each can be given its own fault.
enum class Endpoint
{
    Page,
    Chart,
    Config
};

enum class Fault
{
    None,
    Status,           // the given status code with a small HTML error page
    Hang,             // accept the request, never answer, keep the connection open
    NoContentType,    // status 200 and the normal body, but no content-type header
    HtmlBody,         // status 200, text/html, an HTML page instead of the normal body
    BadCharset,       // the normal body labelled text/html with a charset nobody knows
    Truncated,        // announce more bytes than are sent, then close the connection
    HugePicture,      // a small PNG whose header claims 30000 x 30000 pixels
    HugeBody,         // status 200, image/png, 50 MiB of bytes
    Stream,           // status 200, bodySize bytes of filler under a Content-Length
    StreamClose,      // the same without a length: the end of the body is the connection's close
    StreamChunked,    // the same in chunked transfer encoding
    Drip,             // the normal answer, its body one byte every intervalMs
    CutShort,         // the first three quarters of the normal body, under a length that matches
    NoHeaderEnd,      // first answer: status line, then header lines for ever; later ones normal
    NoHeaderEndFlood, // the same, the lines sent as fast as the client takes them
    Redirect,         // status 302 with a Location header naming `location`
    LongStamp,        // the normal page, its UM_SYYYY holding bodySize digits
};

struct Behaviour
{
    Fault fault = Fault::None;
    int status = 200;      // used by Fault::Status
    int delayMs = 0;       // wait before answering; combines with every fault
    qint64 bodySize = 0;   // used by the Stream faults and Fault::LongStamp
    int intervalMs = 0;    // used by Fault::Drip
    QString location = {}; // used by Fault::Redirect

    friend bool operator==(const Behaviour &, const Behaviour &) = default;
};

// A body of `size` bytes sent with the framing of `framing` (one of the Stream faults).
[[nodiscard]] inline Behaviour streamed(Fault framing, qint64 size)
{
    Behaviour behaviour{framing};
    behaviour.bodySize = size;
    return behaviour;
}

// An answer that drips one byte every `intervalMs`.
[[nodiscard]] inline Behaviour dripping(int intervalMs)
{
    Behaviour behaviour{Fault::Drip};
    behaviour.intervalMs = intervalMs;
    return behaviour;
}

// Parses the fault part of a command-line flag: "none", "status:404", "hang", "no-content-type",
// "html", "bad-charset", "truncated", "huge-picture", "huge-body", "stream:<size>",
// "stream-close:<size>", "stream-chunked:<size>" (size in bytes, or with K, M or G for KiB, MiB,
// GiB), "drip:<ms>", "cut-short", "endless-headers", "redirect:<location>" and
// "long-stamp:<digits>". The delay is left at 0.
[[nodiscard]] std::optional<Behaviour> parseFault(const QString &text);

// One line per accepted fault word, for --help.
[[nodiscard]] QString faultHelp();

} // namespace standin
