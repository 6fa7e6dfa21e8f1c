// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/linksettings.h"

#include <QString>

class QWidget;

namespace toolkit {
class ModalDialog;
} // namespace toolkit

namespace nubeska {

/// About: the QR code, the About text with the version, the e-mail, web version and download
/// lines (a click on an address opens it and leaves the dialog open) and "OK". Its content
/// scrolls when the window is too low for it.
class AboutDialog
{
public:
    /// The line of small text under the rest: whose data the place table is, and its licence.
    static inline const QString dataAttribution = QStringLiteral(
        "Населённые пункты: данные GeoNames (geonames.org), лицензия CC BY 4.0; отобраны и "
        "преобразованы.");

    /// The About text in markup with `version` in place of "%s".
    [[nodiscard]] static QString aboutText(const QString &version);

    /// Opens the dialog over `window` for the package version `version`, with the addresses of
    /// `links`.
    static toolkit::ModalDialog *open(QWidget *window, const QString &version,
                                      const LinkSettings &links = LinkSettings::build());
};

} // namespace nubeska
