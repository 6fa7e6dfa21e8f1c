// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "citycatalogue.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The application's working state: one value per process, read and written on the UI thread
// only, so nothing here is locked.
namespace nubeska {

// Current city and settings. The four city values together are the default city.
inline qint64 cityId = 1;
inline QString cityName = QStringLiteral("Калининград (РФ)");
inline QString cityRow = QStringLiteral("339");
inline QString cityCol = QStringLiteral("241");
inline bool adsRemoved = false;
/// The chart scaled to the largest size the forecast area holds, not shown at its own size.
inline bool fitToWindow = false;
inline QList<qint64> favorites; ///< city ids, in the order of adding
/// The places (of the place table, or points typed as coordinates) that are the current city or
/// favourites, whole, so that neither start nor stepping needs the place table. Kept in the
/// preferences under "places".
inline QList<CityRecord> usedPlaces;

// Start-up flags; never set back to false.
inline bool prefsLoaded = false;
inline bool packageInfoLoaded = false;

// Forecast retrieval.
[[nodiscard]] QString defaultMgramUrlTemplate();
inline QString mgramUrlTemplate = defaultMgramUrlTemplate();
inline QString forecastRunDate;
inline QString cacheBuster;
inline qint64 imageWidth = 0;
inline qint64 imageHeight = 0;

// Loaded documents; no value until their loads have decoded them.
inline std::optional<CitiesDocument> citiesData; ///< the city list, "cities" records decoded
inline std::optional<QJsonObject> configData;

/// Puts every value above back to its initial value (tests run several lives in one process).
void resetAppState();

} // namespace nubeska
