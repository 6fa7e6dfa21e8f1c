#include "httpclient.h"

#include "myhttpoverrides.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QTextCodec>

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
    static const QRegularExpression charsetPattern(
        QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    QString charset = QStringLiteral("ISO-8859-1");
    if (const auto contentType = response.header("content-type")) {
        const auto match = charsetPattern.match(QString::fromLatin1(*contentType));
        if (match.hasMatch())
            charset = match.captured(1);
    }
    // Qt 6.4's own decoders know only the Unicode family and Latin-1; the compatibility codecs
    // cover the ISO 8859 and Windows pages that web pages name.
    QTextCodec *codec = QTextCodec::codecForName(charset.toLatin1());
    if (!codec)
        return std::nullopt;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QString text = codec->toUnicode(response.body.constData(), int(response.body.size()), &state);
    if (state.invalidChars > 0)
        return std::nullopt;
    return text;
}

} // namespace nubeska
