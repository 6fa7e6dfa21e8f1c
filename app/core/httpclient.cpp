// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httpclient.h"

#include "myhttpoverrides.h"
#include "tcpconnections.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace nubeska {

namespace {

/// Whether a finished reply is an answer of the server. Any status is; what Qt reports besides
/// it only matters when it says the exchange itself broke (connection, TLS, redirects, a body
/// cut short), or when it comes with a success status, which Qt never turns into an error.
bool isAnswer(const QVariant &status, QNetworkReply::NetworkError error)
{
    const int code = status.isValid() ? status.toInt() : 0;
    if (code <= 0)
        return false;
    if (error == QNetworkReply::NoError)
        return true;
    const bool exchangeBroke = (error >= QNetworkReply::ConnectionRefusedError &&
                                error <= QNetworkReply::UnknownNetworkError) ||
                               (error >= QNetworkReply::ProxyConnectionRefusedError &&
                                error <= QNetworkReply::ProxyTimeoutError) ||
                               error == QNetworkReply::UnknownProxyError;
    if (exchangeBroke)
        return false;
    return code < 200 || code > 299;
}

/// The failure text of a redirect that Qt refused to follow because it leads off the web (to a
/// file, an FTP server, ...); nothing for any other reply. Qt hands such a reply over with its
/// 3xx status, which would otherwise read as an answer.
std::optional<QString> redirectElsewhere(const QNetworkReply *reply, const QVariant &status,
                                         QNetworkReply::NetworkError error)
{
    const int code = status.isValid() ? status.toInt() : 0;
    if (error == QNetworkReply::NoError || code < 300 || code > 399)
        return std::nullopt;
    const QByteArray location = reply->rawHeader("Location");
    if (location.isEmpty())
        return std::nullopt;
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(location));
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return std::nullopt;
    // Only the scheme, and only a short one, goes into the log.
    return QStringLiteral("Redirect to a scheme other than http or https: ") +
           (scheme.isEmpty() ? QStringLiteral("(none)") : scheme.left(32));
}

/// One GET from the moment it is asked for to its outcome. It reads the body as it arrives into
/// its own buffer and counts it against the size cap, since Qt's buffers are bounded by the
/// client only as long as somebody reads.
class Transfer : public QObject
{
public:
    Transfer(const QUrl &url, QObject *parent)
        : QObject(parent)
        , m_url(url)
    {
        m_promise.start();
    }

