// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace nubeska {

/// The addresses that the main menu and the About dialog open. The menu and the About dialog
/// keep their own forms of the web version and download page addresses.
struct LinkSettings
{
    QString storePage;         ///< "https://" + store host + "/catalog/app/info.brannik.nubeska"
    QString webVersionMenu;    ///< "http://" + web host, no path, no trailing slash
    QString downloadPageMenu;  ///< "http://" + download host + "/nubeska", no trailing slash
    QString webVersionAbout;   ///< "https://" + web host + "/"
    QString downloadPageAbout; ///< "https://" + download host + "/nubeska/"
    QString supportEmail;      ///< shown as it is; opened with "mailto:" in front

    /// The six addresses for the given hosts and mail address.
    [[nodiscard]] static LinkSettings forHosts(const QString &storeHost, const QString &webHost,
                                               const QString &downloadHost,
                                               const QString &supportEmail);
    /// The addresses of this build (its build settings).
    [[nodiscard]] static const LinkSettings &build();
};

} // namespace nubeska
