// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "httpclient.h"

#include "global.h"
#include "httpresponsereader.h"
#include "myhttpoverrides.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QPointer>
#include <QPromise>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

namespace nubeska {

namespace {

/// The statuses that redirect when they name a Location, and how many redirects a request
/// follows (as Qt's client did).
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 ||
           status == 308;
}
constexpr int maxRedirects = 50;

bool isHttps(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

/// Whether `pattern`, a DNS name of a certificate, names `host` (both lower-case): the same
/// name, or "*.rest" for one label in front of a rest of two labels or more.
bool nameMatches(const QString &pattern, const QString &host)
{
    if (pattern == host)
        return true;
    if (!pattern.startsWith(QLatin1String("*.")) || pattern.count(QLatin1Char('.')) < 2 ||
        !QHostAddress(host).isNull())
        return false;
    const qsizetype dot = host.indexOf(QLatin1Char('.'));
    return dot > 0 && QStringView(host).sliced(dot) == QStringView(pattern).sliced(1);
}

/// Whether a certificate's subject alternative names, when it has any, name `host`. Qt also
/// accepts a host that only the subject's common name matches; a certificate that lists the
/// names it is for is valid for those alone.
bool alternativeNamesAllow(const QSslCertificate &certificate, const QString &host)
{
    const auto names = certificate.subjectAlternativeNames();
    const QList<QString> dnsNames = names.values(QSsl::DnsEntry);
    const QList<QString> addresses = names.values(QSsl::IpAddressEntry);
    if (dnsNames.isEmpty() && addresses.isEmpty())
        return true;
    const QHostAddress hostAddress(host);
    if (!hostAddress.isNull()) {
        for (const QString &address : addresses) {
            if (QHostAddress(address).isEqual(hostAddress, QHostAddress::StrictConversion))
                return true;
        }
    }
    QString name = QString::fromLatin1(QUrl::toAce(host)).toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    for (const QString &dnsName : dnsNames) {
        if (nameMatches(dnsName.toLower(), name))
            return true;
    }
    return false;
}

/// One GET from the moment it is asked for to its outcome, on connections of its own: one per
/// address it is sent to (the one asked, and any a redirect leads to), each closed when its
/// answer ends or the request does. Every socket signal is handled on the thread of the caller,
/// so an abort closes the connection at once and nothing is read after it.
class Transfer : public QObject
{
public:
    Transfer(const QUrl &url, QObject *parent)
        : QObject(parent)
        , m_url(url)
    {
        m_promise.start();
        m_silence.setSingleShot(true);
        m_deadline.setSingleShot(true);
        connect(&m_silence, &QTimer::timeout, this, [this] {
            failWith(MyHttpOverrides::silenceMessage(m_limits.transferTimeoutMs),
                     HttpError::Kind::NoConnection);
        });
        connect(&m_deadline, &QTimer::timeout, this, [this] {
            failWith(MyHttpOverrides::deadlineMessage(m_limits.deadlineMs),
                     HttpError::Kind::NoConnection);
        });
    }

    ~Transfer() override { closeConnection(); }

    [[nodiscard]] QFuture<HttpResponse> future() { return m_promise.future(); }
    [[nodiscard]] bool isUnderWay() const { return m_underWay; }

    /// Sends the request; from here on its bounds run.
    void start()
    {
        m_underWay = true;
        m_limits = MyHttpOverrides::global().limits();
        if (m_limits.deadlineMs > 0)
            m_deadline.start(m_limits.deadlineMs);
        connectTo(m_url);
    }

    void cancel()
    {
        if (m_ended)
            return;
        fail(std::make_exception_ptr(RequestCancelled()));
    }

    /// Called when the transfer has ended, before its future does.
    std::function<void(Transfer *)> onEnd;

private:
    void connectTo(const QUrl &url)
    {
        closeConnection();
        m_current = url;
        m_reader.emplace(m_limits.maxResponseBytes);
        const bool tls = isHttps(url);
        QTcpSocket *socket = nullptr;
        if (tls) {
            auto *secure = new QSslSocket(this);
            // The system's trust store, the host name checked, SNI sent; any error fails.
            secure->setPeerVerifyMode(QSslSocket::VerifyPeer);
            connect(secure, &QSslSocket::encrypted, this, &Transfer::encrypted);
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            connect(socket, &QAbstractSocket::connected, this, &Transfer::sendRequest);
        }
        socket->setProxy(QNetworkProxy::NoProxy);
        // Nothing is read from the system ahead of the reader beyond this.
        socket->setReadBufferSize(MyHttpOverrides::readChunkBytes);
        connect(socket, &QIODevice::readyRead, this, &Transfer::readAvailable);
        connect(socket, &QIODevice::bytesWritten, this, &Transfer::restartSilence);
        connect(socket, &QAbstractSocket::connected, this, &Transfer::restartSilence);
        connect(socket, &QAbstractSocket::disconnected, this, &Transfer::connectionEnded);
        connect(socket, &QAbstractSocket::errorOccurred, this, &Transfer::socketError);
        m_socket = socket;
        restartSilence();
        const quint16 port = quint16(url.port(tls ? 443 : 80));
        if (tls)
            static_cast<QSslSocket *>(socket)->connectToHostEncrypted(url.host(), port);
        else
            socket->connectToHost(url.host(), port);
    }

    void restartSilence()
    {
        if (!m_ended && m_limits.transferTimeoutMs > 0)
            m_silence.start(m_limits.transferTimeoutMs);
    }

    void encrypted()
    {
        auto *secure = static_cast<QSslSocket *>(m_socket.data());
        if (!alternativeNamesAllow(secure->peerCertificate(), m_current.host())) {
            failWith(QStringLiteral(
                "The host name did not match any of the valid hosts for this certificate"));
            return;
        }
        restartSilence();
        sendRequest();
    }

    void sendRequest()
    {
        QByteArray target =
            m_current.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/'))
            target.prepend('/');
        const QByteArray host =
            m_current.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
        // One request per connection, and no compression asked for.
        m_socket->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                        "\r\nConnection: close\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*\r\n\r\n");
    }

    void readAvailable()
    {
        // In chunks, never more at a time than the socket buffers.
        while (!m_ended && m_socket && m_socket->bytesAvailable() > 0) {
            const QByteArray chunk = m_socket->read(MyHttpOverrides::readChunkBytes);
            if (chunk.isEmpty())
                break;
            restartSilence();
            m_reader->feed(chunk);
            if (!goOnReading())
                return;
        }
    }

    /// Ends the transfer when the reader is done or has failed, or follows a redirect; true
    /// while the answer goes on.
    bool goOnReading()
    {
        if (m_reader->hasFailed()) {
            failWith(m_reader->failure() == HttpResponseReader::Failure::TooLarge
                         ? MyHttpOverrides::tooLargeMessage(m_limits.maxResponseBytes)
                         : m_reader->errorString());
            return false;
        }
        if (m_reader->headReceived() && isRedirect(m_reader->statusCode()) &&
            !m_reader->header("location").isEmpty()) {
            redirect(m_reader->header("location"));
            return false;
        }
        if (m_reader->isDone()) {
            succeed();
            return false;
        }
        return true;
    }

    void redirect(const QByteArray &location)
    {
        const QUrl target = m_current.resolved(QUrl::fromEncoded(location));
        const QString scheme = target.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            // Only the scheme, and only a short one, goes into the log.
            failWith(QStringLiteral("Redirect to a scheme other than http or https: ") +
                     (scheme.isEmpty() ? QStringLiteral("(none)") : scheme.left(32)));
        } else if (!target.isValid() || target.host().isEmpty()) {
            failWith(QStringLiteral("Invalid redirect URL"));
        } else if (isHttps(m_current) && !isHttps(target)) {
            failWith(QStringLiteral("Insecure redirect"));
        } else if (++m_redirects > maxRedirects) {
            failWith(QStringLiteral("Too many redirects"));
        } else {
            connectTo(target);
        }
    }

