// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fetch.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

// Sends one GET and blocks in a local event loop until the reply finishes, waitMs runs out, or the
// caller's stop hook fires. It then copies status, headers, error and byte count into a plain
// struct, so nothing in the result depends on the reply, which is deleted at the end.
Fetched fetch(QNetworkAccessManager &manager, const QUrl &url, const FetchOptions &options)
{
    QNetworkRequest request(url);
    if (options.ssl)
        request.setSslConfiguration(*options.ssl);
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = manager.get(request);
    // With the buffer capped and drain() emptying it, a long answer does not pile up in memory.
    if (!options.keepBody)
        reply->setReadBufferSize(1024 * 1024);

    Fetched result;
    QEventLoop loop;
    const auto drain = [&] {
        if (options.keepBody || !reply->isOpen())
            return;
        char scratch[64 * 1024];
        qint64 n = 0;
        while ((n = reply->read(scratch, sizeof scratch)) > 0)
            result.bytesReceived += n;
    };
    QObject::connect(reply, &QIODevice::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(options.waitMs, &loop, &QEventLoop::quit);
    QObject context;
    if (options.endWhen)
        options.endWhen(&context, [&loop] { loop.quit(); });
    loop.exec();

    // Must be read before abort(), which itself marks the reply as finished.
    result.finished = reply->isFinished();
    if (!result.finished)
        reply->abort();
    // Counts bytes still buffered when the loop ended; after abort() the reply is closed, so this
    // does nothing.
    drain();
    result.elapsedMs = clock.elapsed();
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.hasContentType = reply->hasRawHeader("content-type");
    result.contentType = reply->rawHeader("content-type");
    result.transferEncoding = reply->rawHeader("transfer-encoding");
    if (reply->hasRawHeader("content-length"))
        result.contentLength = reply->rawHeader("content-length").toLongLong();
    if (options.keepBody && reply->isOpen()) {
        result.body = reply->readAll();
        result.bytesReceived = result.body.size();
    }
    delete reply;
    return result;
}
