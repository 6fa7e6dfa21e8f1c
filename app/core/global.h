// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QException>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <functional>

namespace nubeska {

class RequestGroup;

/// The log line for `message` written at `micros` microseconds since the Unix epoch, in local
/// time: "[2025-03-01 09:05:03.042017] abc"; the microsecond digits are left out when they are 0.
[[nodiscard]] QString formatLogLine(qint64 micros, const QString &message);

/// Writes one stamped line to standard output and flushes it, so a killed process loses no line.
/// Control characters in it are escaped, as debugPrint does.
void debugPrintEx(const QString &message);

/// Writes one line to standard output, without a time stamp (the few lines that the toolkit's
/// plain debug output carries). Its control characters are written escaped (escapeLogText), so
/// that a value taken from the network never starts a line of its own.
void debugPrint(const QString &line);

/// `text` with every control character written as an escape: "\n", "\r", "\t", "\0", other
/// C0 characters and DEL as "\x1b" and the like, C1 controls, the Unicode line and paragraph
/// separators and the bidirectional controls (U+202A–U+202E, U+2066–U+2069) as "\u0085" and
/// the like. Any other text is returned unchanged.
[[nodiscard]] QString escapeLogText(const QString &text);

/// Tests observe the log through this hook; the line still goes to standard output.
using LogObserver = std::function<void(const QString &line)>;
void setLogObserver(LogObserver observer);

/// The address of the remote configuration document on the server at `baseUrl`.
[[nodiscard]] QString configDocumentUrl(const QString &baseUrl);

/// The remote configuration document's text: the body on status 200, "{}" on anything else.
/// Never fails. `baseUrl` defaults to the configuration server of the build settings.
[[nodiscard]] QFuture<QString> loadJSONData(const QString &baseUrl = {});
/// loadJSONData() as one of `group`'s requests: when the group is cancelled before the document
/// is in, the future fails with RequestCancelled instead, so nothing acts on it.
[[nodiscard]] QFuture<QString> loadJSONData(const QString &baseUrl, const RequestGroup &group);

/// The failure of opening a link: "Could not launch " + the address.
class LaunchError : public QException
{
public:
    explicit LaunchError(QString message)
        : m_message(std::move(message))
    {
    }
    [[nodiscard]] const QString &message() const { return m_message; }
    void raise() const override { throw *this; }
    [[nodiscard]] LaunchError *clone() const override { return new LaunchError(*this); }

private:
    QString m_message;
};

/// Asks the system handler to open `uri`, in a later turn of the event loop. The future ends
/// when the handler has taken it, or fails with LaunchError("Could not launch " + uri) when it
/// cannot. Nobody waits for it, so a failure is also reported once on the console as an
/// unhandled error; nothing else changes.
QFuture<void> openUri(const QUrl &uri);

/// Parses `address` and opens it as openUri does; the error names `address` as given.
QFuture<void> _launchUrl(const QString &address);

} // namespace nubeska
