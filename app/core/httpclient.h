// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "charsets.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <stdexcept>

namespace nubeska {

/// An answer of the server: status code, headers with lower-case names, and the body.
struct HttpResponse
{
    int statusCode = 0;
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &lowerCaseName) const;
};

/// A request that ended without an answer: an address that is no http(s) URL, no connection,
/// a TLS failure, a broken transfer, silence, the deadline, or a body above the size cap.
class HttpError : public std::runtime_error
{
public:
    enum class Kind
    {
        /// The service answered, with an error or with something that cannot be used.
        Answer,
        /// No connection was made, it broke at the socket, or no answer came in time.
        NoConnection,
    };

    explicit HttpError(const QString &message, Kind kind = Kind::Answer)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {
    }
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

/// A request whose group was cancelled before it ended. Nobody waits for its outcome, so it is
/// no failure to report.
class RequestCancelled : public std::runtime_error
{
public:
    RequestCancelled()
        : std::runtime_error("The request was cancelled")
    {
    }
};

class RequestGroup;
QFuture<HttpResponse> httpGet(const QUrl &url, const RequestGroup &group);

/// Requests that end together. cancel() aborts those of the group still waiting or under way
/// (their futures fail with RequestCancelled), and a request started in a cancelled group fails
/// at once. Copies share the group.
class RequestGroup
{
public:
    RequestGroup();

    void cancel() const;
    [[nodiscard]] bool isCancelled() const;

private:
    friend QFuture<HttpResponse> httpGet(const QUrl &url, const RequestGroup &group);
    struct State;
    std::shared_ptr<State> d;
};

/// GET of `url` on a connection of its own, within the process-wide bounds (MyHttpOverrides),
/// without headers of our own beyond those HTTP needs. Any reply with an HTTP status is an
/// answer, whatever the status; the future fails with HttpError when there is none. At most
/// `maxRequestsUnderWay` requests are under way at once; the others wait in order, and their
/// timeouts start only when they go out.
[[nodiscard]] QFuture<HttpResponse> httpGet(const QUrl &url, const RequestGroup &group = {});

/// The connections open at once. A run needs two requests at a time at most; the rest wait
/// without their bounds running, and a burst of requests never opens more.
inline constexpr int maxRequestsUnderWay = 4;

/// The body as text in the charset that the content type names (Latin-1 when it names none);
/// nothing when that charset is unknown (charsets::decodePage()).
[[nodiscard]] std::optional<QString> decodeBodyText(const HttpResponse &response);

/// The charset a content type names, as the page text decoding reads it.
using charsets::charsetParameter;

} // namespace nubeska
