// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecastlayout.h"

namespace nubeska {

// Chooses the layout by outcome first; each flag then counts for one outcome, configArrived for
// Picture and storedChartReady for Error, while None gives the default, Loading.
ForecastLayout forecastLayout(RunOutcome outcome, bool configArrived, bool storedChartReady)
{
    switch (outcome) {
    case RunOutcome::Picture:
        return {configArrived ? ForecastShowing::Chart : ForecastShowing::Loading, false};
    case RunOutcome::Error:
        return {ForecastShowing::Error, storedChartReady};
    case RunOutcome::None:
        break;
    }
    return {};
}

} // namespace nubeska
