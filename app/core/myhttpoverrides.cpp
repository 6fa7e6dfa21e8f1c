#include "myhttpoverrides.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace nubeska {

namespace {

/// Applies the response-size cap to every reply it creates.
class CappedNetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit CappedNetworkAccessManager(QObject *parent)
        : QNetworkAccessManager(parent)
    {
        setTransferTimeout(MyHttpOverrides::transferTimeoutMs);
    }

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
        // An announced or actual size above the cap aborts at once, before the body piles up.
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply](qint64 received, qint64 total) {
                    if (received > MyHttpOverrides::maxResponseBytes ||
                        total > MyHttpOverrides::maxResponseBytes) {
                        reply->setProperty("nubeska.oversized", true);
                        reply->abort();
                    }
                });
        return reply;
    }
};

std::unique_ptr<MyHttpOverrides> &globalOverrides()
{
    static std::unique_ptr<MyHttpOverrides> overrides;
    return overrides;
}

} // namespace

QNetworkAccessManager *MyHttpOverrides::createHttpClient(QObject *parent) const
{
    return new CappedNetworkAccessManager(parent);
}

void MyHttpOverrides::setGlobal(std::unique_ptr<MyHttpOverrides> overrides)
{
    globalOverrides() = std::move(overrides);
}

const MyHttpOverrides &MyHttpOverrides::global()
{
    if (!globalOverrides())
        globalOverrides() = std::make_unique<MyHttpOverrides>();
    return *globalOverrides();
}

} // namespace nubeska
