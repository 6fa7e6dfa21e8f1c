// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preferencemapping.h"

#include "appstate.h"
#include "citycatalogue.h"
#include "global.h"

#include <QFile>

#include <algorithm>

namespace nubeska {

// Carries the preferences between the application's global state and a PreferencesStore. On load,
// the stored values are laid over a snapshot of the state and the result is put back into the
// globals; on save, a snapshot goes to the store. The snapshot leaves out used places that are
// neither the current city nor a favourite, without touching `usedPlaces` itself. The merge and
// the warning text work on plain values only, while loading and saving also write log lines.
PreferenceValues preferencesFromState()
{
    // Only the places still in use are kept.
    QList<CityRecord> places;
    for (const CityRecord &place : usedPlaces)
        if (place.id == cityId || favorites.contains(place.id))
            places.append(place);
    // The values are matched by position, so their order must follow the fields of
    // PreferenceValues: the favourites stand between the two flags.
    return PreferenceValues{cityId,     cityName,  cityRow,     cityCol,
                            adsRemoved, favorites, fitToWindow, places};
}

namespace {

/// The stored keys that make up the city.
const QStringList cityKeys{QStringLiteral("id"), QStringLiteral("city"), QStringLiteral("row"),
                           QStringLiteral("col")};

// An absent key is not refused: only a value that was present but did not convert gets into
// `invalidKeys`.
QStringList refusedCityKeys(const StoredPreferences &stored)
{
    QStringList refused;
    for (const QString &key : cityKeys) {
        if (stored.invalidKeys.contains(key))
            refused.append(key);
    }
    return refused;
}

// A list that cannot be opened counts as empty, so a refused city can then be found only among the
// stored places.
QList<CityRecord> shippedCities()
{
    QFile file(citiesAssetPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return cityList(decodeCitiesDocument(file.readAll()).document);
}

} // namespace

PreferenceValues preferencesAfterRead(PreferenceValues current, const StoredPreferences &stored,
                                      const QList<CityRecord> &cities)
{
    // With id 5 sound but row "40x7" refused, the record with id 5 supplies all four values, and a
    // sound stored name or column is passed over too.
    if (!refusedCityKeys(stored).isEmpty()) {
        // A name of one city over the grid point of another is worse than either: the four
        // values fall back together, to the city the id names when it is sound and known.
        const auto named = std::find_if(cities.cbegin(), cities.cend(), [&](const CityRecord &c) {
            // When the id itself was refused it has no value, so nothing matches and the current
            // city stays.
            return stored.id && c.id == *stored.id;
        });
        if (named != cities.cend()) {
            current.id = named->id;
            current.city = named->name;
            current.row = named->row;
            current.col = named->col;
        }
    } else {
        current.id = stored.id.value_or(current.id);
        current.city = stored.city.value_or(current.city);
        current.row = stored.row.value_or(current.row);
        current.col = stored.col.value_or(current.col);
    }
    current.adv = stored.adv.value_or(current.adv);
    current.fit = stored.fit.value_or(current.fit);
    // Replaced, not merged: an empty stored list clears the current favourites.
    current.favorites = stored.favorites;
    current.places = stored.places;
    return current;
}

std::optional<QString> storedCityWarning(const StoredPreferences &stored,
                                         const PreferenceValues &taken)
{
    const QStringList refused = refusedCityKeys(stored);
    if (refused.isEmpty())
        return std::nullopt;
    return QStringLiteral("-> WARNING: The stored city is dropped whole (%1 refused); the city is "
                          "%2, id: %3, row: %4, col: %5")
        .arg(refused.join(QStringLiteral(", ")), taken.city, QString::number(taken.id), taken.row,
             taken.col);
}

void applyPreferences(const PreferenceValues &values)
{
    cityId = values.id;
    cityName = values.city;
    cityRow = values.row;
    cityCol = values.col;
    adsRemoved = values.adv;
    fitToWindow = values.fit;
    favorites = values.favorites;
    usedPlaces = values.places;
}

void loadPreferencesIntoState(const PreferencesStore &store)
{
    const StoredPreferences stored = store.read();
    for (const QString &warning : PreferencesStore::loadWarnings(stored))
        debugPrintEx(warning);
    // The shipped cities come before the stored places, and the search takes the first match, so a
    // shipped record wins over a stored one with the same id.
    const bool cityRefused = !refusedCityKeys(stored).isEmpty();
    // The shipped list is read here only for a refused city whose id may still name one.
    const PreferenceValues values = preferencesAfterRead(
        preferencesFromState(), stored,
        cityRefused && stored.id ? shippedCities() + stored.places : QList<CityRecord>{});
    if (const std::optional<QString> warning = storedCityWarning(stored, values))
        debugPrintEx(*warning);
    applyPreferences(values);
    debugPrintEx(PreferencesStore::loadLogMessage(stored));
    prefsLoaded = true;
    resolveCityIdWhenBothRead();
}

SmallFileWrite savePreferencesFromState(PreferencesStore &store)
{
    const PreferenceValues values = preferencesFromState();
    SmallFileWrite written = store.write(values);
    // Logged whether or not the write succeeded; a failure adds its own line after it.
    debugPrintEx(PreferencesStore::saveLogMessage(values));
    if (!written.isWritten())
        debugPrintEx(PreferencesStore::saveFailureMessage(store.fileName(), written));
    return written;
}

} // namespace nubeska
