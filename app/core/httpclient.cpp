#include "httpclient.h"

#include "charsets.h"
#include "myhttpoverrides.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace nubeska {

namespace {

QNetworkAccessManager *sharedClient()
{
    // One client for the whole run keeps connections alive between the page and the chart.
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = MyHttpOverrides::global().createHttpClient(QCoreApplication::instance());
    return client;
}

QString errorText(QNetworkReply *reply)
{
    if (reply->property("nubeska.oversized").toBool())
        return QStringLiteral("Response larger than %1 bytes")
            .arg(MyHttpOverrides::maxResponseBytes);
    return reply->errorString();
}

} // namespace

std::optional<QByteArray> HttpResponse::header(const QByteArray &lowerCaseName) const
{
    const auto it = headers.constFind(lowerCaseName);
    if (it == headers.constEnd())
        return std::nullopt;
    return *it;
}

QFuture<HttpResponse> httpGet(const QUrl &url)
{
    auto promise = std::make_shared<QPromise<HttpResponse>>();
    promise->start();
    QFuture<HttpResponse> future = promise->future();

    if (!url.isValid() || url.isRelative()) {
        promise->setException(std::make_exception_ptr(
            HttpError(QStringLiteral("Invalid URL: %1").arg(url.toString()))));
        promise->finish();
        return future;
    }

    QNetworkReply *reply = sharedClient()->get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        HttpResponse response;
        response.statusCode = status.isValid() ? status.toInt() : 0;
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.insert(name.toLower(), value);
        const QString failure = errorText(reply);
        reply->deleteLater();

        // An HTTP error status is still an answer; only a missing or broken exchange fails.
        const auto inRange = [error](QNetworkReply::NetworkError first,
                                     QNetworkReply::NetworkError last) {
            return error >= first && error <= last;
        };
        const bool answered =
            status.isValid() &&
            (error == QNetworkReply::NoError ||
             inRange(QNetworkReply::ContentAccessDenied, QNetworkReply::UnknownContentError) ||
             inRange(QNetworkReply::InternalServerError, QNetworkReply::UnknownServerError));
        if (!answered) {
            promise->setException(std::make_exception_ptr(HttpError(failure)));
        } else {
            response.body = reply->readAll();
            promise->addResult(std::move(response));
        }
        promise->finish();
    });
    return future;
}

std::optional<QString> decodeBodyText(const HttpResponse &response)
{
    QString charset = QStringLiteral("ISO-8859-1");
    if (const auto contentType = response.header("content-type")) {
        if (const auto named = charsetParameter(QString::fromLatin1(*contentType)))
            charset = *named;
    }
    return charsets::decode(response.body, charset);
}

std::optional<QString> charsetParameter(QStringView contentType)
{
    // What the expression ;\s*charset\s*=\s*"?([^";\s]+) (case-insensitive) finds, read by hand:
    // a page load then needs no regular expression engine at all.
    const auto isSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    const qsizetype size = contentType.size();
    const auto skipSpace = [&](qsizetype i) {
        while (i < size && isSpace(contentType.at(i)))
            ++i;
        return i;
    };
    const QLatin1String name("charset");
    for (qsizetype semicolon = contentType.indexOf(u';'); semicolon >= 0;
         semicolon = contentType.indexOf(u';', semicolon + 1)) {
        qsizetype i = skipSpace(semicolon + 1);
        if (contentType.mid(i, name.size()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        i = skipSpace(i + name.size());
        if (i >= size || contentType.at(i) != u'=')
            continue;
        i = skipSpace(i + 1);
        if (i < size && contentType.at(i) == u'"')
            ++i;
        qsizetype end = i;
        while (end < size && !isSpace(contentType.at(end)) && contentType.at(end) != u'"' &&
               contentType.at(end) != u';')
            ++end;
        if (end > i)
            return contentType.mid(i, end - i).toString();
    }
    return std::nullopt;
}

} // namespace nubeska
