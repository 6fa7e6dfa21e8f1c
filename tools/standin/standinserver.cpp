// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "standinserver.h"

#include "chartrenderer.h"
#include "forecastpage.h"
#include "responsebodies.h"

#include <QAbstractHttpServer>
#include <QBuffer>
#include <QFile>
#include <QHttpServerRequest>
#include <QImageWriter>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

namespace standin {

namespace {

// 52,428,800 bytes, the length the HugeBody fault announces and streams. The Stream faults take
// their size from the behaviour instead.
constexpr qint64 HugeBodySize = 50 * 1024 * 1024;
// The pump adds a piece only while fewer than two of these wait in the socket, so about 768 KiB
// plus framing is the most a streamed body holds in memory.
constexpr qint64 StreamChunk = 256 * 1024;
// Endless headers: a line of this size whenever the socket has sent the one before, at most
// one per interval.
constexpr qsizetype HeaderLineSize = 4096;
// With 4096-byte lines this caps the slow variant at about 200 lines, or 800 KiB, per second.
constexpr int HeaderLineIntervalMs = 5;
// The limit is in bytes only because chartPng inserts each picture with its PNG size as the cost.
constexpr qint64 CacheBytes = 32 * 1024 * 1024;
QByteArray pngSignature()
{
    return QByteArrayLiteral("\x89PNG\r\n\x1a\n");
}

// How the end of a body is told.
enum class Framing
{
    Length,  // Content-Length
    Close,   // no length: the connection's close ends the body
    Chunked, // Transfer-Encoding: chunked
};

constexpr char PagePath[] = "/um/php/meteorogram_map_um.php";
constexpr char ChartPath[] = "/um/metco/mgram_pict.php";
constexpr char ConfigPath[] = "/info.brannik.nubeska.json";

// The per-endpoint arrays have three slots, so the enumerators must run from 0 to 2, in the order
// page, chart, config that the constructor fills in. A new endpoint needs larger arrays as well.
constexpr size_t index(Endpoint endpoint)
{
    return static_cast<size_t>(endpoint);
}

// The match is exact and case-sensitive, on the path without its query. A trailing slash already
// gives nullopt, which handleRequest turns into a 404.
std::optional<Endpoint> endpointOf(const QString &path)
{
    const QByteArray p = path.toUtf8();
    if (p == PagePath)
        return Endpoint::Page;
    if (p == ChartPath)
        return Endpoint::Chart;
    if (p == ConfigPath)
        return Endpoint::Config;
    return std::nullopt;
}

// Percent escapes are decoded. A missing key gives an empty string, the same as a key with no
// value.
QString queryValue(const QUrl &url, const QString &key)
{
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

QSslKey readKey(const QByteArray &pem)
{
    // QSslKey has to be told the algorithm before it parses, so each one is tried until a key
    // comes out. A null key means that none fitted, and listen() reports it.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

// What goes back on the wire. An empty contentType sends no content-type header at all.
struct StandInServer::Reply
{
    // replyFor picks the delivery, and the switch at the end of handleRequest carries it out. Only
    // Streamed looks at framing and streamedSize, and only Dripped at intervalMs.
    enum class Delivery
    {
        Whole,     // the body, then the connection stays open for the next request
        Truncated, // half the body under a larger Content-Length, then close
        Streamed,  // streamedSize bytes of filler, produced as the socket drains
        Dripped,   // the body one byte every intervalMs
    };

    int status = 200;
    QByteArray contentType;
    QByteArray location; // sent as a Location header when not empty
    QByteArray body;     // Streamed: the first bytes of the filler
    Delivery delivery = Delivery::Whole;
    Framing framing = Framing::Length;
    qint64 streamedSize = 0;
    int intervalMs = 0;
};

// QHttpServer's responder always writes a content type and a matching length; the faults need
// the raw socket, which QAbstractHttpServer hands to handleRequest.
class StandInServer::HttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit HttpServer(StandInServer *owner)
        : m_owner(owner)
    {
    }

protected:
    // Returning true tells QAbstractHttpServer that the request has been taken care of. The owner
    // does so on every path, even when it writes nothing, so missingHandler has no work.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        return m_owner->handleRequest(request, socket);
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    // Not owned: the owner holds this object through m_http.
    StandInServer *m_owner;
};

namespace {

void send(QTcpSocket *socket, const QByteArray &reply, bool closeAfter)
{
    socket->write(reply);
    if (closeAfter)
        socket->disconnectFromHost(); // after the pending bytes are written
}

// Builds the status line and headers, including the blank line that ends them. `length` matters
// only with Framing::Length; Framing::Close overrides `close`, because a keep-alive answer without
// a length would have no recognisable end.
QByteArray head(int status, const QByteArray &contentType, Framing framing, qint64 length,
                bool close, const QByteArray &location = {})
{
    QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    h += "Server: nubeska-standin\r\n";
    if (!location.isEmpty())
        h += "Location: " + location + "\r\n";
    if (!contentType.isEmpty())
        h += "Content-Type: " + contentType + "\r\n";
    switch (framing) {
    case Framing::Length:
        h += "Content-Length: " + QByteArray::number(length) + "\r\n";
        break;
    case Framing::Chunked:
        h += "Transfer-Encoding: chunked\r\n";
        break;
    case Framing::Close:
        close = true; // the close is what ends the body
        break;
    }
    h += "Cache-Control: no-store\r\n";
    h += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return h + "\r\n";
}

// Writes a long body as the socket drains, so even a gigabyte answer never sits in memory, and
// reports how far it got: to the end, or to the client's close.
class BodyWriter : public QObject
{
    Q_OBJECT

public:
    using Ended = std::function<void(qint64 bodyBytes, bool complete)>;

    // Streams `size` bytes beginning with `start` and going on with filler.
    static void stream(QTcpSocket *socket, qint64 size, const QByteArray &start, Framing framing,
                       bool closeAfter, Ended ended)
    {
        // Nobody keeps this pointer: the writer is a child of the socket and deletes itself in
        // end().
        auto *writer = new BodyWriter(socket, framing, closeAfter, std::move(ended));
        // A size below the length of `start` cuts it: with size 3, only three bytes of an
        // eight-byte signature go out.
        writer->m_start = start.left(size);
        writer->m_remaining = size;
        // From here on each report of sent bytes asks for a refill, so the client's reading speed
        // sets the pace.
        connect(socket, &QIODevice::bytesWritten, writer, &BodyWriter::pump);
        // Fills the socket for the first time. With size 0 the loop is skipped and the answer
        // finishes at once.
        writer->pump();
    }

    // Writes `body` one byte every `intervalMs`.
    static void drip(QTcpSocket *socket, const QByteArray &body, int intervalMs, Ended ended)
    {
        auto *writer = new BodyWriter(socket, Framing::Length, false, std::move(ended));
        writer->m_start = body;
        writer->m_remaining = body.size();
        // As a child of the writer the timer goes away with it, so dripping ends when the writer
        // is deleted.
        auto *timer = new QTimer(writer);
        connect(timer, &QTimer::timeout, writer, &BodyWriter::dripOne);
        timer->start(intervalMs);
        // dripOne returns early when nothing remains, so an empty body would never be reported as
        // ended without this call.
        if (body.isEmpty())
            writer->finish();
    }

private:
    BodyWriter(QTcpSocket *socket, Framing framing, bool closeAfter, Ended ended)
        : QObject(socket)
        , m_socket(socket)
        , m_framing(framing)
        , m_closeAfter(closeAfter || framing == Framing::Close)
        , m_ended(std::move(ended))
    {
        // A close that comes before finish() counts as incomplete. After a normal end this
        // connection is already gone, so an answer is not reported twice.
        connect(socket, &QAbstractSocket::disconnected, this, [this] { end(false); });
    }

    // Tops the socket up to its limit and returns, to be called again by bytesWritten. A 50 MiB
    // body goes out as 200 pieces of 256 KiB, spread over as many calls as the client's speed
    // demands.
    void pump()
    {
        static const QByteArray filler(StreamChunk, '\x5a');
        while (!m_done && m_remaining > 0 && m_socket->bytesToWrite() < 2 * StreamChunk) {
            const qint64 n = std::min(m_remaining, StreamChunk);
            // Past the end of m_start, mid() returns nothing, so later pieces are pure filler.
            // With an eight-byte signature the first full piece is those 8 bytes and 262,136 of
            // filler.
            QByteArray piece = m_start.mid(m_written, n);
            if (piece.size() < n)
                piece += QByteArray::fromRawData(filler.constData(), n - piece.size());
            // A chunk starts with its size in hexadecimal: 262,144 bytes are announced as "40000".
            // The counters below move by n alone, so the reported total leaves out the chunk
            // framing.
            if (m_framing == Framing::Chunked)
                piece = QByteArray::number(n, 16) + "\r\n" + piece + "\r\n";
            m_socket->write(piece);
            m_written += n;
            m_remaining -= n;
        }
        // Nothing remaining means that the last piece was handed to the socket, not that the
        // client has received it.
        if (!m_done && m_remaining == 0)
            finish();
    }

    void dripOne()
    {
        // deleteLater leaves the writer and its timer alive until the event loop gets to them, so
        // a late tick must do nothing.
        if (m_done || m_remaining == 0)
            return;
        m_socket->write(m_start.mid(m_written, 1));
        ++m_written;
        --m_remaining;
        if (m_remaining == 0)
            finish();
    }

    void finish()
    {
        // A chunk of size zero marks the end of a chunked body; without it the client would wait
        // for more.
        if (m_framing == Framing::Chunked)
            m_socket->write("0\r\n\r\n");
        // Must come before the disconnect below, because it drops the link to the disconnected
        // signal, which would otherwise report the same answer as cut off. The members stay usable
        // afterwards, since end() only schedules the deletion.
        end(true);
        if (m_closeAfter)
            m_socket->disconnectFromHost();
    }

    // The single exit for both outcomes. The flag is set before the callback runs, so anything the
    // callback triggers cannot end the answer a second time.
    void end(bool complete)
    {
        if (m_done)
            return;
        m_done = true;
        disconnect(m_socket, nullptr, this, nullptr);
        if (m_ended)
            m_ended(m_written, complete);
        // Deferred because end() runs inside signals of the socket or of the writer's own timer,
        // where deleting at once would pull the object from under its caller.
        deleteLater();
    }

    QTcpSocket *m_socket;
    Framing m_framing;
    bool m_closeAfter;
    Ended m_ended;
    QByteArray m_start;
    qint64 m_remaining = 0;
    qint64 m_written = 0;
    bool m_done = false;
};

// A status line, then header lines that never end, one every few milliseconds or (`flood`) as
// fast as the client takes them; reports the client's close.
void sendNoHeaderEnd(QTcpSocket *socket, bool flood, std::function<void()> closedByClient)
{
    // The blank line that would end the headers is never written, so the client has to go on
    // reading.
    socket->write("HTTP/1.1 200 OK\r\nServer: nubeska-standin\r\n");
    // Flooding never starts the timer, but in both modes it is the context of the disconnect
    // handler below.
    auto *timer = new QTimer(socket);
    // The lambda is copied into the signal connections. The shared counter keeps the numbering
    // continuous across those copies.
    auto writeLine = [socket, count = std::make_shared<int>(0)] {
        const QByteArray name = "X-Filler-" + QByteArray::number((*count)++) + ": ";
        // Pads each line to exactly 4096 bytes: "X-Filler-0: " takes 12 and the line end 2, which
        // leaves 4082 of padding.
        socket->write(name + QByteArray(HeaderLineSize - name.size() - 2, 'h') + "\r\n");
    };
    // Never more than a few lines ahead of what the client has taken.
    const auto room = [socket] {
        // The test comes before a write, so at most just under five lines, 20 KiB, are waiting. A
        // client that stops reading therefore stops the flow instead of filling memory.
        return socket->bytesToWrite() < 4 * HeaderLineSize;
    };
    if (flood) {
        const auto topUp = [writeLine, room] {
            while (room())
                writeLine();
        };
        // The first lines go out here; after that each bytesWritten makes room and brings the next
        // ones.
        topUp();
        QObject::connect(socket, &QIODevice::bytesWritten, socket, topUp);
    } else {
        QObject::connect(timer, &QTimer::timeout, socket, [writeLine, room] {
            if (room())
                writeLine();
        });
        timer->start(HeaderLineIntervalMs);
    }
    QObject::connect(socket, &QAbstractSocket::disconnected, timer,
                     [timer, closedByClient = std::move(closedByClient)] {
                         timer->stop();
                         closedByClient();
                     });
}

} // namespace

StandInServer::StandInServer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_chartCache(CacheBytes)
{
    // The order has to match the values of Endpoint, as index() uses them directly. Later changes
    // go to this array only, not back into m_options.
    m_behaviours = {m_options.page, m_options.chart, m_options.config};
}

// Defined here because m_http is a unique_ptr to a class the header only declares, and deleting it
// needs the full type.
StandInServer::~StandInServer() = default;

bool StandInServer::listen()
{
    // m_http is set only at the very end of a successful call, so a failed listen() can be tried
    // again, while a repeated one after success changes nothing.
    if (m_http)
        return true;
    // One of the two files is enough to ask for HTTPS. If the other is missing, opening it fails
    // and listen() reports that, rather than falling back to plain HTTP.
    const bool secure = !m_options.certFile.isEmpty() || !m_options.keyFile.isEmpty();
    std::unique_ptr<QTcpServer> tcp;
    if (secure) {
        QFile certFile(m_options.certFile);
        QFile keyFile(m_options.keyFile);
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("cannot read certificate %1 or key %2")
                          .arg(m_options.certFile, m_options.keyFile);
            return false;
        }
        // Reads every certificate in the file. The server's own has to come first, followed by any
        // intermediates.
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll());
        const QSslKey key = readKey(keyFile.readAll());
        if (chain.isEmpty() || key.isNull()) {
            m_error = QStringLiteral("no PEM certificate in %1 or no PEM private key in %2")
                          .arg(m_options.certFile, m_options.keyFile);
            return false;
        }
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(key);
        auto sslServer = std::make_unique<QSslServer>();
        sslServer->setSslConfiguration(ssl);
        tcp = std::move(sslServer);
    } else {
        tcp = std::make_unique<QTcpServer>();
    }