    void connectionEnded()
    {
        if (m_ended || !m_socket)
            return;
        readAvailable(); // whatever came with the end counts as well
        if (m_ended)
            return;
        m_reader->finish();
        goOnReading();
    }

    void socketError(QAbstractSocket::SocketError error)
    {
        if (m_ended || !m_socket)
            return;
        if (error == QAbstractSocket::RemoteHostClosedError)
            connectionEnded();
        else
            failWith(m_socket->errorString(), HttpError::Kind::NoConnection);
    }

    /// Closes the connection at once; none of its signals reach this transfer any more.
    void closeConnection()
    {
        if (!m_socket)
            return;
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater(); // may be inside one of its signals now
    }

    void succeed()
    {
        HttpResponse response;
        response.statusCode = m_reader->statusCode();
        for (const auto &[name, value] : m_reader->headers())
            response.headers.insert(name, value);
        response.body = m_reader->takeBody();
        if (!beginEnd())
            return;
        m_promise.addResult(std::move(response));
        m_promise.finish();
    }

    void failWith(const QString &message, HttpError::Kind kind = HttpError::Kind::Answer)
    {
        fail(std::make_exception_ptr(HttpError(message, kind)));
    }

    void fail(const std::exception_ptr &error)
    {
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
        closeConnection();
        m_reader.reset();
        m_silence.stop();
        m_deadline.stop();
        deleteLater();
        if (onEnd)
            onEnd(this);
        return true;
    }

    QUrl m_url;
    QUrl m_current; // the address of the connection now open
    QPromise<HttpResponse> m_promise;
    MyHttpOverrides::Limits m_limits;
    QPointer<QTcpSocket> m_socket;
    std::optional<HttpResponseReader> m_reader;
    QTimer m_silence;
    QTimer m_deadline;
    int m_redirects = 0;
    bool m_underWay = false;
    bool m_ended = false;
};

/// The requests under way and those waiting for a place.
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
            if (ended->isUnderWay())
                --m_underWay;
            else
                m_waiting.removeOne(ended);
            pump();
        };
        m_waiting.append(transfer);
        pump();
    }

private:
    void pump()
    {
        while (m_underWay < maxRequestsUnderWay && !m_waiting.isEmpty()) {
            Transfer *next = m_waiting.takeFirst();
            ++m_underWay;
            next->start();
        }
    }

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
    const std::optional<QByteArray> contentType = response.header("content-type");
    std::optional<QString> text = charsets::decodePage(response.body, contentType);
    if (!text) {
        // The charset the page failed in, as decodePage() chose it; a long name is cut.
        const QString charset = charsetParameter(QString::fromLatin1(contentType.value_or("")))
                                    .value_or(QStringLiteral("ISO-8859-1"));
        debugPrintEx(QStringLiteral("<!> The page cannot be read as text in its charset: ") +
                     charset.left(64));
    }
    return text;
}

} // namespace nubeska
