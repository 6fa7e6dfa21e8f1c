#pragma once

#include <QtGlobal>

#include <memory>

class QNetworkAccessManager;
class QObject;

namespace nubeska {

/// The one factory of HTTP clients. Every request of the application goes through a client made
/// here, so the process-wide network settings hold everywhere: TLS verification stays on, a
/// transfer that stalls for `transferTimeoutMs` fails instead of hanging, and an answer larger
/// than `maxResponseBytes` is aborted.
class MyHttpOverrides
{
public:
    static constexpr int transferTimeoutMs = 30'000;
    static constexpr qint64 maxResponseBytes = 16 * 1024 * 1024;

    virtual ~MyHttpOverrides() = default;

    /// A new client with the settings above, owned by `parent`.
    [[nodiscard]] virtual QNetworkAccessManager *createHttpClient(QObject *parent) const;

    /// Installs the process-wide factory; start-up calls this before anything else.
    static void setGlobal(std::unique_ptr<MyHttpOverrides> overrides);
    /// The process-wide factory (a default one when none was installed).
    [[nodiscard]] static const MyHttpOverrides &global();
};

} // namespace nubeska
