// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "linksettings.h"

#include "core/buildsettings.h"

namespace nubeska {

LinkSettings LinkSettings::forHosts(const QString &storeHost, const QString &webHost,
                                    const QString &downloadHost, const QString &supportEmail)
{
    // The menu's form of the download page has no trailing slash.
    const QString downloadPath = QString::fromUtf8(buildsettings::downloadPagePath);
    // The values fill the struct by position, so their order must match the declaration of its
    // fields. All are QString, and a swapped pair would still compile. chopped(1) drops the last
    // character whatever it is, so the path must end in a slash: /nubeska/ becomes /nubeska.
    return {
        QStringLiteral("https://") + storeHost + QStringLiteral("/catalog/app/") +
            QString::fromLatin1(buildsettings::applicationId),
        QStringLiteral("http://") + webHost,
        QStringLiteral("http://") + downloadHost + downloadPath.chopped(1),
        QStringLiteral("https://") + webHost + QStringLiteral("/"),
        QStringLiteral("https://") + downloadHost + downloadPath,
        supportEmail,
    };
}

const LinkSettings &LinkSettings::build()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    // Later calls return the same object.
    static const LinkSettings settings = forHosts(QString::fromUtf8(buildsettings::storeHost),
                                                  QString::fromUtf8(buildsettings::webHost),
                                                  QString::fromUtf8(buildsettings::downloadHost),
                                                  QString::fromUtf8(buildsettings::supportEmail));
    return settings;
}

} // namespace nubeska
