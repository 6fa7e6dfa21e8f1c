// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appstate.h"

#include "core/buildsettings.h"
#include "meteopage.h"

namespace nubeska {

// Resets the process-wide state to its starting values, with the chart URL template rebuilt from
// the built-in base URL by the same function that initialises it.
QString defaultMgramUrlTemplate()
{
    return meteopage::chartUrlTemplate(QString::fromUtf8(buildsettings::forecastBaseUrl));
}

void resetAppState()
{
    // These literals repeat the initialisers in the header, so a new default has to go into both
    // places.
    cityId = 1;
    cityName = QStringLiteral("Калининград (РФ)");
    cityRow = QStringLiteral("339");
    cityCol = QStringLiteral("241");
    adsRemoved = false;
    fitToWindow = false;
    favorites.clear();
    usedPlaces.clear();
    prefsLoaded = false;
    packageInfoLoaded = false;
    mgramUrlTemplate = defaultMgramUrlTemplate();
    forecastRunDate.clear();
    cacheBuster.clear();
    imageWidth = 0;
    imageHeight = 0;
    citiesData.reset();
    configData.reset();
}

} // namespace nubeska
