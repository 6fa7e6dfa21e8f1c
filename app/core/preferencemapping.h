// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "preferencesstore.h"

namespace nubeska {

/// The preference values the application state holds now: what a save writes.
[[nodiscard]] PreferenceValues preferencesFromState();

/// `current` with what the store holds laid over it: each of id, city, row, col and adv that the
/// store holds replaces the current value, an absent one (or one of the wrong type) keeps it; the
/// favourites are always the stored ones (none when the store holds none).
[[nodiscard]] PreferenceValues preferencesAfterRead(PreferenceValues current,
                                                    const StoredPreferences &stored);

/// Puts `values` into the application state.
void applyPreferences(const PreferenceValues &values);

/// The read at start: a warning for each stored value of the wrong type, the stored values taken
/// into the application state, the load line, the preferences marked as read, and the city id
/// resolved if the city list is there already.
void loadPreferencesIntoState(const PreferencesStore &store);

/// The save: the application state's values written to `store`, then the save line.
void savePreferencesFromState(PreferencesStore &store);

} // namespace nubeska
