// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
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
    int waitMs = 30000; // an upper bound for a broken case, never the expected time
    // Connects (with `context` as the connections' context) what ends the wait before the answer
    // has come; the request is then aborted. None: only the answer or waitMs end it.
    std::function<void(QObject *context, const std::function<void()> &stop)> endWhen;
    bool keepBody = true; // false: read and drop the bytes, only count them
    std::optional<QSslConfiguration> ssl;
};

// GETs url through manager and waits for the reply, running the event loop.
[[nodiscard]] Fetched fetch(QNetworkAccessManager &manager, const QUrl &url,
                            const FetchOptions &options = {});
