// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace nubeska {

/// The one factory of HTTP clients. Every request of the application goes through a client made
/// here, so the process-wide network settings hold everywhere: TLS verification stays on, a
/// transfer that stays silent for the transfer timeout fails, a request that has not ended by its
/// deadline fails however slowly the bytes keep coming, and an answer larger than the size cap is
/// cut off with its connection closed.
///
/// The cap holds whatever the framing (a length, none, chunked): an announced length above it is
/// refused when the headers arrive, and every reply buffers at most `readBufferBytes`, so the
/// client never reads ahead of its reader. Whoever reads a reply must therefore read it as its
/// data arrives, count what it has read against `responseLimit()` and call `failReply()` above it.
class MyHttpOverrides
{
public:
    static constexpr int transferTimeoutMs = 30'000;
    static constexpr int requestDeadlineMs = 60'000;
    static constexpr qint64 maxResponseBytes = qint64(16) * 1024 * 1024;
    static constexpr qint64 readBufferBytes = qint64(256) * 1024;

    /// What bounds each request of the clients made here. The application keeps the defaults;
    /// tests shorten them so that a silent or dripping server ends a test quickly.
    struct Limits
    {
        int transferTimeoutMs = MyHttpOverrides::transferTimeoutMs; ///< silence
        int deadlineMs = requestDeadlineMs;                         ///< the whole request
        qint64 maxResponseBytes = MyHttpOverrides::maxResponseBytes;
    };

    MyHttpOverrides() = default;
    explicit MyHttpOverrides(const Limits &limits)
        : m_limits(limits)
    {
    }
    virtual ~MyHttpOverrides() = default;

    [[nodiscard]] const Limits &limits() const { return m_limits; }

    /// A new client with the settings above, owned by `parent`. Its transfer timeout may be
    /// changed afterwards (`QNetworkAccessManager::setTransferTimeout`); the other bounds are
    /// fixed when it is made.
    [[nodiscard]] virtual QNetworkAccessManager *createHttpClient(QObject *parent) const;

    /// Installs the process-wide factory; start-up calls this before anything else.
    static void setGlobal(std::unique_ptr<MyHttpOverrides> overrides);
    /// The process-wide factory (a default one when none was installed).
    [[nodiscard]] static const MyHttpOverrides &global();
    /// Changes with every setGlobal(), so a client kept for the run knows when to be replaced.
    [[nodiscard]] static int globalGeneration();

    /// The size cap of a reply made by one of these clients (the default cap for any other).
    [[nodiscard]] static qint64 responseLimit(const QNetworkReply *reply);
    /// Ends `reply` as the failure `message`, closing its connection; `replyFailure` tells it
    /// afterwards. The reply's `finished` is emitted before this returns.
    static void failReply(QNetworkReply *reply, const QString &message);
    /// The message of `failReply`, or an empty text.
    [[nodiscard]] static QString replyFailure(const QNetworkReply *reply);

    /// The failure texts of the bounds.
    [[nodiscard]] static QString tooLargeMessage(qint64 limit);
    [[nodiscard]] static QString silenceMessage(int timeoutMs);
    [[nodiscard]] static QString deadlineMessage(int deadlineMs);

private:
    Limits m_limits;
};

} // namespace nubeska
