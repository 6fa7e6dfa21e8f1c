// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "myhttpoverrides.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace nubeska {

namespace {

const char *const limitProperty = "nubeska.responseLimit";
const char *const failureProperty = "nubeska.failure";

/// Puts the bounds on every reply it creates. Qt's own transfer timeout is the silence bound: it
/// restarts with every byte and starts when the request is handed over, which our client does
/// only when the request can go out at once.
class BoundedNetworkAccessManager : public QNetworkAccessManager
{
    Q_OBJECT

public:
    BoundedNetworkAccessManager(const MyHttpOverrides::Limits &limits, QObject *parent)
        : QNetworkAccessManager(parent)
        , m_limits(limits)
    {
        setTransferTimeout(limits.transferTimeoutMs);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        const qint64 limit = m_limits.maxResponseBytes;
        reply->setProperty(limitProperty, limit);
        // Qt's network thread reads ahead of its reader; this bound stops it at a small buffer
        // instead of the whole body, so what the reader counts is all there is.
        reply->setReadBufferSize(MyHttpOverrides::readBufferBytes);

        connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, limit] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit)
                MyHttpOverrides::failReply(reply, MyHttpOverrides::tooLargeMessage(limit));
        });

        if (m_limits.deadlineMs > 0) {
            auto *deadline = new QTimer(reply);
            deadline->setSingleShot(true);
            const int deadlineMs = m_limits.deadlineMs;
            connect(deadline, &QTimer::timeout, reply, [reply, deadlineMs] {
                MyHttpOverrides::failReply(reply, MyHttpOverrides::deadlineMessage(deadlineMs));
            });
            connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
            deadline->start(deadlineMs);
        }
        return reply;
    }

private:
    MyHttpOverrides::Limits m_limits;
};

std::unique_ptr<MyHttpOverrides> &globalOverrides()
{
    static std::unique_ptr<MyHttpOverrides> overrides;
    return overrides;
}

int &generation()
{
    static int value = 0;
    return value;
}

QString seconds(int ms)
{
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

} // namespace

QNetworkAccessManager *MyHttpOverrides::createHttpClient(QObject *parent) const
{
    return new BoundedNetworkAccessManager(m_limits, parent);
}

void MyHttpOverrides::setGlobal(std::unique_ptr<MyHttpOverrides> overrides)
{
    globalOverrides() = std::move(overrides);
    ++generation();
}

const MyHttpOverrides &MyHttpOverrides::global()
{
    if (!globalOverrides())
        globalOverrides() = std::make_unique<MyHttpOverrides>();
    return *globalOverrides();
}

int MyHttpOverrides::globalGeneration()
{
    return generation();
}

qint64 MyHttpOverrides::responseLimit(const QNetworkReply *reply)
{
    const QVariant limit = reply->property(limitProperty);
    return limit.isValid() ? limit.toLongLong() : maxResponseBytes;
}

void MyHttpOverrides::failReply(QNetworkReply *reply, const QString &message)
{
    if (reply->isFinished())
        return;
    reply->setProperty(failureProperty, message);
    // An unfinished reply's connection is closed, not kept for reuse, so nothing more of this
    // body is read.
    reply->abort();
}

QString MyHttpOverrides::replyFailure(const QNetworkReply *reply)
{
    return reply->property(failureProperty).toString();
}

QString MyHttpOverrides::tooLargeMessage(qint64 limit)
{
    return QStringLiteral("Response larger than %1 bytes").arg(limit);
}

QString MyHttpOverrides::silenceMessage(int timeoutMs)
{
    return QStringLiteral("No data received for %1").arg(seconds(timeoutMs));
}

QString MyHttpOverrides::deadlineMessage(int deadlineMs)
{
    return QStringLiteral("No complete answer within %1").arg(seconds(deadlineMs));
}

} // namespace nubeska

#include "myhttpoverrides.moc"
