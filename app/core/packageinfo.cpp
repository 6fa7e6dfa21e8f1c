// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "packageinfo.h"

#include "core/buildsettings.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace nubeska {

QFuture<PackageInfo> PackageInfo::fromPlatform()
{
    auto promise = std::make_shared<QPromise<PackageInfo>>();
    promise->start();
    // Asked of the platform like any other facility: the answer comes in a later turn.
    QTimer::singleShot(0, QCoreApplication::instance(), [promise] {
        PackageInfo info;
        info.appName = QString::fromUtf8(buildsettings::appName);
        info.packageName = QString::fromLatin1(buildsettings::applicationId);
        info.version = QString::fromUtf8(buildsettings::appVersion);
        info.buildNumber = QString::fromUtf8(buildsettings::buildNumber);
        info.buildSignature.clear();
        info.installerStore.clear();
        promise->addResult(info);
        promise->finish();
    });
    return promise->future();
}

} // namespace nubeska