    [[nodiscard]] QFuture<HttpResponse> future() { return m_promise.future(); }
    [[nodiscard]] bool isUnderWay() const { return m_underWay; }
    /// The client it went out on; null while it waits.
    [[nodiscard]] QNetworkAccessManager *client() const { return m_client; }
    /// Whether it was aborted before its answer was read to its end: its connection may be left
    /// in any state (still reading the headers of an answer that never ends them, say).
    [[nodiscard]] bool brokeItsConnection() const { return m_brokeConnection; }
    /// The ports of the servers it spoke to: the one asked, and the one a redirect led to.
    [[nodiscard]] QList<quint16> serverPorts() const
    {
        QList<quint16> ports;
        for (const QUrl &url : {m_url, m_finalUrl}) {
            const int port = url.port(
                url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
            if (url.isValid() && port > 0 && !ports.contains(quint16(port)))
                ports << quint16(port);
        }
        return ports;
    }

    /// Hands the request to `client`; from here on its timeouts run.
    void start(QNetworkAccessManager *client)
    {
        m_underWay = true;
        m_client = client;
        QNetworkReply *reply = client->get(QNetworkRequest(m_url));
        m_reply = reply;
        m_limit = MyHttpOverrides::responseLimit(reply);
        connect(reply, &QIODevice::readyRead, this, &Transfer::readAvailable);
        connect(reply, &QNetworkReply::finished, this, &Transfer::replyFinished);
    }

    void cancel()
    {
        if (m_ended)
            return;
        m_cancelled = true;
        if (m_reply)
            m_reply->abort(); // finishes the reply, and this transfer with it
        else
            fail(std::make_exception_ptr(RequestCancelled()));
    }

    /// Called when the transfer has ended, before its future does.
    std::function<void(Transfer *)> onEnd;

private:
    void readAvailable()
    {
        while (m_reply && !m_tooLarge && m_reply->bytesAvailable() > 0) {
            // One byte more than the cap is enough to know the body is too large.
            const qint64 room = m_limit + 1 - m_body.size();
            m_body += m_reply->read(std::min(m_reply->bytesAvailable(), room));
            if (m_body.size() > m_limit) {
                m_tooLarge = true;
                m_body.clear();
                MyHttpOverrides::failReply(m_reply, MyHttpOverrides::tooLargeMessage(m_limit));
            }
        }
    }

    void replyFinished()
    {
        readAvailable(); // whatever came with the end counts as well
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        if (!reply || m_ended)
            return;
        m_finalUrl = reply->url();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        HttpResponse response;
        response.statusCode = status.isValid() ? status.toInt() : 0;
        for (const auto &[name, value] : reply->rawHeaderPairs())
            response.headers.insert(name.toLower(), value);
        const QString boundFailure = MyHttpOverrides::replyFailure(reply);
        QString failure = reply->errorString();
        // Aborted on our side (a cancel, a bound, Qt's silence limit): a connection that is gone
        // anyway (refused, reset, a TLS failure) needs no new client.
        m_brokeConnection = m_cancelled || m_tooLarge || !boundFailure.isEmpty() ||
                            error == QNetworkReply::OperationCanceledError;
        if (const std::optional<QString> redirect = redirectElsewhere(reply, status, error))
            failure = *redirect;
        // Qt ends a silent transfer by aborting it, which reads as a cancellation.
        if (error == QNetworkReply::OperationCanceledError && reply->manager())
            failure = MyHttpOverrides::silenceMessage(reply->manager()->transferTimeout());
        reply->deleteLater();

        if (m_cancelled)
            fail(std::make_exception_ptr(RequestCancelled()));
        else if (m_tooLarge)
            fail(std::make_exception_ptr(HttpError(MyHttpOverrides::tooLargeMessage(m_limit))));
        else if (!boundFailure.isEmpty())
            fail(std::make_exception_ptr(HttpError(boundFailure)));
        else if (!isAnswer(status, error) || redirectElsewhere(reply, status, error))
            fail(std::make_exception_ptr(HttpError(failure)));
        else
            succeed(std::move(response));
    }

    void succeed(HttpResponse response)
    {
        response.body = std::exchange(m_body, {});
        if (!beginEnd())
            return;
        m_promise.addResult(std::move(response));
        m_promise.finish();
    }

    void fail(const std::exception_ptr &error)
    {
        m_body.clear();
        if (!beginEnd())
            return;
        m_promise.setException(error);
        m_promise.finish();
    }

    bool beginEnd()
    {
        if (m_ended)
            return false;
        m_ended = true;
        deleteLater();
        if (onEnd)
            onEnd(this);
        return true;
    }

    QUrl m_url;
    QUrl m_finalUrl;
    QPromise<HttpResponse> m_promise;
    QPointer<QNetworkAccessManager> m_client;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    qint64 m_limit = MyHttpOverrides::maxResponseBytes;
    bool m_underWay = false;
    bool m_tooLarge = false;
    bool m_cancelled = false;
    bool m_ended = false;
    bool m_brokeConnection = false;
};

/// The one client of the run, and the requests that wait for a place under way.
class Dispatcher : public QObject
{
public:
    using QObject::QObject;

    static Dispatcher &instance()
    {
        static QPointer<Dispatcher> dispatcher;
        if (!dispatcher)
            dispatcher = new Dispatcher(QCoreApplication::instance());
        return *dispatcher;
    }

    void enqueue(Transfer *transfer)
    {
        transfer->onEnd = [this](Transfer *ended) {
            if (ended->isUnderWay()) {
                --m_underWay;
                QNetworkAccessManager *used = ended->client();
                if (used && ended->brokeItsConnection())
                    retire(used, ended->serverPorts());
                if (used && --m_transfersOn[used] == 0)
                    dropIfRetired(used);
            } else {
                m_waiting.removeOne(ended);
            }
            pump();
        };
        m_waiting.append(transfer);
        pump();
    }

private:
    QNetworkAccessManager *client()
    {
        // One client for the whole run keeps connections alive between the page and the chart.
        // A new factory (tests install their own) gets a new one; the old one stays with its
        // requests until the end.
        if (!m_client || m_generation != MyHttpOverrides::globalGeneration()) {
            m_client = MyHttpOverrides::global().createHttpClient(this);
            m_generation = MyHttpOverrides::globalGeneration();
        }
        return m_client;
    }

    void pump()
    {
        while (m_underWay < maxRequestsUnderWay && !m_waiting.isEmpty()) {
            Transfer *next = m_waiting.takeFirst();
            ++m_underWay;
            QNetworkAccessManager *used = client();
            ++m_transfersOn[used];
            next->start(used);
        }
    }

