// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "home/homehooks.h"

#include "core/appstate.h"
#include "core/citycatalogue.h"

namespace nubeska {

void HomeHooks::removeBanner(const std::function<void()> &afterSwitch) const
{
    adsRemoved = true;
    // Calling an empty std::function would throw, and the default argument is empty.
    if (afterSwitch)
        afterSwitch();
    savePreferences();
    reload();
}

void HomeHooks::toggleFavorite() const
{
    // Unqualified, the name would find this member, which takes no argument.
    nubeska::toggleFavorite(cityId);
    savePreferences();
    reload();
}

} // namespace nubeska
