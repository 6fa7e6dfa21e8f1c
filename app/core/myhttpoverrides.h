// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace nubeska {

/// The bounds of every request of the application, set once for the process. Every request goes
/// through httpGet() on a connection of its own, so they hold everywhere: TLS verification stays
/// on, a transfer that stays silent for the transfer timeout fails, a request that has not ended
/// by its deadline fails however slowly the bytes keep coming, and an answer larger than the size
/// cap is cut off with its connection closed. The cap holds whatever the framing (a length, none,
/// chunked): an announced length above it is refused when the headers arrive.
class MyHttpOverrides
{
public:
    static constexpr int transferTimeoutMs = 30'000;
    static constexpr int requestDeadlineMs = 60'000;
    static constexpr qint64 maxResponseBytes = qint64(16) * 1024 * 1024;
    /// What a connection reads at a time, and all that is buffered below the reader.
    static constexpr qint64 readChunkBytes = qint64(64) * 1024;

    /// What bounds each request. The application keeps the defaults;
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

    /// Installs the process-wide bounds; start-up calls this before anything else. A request
    /// takes the bounds installed when it goes out.
    static void setGlobal(std::unique_ptr<MyHttpOverrides> overrides);
    /// The process-wide bounds (the defaults when none were installed).
    [[nodiscard]] static const MyHttpOverrides &global();

    /// The failure texts of the bounds.
    [[nodiscard]] static QString tooLargeMessage(qint64 limit);
    [[nodiscard]] static QString silenceMessage(int timeoutMs);
    [[nodiscard]] static QString deadlineMessage(int deadlineMs);

private:
    Limits m_limits;
};

} // namespace nubeska