    /// A request on `used` ended with its connection in an unknown state. Qt may hand that
    /// connection to a later request (which would then wait for ever behind an answer that
    /// never ends) and keeps reading from it: later requests go out on a new client, and this
    /// one goes, with its connections, once its other requests have ended.
    ///
    /// Qt reads a connection on a thread of the client's own, and while a server sends header
    /// lines faster than that thread reads them it never gets back to its event loop: the abort
    /// never reaches it, it keeps every line, and deleting the client waits five seconds for it
    /// in vain (and leaves it running). So the connections to the servers of the request, found
    /// when the current client is retired (no newer client has any yet), are shut down when the
    /// client goes.
    void retire(QNetworkAccessManager *used, const QList<quint16> &serverPorts)
    {
        const bool current = used == m_client;
        if (current)
            m_client = nullptr;
        if (m_retired.contains(used))
            return; // its connections were found when it was retired first
        QList<tcpconnections::Connection> &connections = m_retired[used];
        if (!current)
            return; // a newer client may have connections to the same servers
        for (const quint16 port : serverPorts) {
            for (const tcpconnections::Connection &connection : tcpconnections::toPort(port)) {
                // One that an older retired client still uses goes with that client.
                const bool older =
                    std::any_of(m_retired.cbegin(), m_retired.cend(), [&](const auto &other) {
                        return other.contains(connection) && &other != &connections;
                    });
                if (!older && !connections.contains(connection))
                    connections << connection;
            }
        }
    }

    void dropIfRetired(QNetworkAccessManager *used)
    {
        m_transfersOn.remove(used);
        const auto retired = m_retired.constFind(used);
        if (retired == m_retired.cend())
            return;
        const QList<tcpconnections::Connection> connections = *retired;
        m_retired.erase(retired);
        // In a later turn of whatever event loop runs (a deferred delete would wait for the
        // loop it was asked in): the reply that ended is still on the stack now.
        QTimer::singleShot(0, this, [client = QPointer(used), connections] {
            tcpconnections::shutDown(connections);
            delete client;
        });
    }

    QPointer<QNetworkAccessManager> m_client;
    QHash<QNetworkAccessManager *, int> m_transfersOn;
    QHash<QNetworkAccessManager *, QList<tcpconnections::Connection>> m_retired;
    int m_generation = -1;
    QList<Transfer *> m_waiting;
    int m_underWay = 0;
};

} // namespace

struct RequestGroup::State
{
    bool cancelled = false;
    QList<QPointer<Transfer>> members;
};

RequestGroup::RequestGroup()
    : d(std::make_shared<State>())
{
}

void RequestGroup::cancel() const
{
    d->cancelled = true;
    const QList<QPointer<Transfer>> members = std::exchange(d->members, {});
    // The waiting ones first: each abort of one under way lets the next waiting request out,
    // which must not be one of this group.
    for (const bool underWay : {false, true}) {
        for (const QPointer<Transfer> &transfer : members) {
            if (transfer && transfer->isUnderWay() == underWay)
                transfer->cancel();
        }
    }
}

bool RequestGroup::isCancelled() const
{
    return d->cancelled;
}

std::optional<QByteArray> HttpResponse::header(const QByteArray &lowerCaseName) const
{
    const auto it = headers.constFind(lowerCaseName);
    if (it == headers.constEnd())
        return std::nullopt;
    return *it;
}

QFuture<HttpResponse> httpGet(const QUrl &url, const RequestGroup &group)
{
    if (group.isCancelled())
        return QtFuture::makeExceptionalFuture<HttpResponse>(
            std::make_exception_ptr(RequestCancelled()));
    // Addresses may come from the remote configuration: nothing but the web is fetched, never a
    // local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        return QtFuture::makeExceptionalFuture<HttpResponse>(std::make_exception_ptr(
            HttpError(QStringLiteral("Invalid URL: %1").arg(url.toString()))));
    }

    Dispatcher &dispatcher = Dispatcher::instance();
    auto *transfer = new Transfer(url, &dispatcher);
    group.d->members.removeAll(nullptr);
    group.d->members.append(transfer);
    QFuture<HttpResponse> future = transfer->future();
    dispatcher.enqueue(transfer);
    return future;
}

std::optional<QString> decodeBodyText(const HttpResponse &response)
{
    return charsets::decodePage(response.body, response.header("content-type"));
}

} // namespace nubeska
