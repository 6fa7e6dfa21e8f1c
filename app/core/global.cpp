// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "global.h"

#include "clock.h"
#include "core/buildsettings.h"
#include "httpclient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace nubeska {

namespace {

/// Opens `uri` in a later turn; `address` is the text that a failure names.
QFuture<void> launch(const QUrl &uri, const QString &address)
{
    // QPromise can only be moved, so a shared pointer lets the lambda hold it, copyable, until the
    // timer fires.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // The application object is the context: if it goes first, the lambda does not run, and
    // destroying the unfinished promise cancels the future.
    QTimer::singleShot(0, QCoreApplication::instance(), [promise, uri, address] {
        if (!uri.isValid() || !QDesktopServices::openUrl(uri)) {
            const QString message = QStringLiteral("Could not launch ") + address;
            // No caller catches it: this line is the report of the unhandled failure.
            debugPrint(QStringLiteral("Unhandled error: ") + message);
            promise->setException(LaunchError(message));
        }
        // Needed after an exception too, since the future does not count as finished before this
        // call.
        promise->finish();
    });
    return future;
}

// A function-local static exists from its first use, whichever of debugPrint() and
// setLogObserver() comes first.
LogObserver &logObserver()
{
    static LogObserver observer;
    return observer;
}

} // namespace

QString formatLogLine(qint64 micros, const QString &message)
{
    const qint64 millis = micros / 1000;
    // The part below a millisecond is split off because QDateTime holds none. 1234567 gives 1234
    // ms and 567, so the stamp ends in "01.234567"; 1234000 leaves 0 and it ends in "01.234". The
    // padding to three digits keeps a remainder of 7 as "007".
    const int microsInMilli = int(micros % 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    QString stamp = local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (microsInMilli != 0)
        stamp += QStringLiteral("%1").arg(microsInMilli, 3, 10, QLatin1Char('0'));
    return QLatin1Char('[') + stamp + QStringLiteral("] ") + message;
}

void debugPrintEx(const QString &message)
{
    debugPrint(formatLogLine(Clock::nowMicros(), message));
}

QString escapeLogText(const QString &text)
{
    const auto needsEscape = [](QChar c) {
        const char16_t u = c.unicode();
        // The bidirectional embeddings, overrides and isolates too: unescaped, a value could
        // show a line in an order other than the one it was written in.
        return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 ||
               (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
    };
    if (std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (!needsEscape(c)) {
            escaped += c;
            continue;
        }
        const char16_t u = c.unicode();
        switch (u) {
        case u'\n':
            escaped += QLatin1String("\\n");
            break;
        case u'\r':
            escaped += QLatin1String("\\r");
            break;
        case u'\t':
            escaped += QLatin1String("\\t");
            break;
        case 0:
            escaped += QLatin1String("\\0");
            break;
        default:
            escaped += u <= 0x7f ? QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'))
                                 : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        }
    }
    return escaped;
}

void debugPrint(const QString &rawLine)
{
    // Escaping comes before the closing newline is written, so a message with line breaks inside
    // still takes exactly one output line.
    const QString line = escapeLogText(rawLine);
    const QByteArray utf8 = line.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so output does not wait in the buffer when stdout is a pipe or a file.
    std::fflush(stdout);
    // The observer gets the escaped line, without the newline, after it has been written.
    if (logObserver())
        logObserver()(line);
}

void setLogObserver(LogObserver observer)
{
    logObserver() = std::move(observer);
}

QString configDocumentUrl(const QString &baseUrl)
{
    // The slash is added whatever the base ends with, so the base is expected without one.
    return baseUrl + QStringLiteral("/") + QString::fromLatin1(buildsettings::applicationId) +
           QStringLiteral(".json");
}

QFuture<QString> loadJSONData(const QString &baseUrl)
{
    return loadJSONData(baseUrl, RequestGroup());
}

QFuture<QString> loadJSONData(const QString &baseUrl, const RequestGroup &group)
{
    const QString base =
        baseUrl.isEmpty() ? QString::fromUtf8(buildsettings::configBaseUrl) : baseUrl;
    return httpGet(QUrl(configDocumentUrl(base)), group)
        .then([](const HttpResponse &response) {
            // The body of a 200 is passed on unparsed. Any other status gives an empty object, the
            // same result as a failed request, so a caller cannot tell the two apart.
            return response.statusCode == 200 ? QString::fromUtf8(response.body)
                                              : QStringLiteral("{}");
        })
        .onFailed([group] {
            // A cancelled fetch has nobody left to take a document: it stays a cancel, or "{}"
            // would be acted on while the application goes.
            if (group.isCancelled())
                throw RequestCancelled();
            return QStringLiteral("{}");
        });
}

QFuture<void> openUri(const QUrl &uri)
{
    return launch(uri, uri.toString());
}

QFuture<void> _launchUrl(const QString &address)
{
    // The typed text is passed on beside the URL because an invalid QUrl may turn into an empty
    // string, and the failure message would then name nothing.
    return launch(QUrl(address), address);
}

} // namespace nubeska
