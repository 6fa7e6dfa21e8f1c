// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preferencemapping.h"

#include "appstate.h"
#include "citycatalogue.h"
#include "global.h"

namespace nubeska {

PreferenceValues preferencesFromState()
{
    return PreferenceValues{cityId, cityName, cityRow, cityCol, adsRemoved, favorites};
}

PreferenceValues preferencesAfterRead(PreferenceValues current, const StoredPreferences &stored)
{
    current.id = stored.id.value_or(current.id);
    current.city = stored.city.value_or(current.city);
    current.row = stored.row.value_or(current.row);
    current.col = stored.col.value_or(current.col);
    current.adv = stored.adv.value_or(current.adv);
    current.favorites = stored.favorites;
    return current;
}

void applyPreferences(const PreferenceValues &values)
{
    cityId = values.id;
    cityName = values.city;
    cityRow = values.row;
    cityCol = values.col;
    adsRemoved = values.adv;
    favorites = values.favorites;
}

void loadPreferencesIntoState(const PreferencesStore &store)
{
    const StoredPreferences stored = store.read();
    for (const QString &warning : PreferencesStore::loadWarnings(stored))
        debugPrintEx(warning);
    applyPreferences(preferencesAfterRead(preferencesFromState(), stored));
    debugPrintEx(PreferencesStore::loadLogMessage(stored));
    prefsLoaded = true;
    resolveCityIdWhenBothRead();
}

void savePreferencesFromState(PreferencesStore &store)
{
    const PreferenceValues values = preferencesFromState();
    store.write(values);
    debugPrintEx(PreferencesStore::saveLogMessage(values));
}

} // namespace nubeska
