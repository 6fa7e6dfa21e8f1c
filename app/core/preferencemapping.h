// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "citycatalogue.h"
#include "preferencesstore.h"

#include <optional>

namespace nubeska {

/// The preference values the application state holds now: what a save writes.
[[nodiscard]] PreferenceValues preferencesFromState();

/// `current` with what the store holds laid over it: each of id, city, row, col and adv that the
/// store holds replaces the current value, an absent one keeps it; the favourites are always the
/// stored ones (none when the store holds none). The city is a whole: when any of id, city, row
/// and col was refused, none of the four is taken from the store, and they become the record of
/// `cities` that the stored id names, or stay the current ones when it names none.
[[nodiscard]] PreferenceValues preferencesAfterRead(PreferenceValues current,
                                                    const StoredPreferences &stored,
                                                    const QList<CityRecord> &cities = {});

/// The warning line of a stored city dropped whole, naming the refused keys and the city `taken`
/// instead; nothing when no part of the city was refused.
[[nodiscard]] std::optional<QString> storedCityWarning(const StoredPreferences &stored,
                                                       const PreferenceValues &taken);

/// Puts `values` into the application state.
void applyPreferences(const PreferenceValues &values);

/// The read at start: a warning for each stored value of the wrong type (and one for a city
/// dropped whole, which falls back to the city its id names in the shipped list, or to the
/// default one), the stored values taken into the application state, the load line, the preferences
/// marked as read, and the city id resolved if the city list is there already.
void loadPreferencesIntoState(const PreferencesStore &store);

/// The save: the application state's values written to `store`, then the save line, and a
/// warning with the reason when nothing could be written (the state in memory stays as it is).
SmallFileWrite savePreferencesFromState(PreferencesStore &store);

} // namespace nubeska
