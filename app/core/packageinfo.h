// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFuture>
#include <QString>

namespace nubeska {

/// The application's own package information.
struct PackageInfo
{
    QString appName = unknown();
    QString packageName = unknown();
    QString version = unknown();
    QString buildNumber = unknown();
    QString buildSignature = unknown();
    QString installerStore = unknown();

    static QString unknown() { return QStringLiteral("Unknown"); }

    /// The record compiled into this build, delivered in a later turn of the event loop.
    [[nodiscard]] static QFuture<PackageInfo> fromPlatform();
};

} // namespace nubeska