    // Listening ourselves, instead of QAbstractHttpServer::listen, keeps the reason of a failure.
    if (!tcp->listen(QHostAddress::LocalHost, m_options.port)) {
        m_error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                      .arg(m_options.port)
                      .arg(tcp->errorString());
        return false;
    }
    // Read back from the socket, because with port 0 in the options the system picks the number.
    m_port = tcp->serverPort();
    m_secure = secure;
    m_http = std::make_unique<HttpServer>(this);
    m_http->bind(tcp.release()); // takes ownership
    return true;
}

QUrl StandInServer::baseUrl() const
{
    if (!m_http)
        return {};
    QUrl url;
    url.setScheme(m_secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

void StandInServer::setBehaviour(Endpoint endpoint, Behaviour behaviour)
{
    m_behaviours[index(endpoint)] = behaviour;
    // Arms the endless headers again, so setting the same fault a second time gives one more
    // endless answer.
    m_endlessHeadersSent[index(endpoint)] = false;
}

Behaviour StandInServer::behaviour(Endpoint endpoint) const
{
    return m_behaviours[index(endpoint)];
}

void StandInServer::setConfigDocument(const QByteArray &document)
{
    m_options.configDocument = document;
}

void StandInServer::setChartSize(QSize size)
{
    // The size is part of the cache key, so pictures drawn in the old size are not served for the
    // new one.
    m_options.chartWidth = size.width();
    m_options.chartHeight = size.height();
}

void StandInServer::setFixedRun(const QString &runStamp)
{
    m_options.fixedRun = runStamp;
}

QString StandInServer::currentRun() const
{
    // A fixed stamp wins over the clock. Without one, an injected clock is asked first and system
    // UTC is used only when there is none.
    if (!m_options.fixedRun.isEmpty())
        return m_options.fixedRun;
    return latestRun(m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc());
}

QList<QUrl> StandInServer::requests(Endpoint endpoint) const
{
    return m_requests[index(endpoint)];
}

// Handles one request from arrival to answer. Unknown paths get a 404; known ones are recorded and
// signalled, then either left hanging, given endless headers, or given the reply that replyFor
// builds. That reply goes out now or after the delay, and answerEnded follows when its body is
// done.
bool StandInServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QUrl url = request.url();
    const std::optional<Endpoint> endpoint = endpointOf(url.path());
    // A request without this header gives false, which keeps the connection open as HTTP/1.1 does
    // by default.
    const bool clientCloses = request.value("connection").toLower() == "close";
    // These requests are neither recorded nor announced by a signal.
    if (!endpoint) {
        const QByteArray body = errorPage(404, "No such page on the stand-in.");
        send(socket,
             head(404, "text/html; charset=utf-8", Framing::Length, body.size(), clientCloses) +
                 body,
             clientCloses);
        return true;
    }

    // Recorded before the signal, so a slot already finds the request in requests().
    m_requests[index(*endpoint)].append(url);
    emit requestReceived(*endpoint, url);

    // Read after the signal: a directly connected slot that calls setBehaviour still changes the
    // answer to this very request.
    const Behaviour behaviour = m_behaviours[index(*endpoint)];
    // Nothing is written, and no answerEnded follows.
    if (behaviour.fault == Fault::Hang)
        return true; // the socket stays open until the client gives up
    // Only the first request after setBehaviour gets endless headers. Later ones fall through to
    // replyFor, which answers them normally, so a retry can succeed.
    if ((behaviour.fault == Fault::NoHeaderEnd || behaviour.fault == Fault::NoHeaderEndFlood) &&
        !m_endlessHeadersSent[index(*endpoint)]) {
        m_endlessHeadersSent[index(*endpoint)] = true;
        const QPointer<StandInServer> self(this);
        const Endpoint which = *endpoint;
        // The client's close is the only way out, so the report is status 200, no body bytes,
        // incomplete.
        sendNoHeaderEnd(socket, behaviour.fault == Fault::NoHeaderEndFlood, [self, which] {
            if (self)
                emit self->answerEnded(which, 200, 0, false);
        });
        return true;
    }

    // The answer is decided now, from the settings at arrival, and only sent after the delay.
    const Reply reply = replyFor(*endpoint, url);
    // During the delay the client may leave and the socket be deleted. The pointer is then null,
    // and the answer is dropped without an answerEnded.
    const QPointer<QTcpSocket> guarded(socket);
    const QPointer<StandInServer> self(this);
    const Endpoint which = *endpoint;
    const auto ended = [self, which, status = reply.status](qint64 bodyBytes, bool complete) {
        if (self)
            emit self->answerEnded(which, status, bodyBytes, complete);
    };
    // Captures the reply by value, since a delayed call runs long after this method has returned.
    const auto answer = [guarded, reply, clientCloses, ended] {
        if (!guarded)
            return;
        switch (reply.delivery) {
        case Reply::Delivery::Whole:
            // The only delivery that passes a location on, which is enough because redirects are
            // sent whole.
            send(guarded,
                 head(reply.status, reply.contentType, Framing::Length, reply.body.size(),
                      clientCloses, reply.location) +
                     reply.body,
                 clientCloses);
            ended(reply.body.size(), true);
            break;
        case Reply::Delivery::Truncated:
            // A body of 1000 bytes is announced as 5096, and 500 are sent before the close. The
            // added 4096 keeps the promise too large even for an empty body. It is reported as
            // complete because everything meant to be sent was handed over.
            send(guarded,
                 head(reply.status, reply.contentType, Framing::Length, reply.body.size() + 4096,
                      true) +
                     reply.body.left(reply.body.size() / 2),
                 true);
            ended(reply.body.size() / 2, true);
            break;
        case Reply::Delivery::Streamed:
            // The header goes first and directly; BodyWriter adds body bytes only.
            guarded->write(head(reply.status, reply.contentType, reply.framing, reply.streamedSize,
                                clientCloses));
            BodyWriter::stream(guarded, reply.streamedSize, reply.body, reply.framing, clientCloses,
                               ended);
            break;
        case Reply::Delivery::Dripped:
            guarded->write(head(reply.status, reply.contentType, Framing::Length, reply.body.size(),
                                clientCloses));
            BodyWriter::drip(guarded, reply.body, reply.intervalMs, ended);
            break;
        }
    };
    // With `this` as context, a pending answer is cancelled when the server object is destroyed.
    if (behaviour.delayMs > 0)
        QTimer::singleShot(behaviour.delayMs, this, answer);
    else
        answer();
    return true;
}

// Faults that spoil a good answer start from normalReply and change one thing; the others build a
// reply of their own from the defaults, status 200 sent whole. It changes no state, so the same
// settings and request lead to the same kind of reply.
StandInServer::Reply StandInServer::replyFor(Endpoint endpoint, const QUrl &url) const
{
    const Behaviour behaviour = m_behaviours[index(endpoint)];
    Reply reply;
    switch (behaviour.fault) {
    // Hang is dealt with in handleRequest before this is called; it is listed to keep the switch
    // complete.
    case Fault::None:
    case Fault::Hang:
    case Fault::NoHeaderEnd: // after the first answer
    case Fault::NoHeaderEndFlood:
        return normalReply(endpoint, url);
    case Fault::Redirect:
        reply.status = 302;
        reply.contentType = "text/html; charset=utf-8";
        reply.location = behaviour.location.toUtf8();
        reply.body = errorPage(302, "The stand-in sends you elsewhere.");
        return reply;
    case Fault::LongStamp: {
        reply = normalReply(endpoint, url);
        const qsizetype at = reply.body.indexOf("UM_SYYYY=\"");
        if (at >= 0) {
            // sizeof counts the terminating zero, so subtracting one gives the ten characters of
            // the marker, and `digits` points just behind the opening quote.
            const qsizetype digits = at + qsizetype(sizeof("UM_SYYYY=\"")) - 1;
            // Swaps the four characters of the year for bodySize twos: a size of 6 turns them into
            // 222222. A body without the marker goes out unchanged.
            reply.body.replace(digits, 4, QByteArray(behaviour.bodySize, '2'));
        }
        return reply;
    }
    case Fault::CutShort:
        reply = normalReply(endpoint, url);
        // The length is computed from the shortened body, so 1000 bytes become a consistent
        // 750-byte answer. Only the content is damaged, unlike with Truncated, where the transfer
        // itself breaks off.
        reply.body.truncate(reply.body.size() * 3 / 4);
        return reply;
    case Fault::Status:
        reply.status = behaviour.status;
        reply.contentType = "text/html; charset=utf-8";
        reply.body = errorPage(behaviour.status, "The stand-in was told to fail this request.");
        return reply;
    case Fault::NoContentType:
        reply = normalReply(endpoint, url);
        // head() leaves the header out altogether when the type is empty.
        reply.contentType.clear();
        return reply;
    case Fault::HtmlBody:
        // The status stays 200, so only the type and the content show that this is not what was
        // asked for.
        reply.contentType = "text/html; charset=utf-8";
        reply.body = htmlNotice();
        return reply;
    case Fault::BadCharset:
        reply = normalReply(endpoint, url);
        reply.contentType = "text/html; charset=x-unknown-charset";
        return reply;
    case Fault::Truncated:
        reply = normalReply(endpoint, url);
        reply.delivery = Reply::Delivery::Truncated;
        return reply;
    case Fault::HugePicture:
        reply.contentType = "image/png";
        reply.body = hugePicture();
        return reply;
    case Fault::HugeBody:
        reply.contentType = "image/png";
        // Only the start looks like a picture; BodyWriter fills the rest up to the announced size.
        reply.body = pngSignature();
        reply.delivery = Reply::Delivery::Streamed;
        reply.streamedSize = HugeBodySize;
        return reply;
    case Fault::Stream:
    case Fault::StreamClose:
    case Fault::StreamChunked:
        // Builds the whole normal answer just for its type. For a chart that means drawing it,
        // unless it is cached.
        reply.contentType = normalReply(endpoint, url).contentType;
        // A chart keeps the look of a picture, so only its size can refuse it.
        reply.body = endpoint == Endpoint::Chart ? pngSignature() : QByteArray();
        reply.delivery = Reply::Delivery::Streamed;
        // The same body size with three ways to tell its end: known in advance, by the close of
        // the connection, or by the last chunk.
        reply.framing = behaviour.fault == Fault::Stream        ? Framing::Length
                        : behaviour.fault == Fault::StreamClose ? Framing::Close
                                                                : Framing::Chunked;
        reply.streamedSize = behaviour.bodySize;
        return reply;
    case Fault::Drip:
        reply = normalReply(endpoint, url);
        reply.delivery = Reply::Delivery::Dripped;
        reply.intervalMs = behaviour.intervalMs;
        return reply;
    }
    return reply;
}

StandInServer::Reply StandInServer::normalReply(Endpoint endpoint, const QUrl &url) const
{
    Reply reply;
    switch (endpoint) {
    case Endpoint::Page:
        reply.contentType = "text/html; charset=ISO-8859-2";
        // Row and column are passed on as the text of the query, while chartPng turns them into
        // numbers.
        reply.body = forecastPage(queryValue(url, QStringLiteral("row")),
                                  queryValue(url, QStringLiteral("col")), currentRun());
        break;
    case Endpoint::Chart:
        reply.contentType = "image/png";
        reply.body = chartPng(url);
        break;
    case Endpoint::Config:
        reply.contentType = "application/json";
        reply.body = m_options.configDocument;
        break;
    }
    return reply;
}

// Draws a picture once per combination of position, date and size, and serves repeats from the
// cache. The cache is mutable so that this can stay const.
QByteArray StandInServer::chartPng(const QUrl &url) const
{
    // A missing or non-numeric value becomes 0, so it shares a cache entry with an explicit 0.
    const int row = queryValue(url, QStringLiteral("row")).toInt();
    const int col = queryValue(url, QStringLiteral("col")).toInt();
    const QString fdate = queryValue(url, QStringLiteral("fdate"));
    const int width = m_options.chartWidth;
    const int height = m_options.chartHeight;
    const QString key =
        QStringLiteral("%1/%2/%3/%4x%5").arg(row).arg(col).arg(fdate).arg(width).arg(height);
    // Returns a copy, which stays valid when the entry is evicted later.
    if (const QByteArray *cached = m_chartCache.object(key))
        return *cached;

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(renderChart(row, col, fdate, width, height));
    // The cache owns the new array and drops it at once if it costs more than the whole limit.
    // That is why the local `png` is returned and not the cached object.
    m_chartCache.insert(key, new QByteArray(png), png.size());
    return png;
}

} // namespace standin

#include "standinserver.moc"
