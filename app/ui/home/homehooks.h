#pragma once

#include <QImage>

#include <functional>

namespace nubeska {

/// What the home screen lends to its floating controls, its menu and its dialogs: the state
/// change that rebuilds it, the save of the preferences, the reload and the dialogs it opens.
/// Units that take hooks work without the whole home page (tests give them their own).
struct HomeHooks
{
    /// Runs the change, then rebuilds the home screen (which reloads the chart).
    std::function<void(const std::function<void()> &change)> setState;
    std::function<void()> savePreferences;
    std::function<void()> reload;
    std::function<void()> menuMain;
    std::function<void()> selectCity;
    std::function<void()> showLegend;
    std::function<void()> showInfo;
    std::function<void()> showAbout;
};

} // namespace nubeska
