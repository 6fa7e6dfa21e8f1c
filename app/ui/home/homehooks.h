// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

namespace nubeska {

/// What the home screen lends to its floating controls, its menu and its dialogs: the state
/// change that rebuilds it, the save of the preferences, the reload and the dialogs it opens.
/// Units that take hooks work without the whole home page (tests give them their own); a hook
/// nobody lent does nothing.
struct HomeHooks
{
    /// Runs the change, then rebuilds the home screen (which reloads the chart).
    std::function<void(const std::function<void()> &change)> setState =
        [](const std::function<void()> &) {
        };
    std::function<void()> savePreferences = [] {
    };
    std::function<void()> reload = [] {
    };
    std::function<void()> menuMain = [] {
    };
    std::function<void()> selectCity = [] {
    };
    std::function<void()> showLegend = [] {
    };
    std::function<void()> showInfo = [] {
    };
    std::function<void()> showAbout = [] {
    };

    /// The banner removal of the floating button and of the menu: the switch turned on,
    /// `afterSwitch` (the menu closes there), the preferences saved, the home screen reloaded.
    void removeBanner(const std::function<void()> &afterSwitch = {}) const;
    /// The favourite toggle of the star and of the menu: the current city's membership tested at
    /// this moment and turned over, the preferences saved, the home screen reloaded.
    void toggleFavorite() const;
};

} // namespace nubeska
