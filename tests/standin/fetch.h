#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// What a real client saw of one GET.
struct Fetched
{
    bool finished = false; // false: no answer within the wait (the reply was aborted)
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    bool hasContentType = false;
    QByteArray contentType;
    qint64 contentLength = -1; // the announced length, -1 when none
    QByteArray transferEncoding;
    QByteArray body;
    qint64 bytesReceived = 0; // counted even when the body is discarded
    qint64 elapsedMs = 0;
};

struct FetchOptions
{
    int waitMs = 10000;
    bool keepBody = true; // false: read and drop the bytes, only count them
    std::optional<QSslConfiguration> ssl;
};

// GETs url through manager and waits for the reply, running the event loop.
[[nodiscard]] Fetched fetch(QNetworkAccessManager &manager, const QUrl &url,
                            const FetchOptions &options = {});
