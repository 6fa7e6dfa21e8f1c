#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QUrl>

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

/// A request that ended without an answer (no connection, TLS failure, timeout, size cap).
class HttpError : public std::runtime_error
{
public:
    explicit HttpError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

/// GET of `url` through the process-wide client factory, without headers of our own. Fails with
/// HttpError when there is no answer; any status code is an answer.
[[nodiscard]] QFuture<HttpResponse> httpGet(const QUrl &url);

/// The body as text in the charset that the content type names (Latin-1 when it names none);
/// nothing when that charset is unknown.
[[nodiscard]] std::optional<QString> decodeBodyText(const HttpResponse &response);

/// The charset parameter of a content type ("text/html; charset=ISO-8859-2"), if it has one.
[[nodiscard]] std::optional<QString> charsetParameter(QStringView contentType);

} // namespace nubeska
