// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "behaviour.h"

#include <QByteArray>
#include <QCache>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>

class QAbstractHttpServer;
class QHttpServerRequest;
class QTcpSocket;

namespace standin {

struct Options
{
    quint16 port = 8765; // 0: any free port
    QString certFile;    // both set: HTTPS with this certificate and private key (PEM)
    QString keyFile;
    QByteArray configDocument = "{}";
    int chartWidth = 540;
    int chartHeight = 660;
    // "Now" for the run stamp of the page; unset means the system clock.
    std::function<QDateTime()> clock;
    // A run stamp "yyyyMMddHH" to announce instead of the one the clock gives.
    QString fixedRun;
    Behaviour page;
    Behaviour chart;
    Behaviour config;
};

// Local imitation of the forecast service and the configuration server on 127.0.0.1:
//   /um/php/meteorogram_map_um.php   the page with the run variables
//   /um/metco/mgram_pict.php         the meteogram PNG
//   /info.brannik.nubeska.json       the configuration document
// and 404 for everything else. Each endpoint can be told to misbehave (see Fault). Everything
// runs on the thread that owns the object.
class StandInServer : public QObject
{
    Q_OBJECT

public:
    explicit StandInServer(Options options, QObject *parent = nullptr);
    ~StandInServer() override;

    // Starts listening on 127.0.0.1; false, with errorString(), when the port is taken or the
    // certificate or key cannot be read.
    bool listen();
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" or "https://..."; empty before listen() succeeded.
    [[nodiscard]] QUrl baseUrl() const;

    // The following take effect from the next request on.
    void setBehaviour(Endpoint endpoint, Behaviour behaviour);
    [[nodiscard]] Behaviour behaviour(Endpoint endpoint) const;
    void setConfigDocument(const QByteArray &document);
    void setChartSize(QSize size);
    void setFixedRun(const QString &runStamp); // empty: follow the clock again

    // The run stamp the page announces right now.
    [[nodiscard]] QString currentRun() const;
    // Every request URL received for the endpoint, in order of arrival.
    [[nodiscard]] QList<QUrl> requests(Endpoint endpoint) const;

Q_SIGNALS:
    void requestReceived(standin::Endpoint endpoint, const QUrl &url);
    // An answer has ended: all of it was handed to the socket (`complete`), or the client closed
    // the connection first. `bodyBytes` counts the body bytes written by then.
    void answerEnded(standin::Endpoint endpoint, int status, qint64 bodyBytes, bool complete);

private:
    struct Reply;
    class HttpServer;

    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket);
    [[nodiscard]] Reply replyFor(Endpoint endpoint, const QUrl &url) const;
    [[nodiscard]] Reply normalReply(Endpoint endpoint, const QUrl &url) const;
    [[nodiscard]] QByteArray chartPng(const QUrl &url) const;

    Options m_options;
    std::unique_ptr<QAbstractHttpServer> m_http;
    quint16 m_port = 0;
    bool m_secure = false;
    QString m_error;
    std::array<Behaviour, 3> m_behaviours;      // indexed by Endpoint
    std::array<QList<QUrl>, 3> m_requests;      // indexed by Endpoint
    std::array<bool, 3> m_endlessHeadersSent{}; // indexed by Endpoint
    mutable QCache<QString, QByteArray> m_chartCache;
};

} // namespace standin
