#pragma once

#include <QFuture>
#include <QString>

#include <functional>

namespace nubeska {

/// The log line for `message` written at `micros` microseconds since the Unix epoch, in local
/// time: "[2025-03-01 09:05:03.042017] abc"; the microsecond digits are left out when they are 0.
[[nodiscard]] QString formatLogLine(qint64 micros, const QString &message);

/// Writes one stamped line to standard output and flushes it, so a killed process loses no line.
void debugPrintEx(const QString &message);

/// Writes one line to standard output as it is, without a time stamp (the few lines that the
/// toolkit's plain debug output carries).
void debugPrint(const QString &line);

/// Tests observe the log through this hook; the line still goes to standard output.
using LogObserver = std::function<void(const QString &line)>;
void setLogObserver(LogObserver observer);

/// The address of the remote configuration document on the server at `baseUrl`.
[[nodiscard]] QString configDocumentUrl(const QString &baseUrl);

/// The remote configuration document's text: the body on status 200, "{}" on anything else.
/// Never fails. `baseUrl` defaults to the configuration server of the build settings.
[[nodiscard]] QFuture<QString> loadJSONData(const QString &baseUrl = {});

} // namespace nubeska
