// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace nubeska {

/// How the newest loading run has ended, as far as the forecast area knows.
enum class RunOutcome
{
    None, ///< under way (or nothing asked yet)
    Picture,
    Error
};

/// Which of its three layouts the forecast area shows.
enum class ForecastShowing
{
    Loading,
    Error,
    Chart
};

/// What the forecast area shows for an outcome.
struct ForecastLayout
{
    ForecastShowing showing = ForecastShowing::Loading;
    /// The failure layout shows the stored chart under its strip (the showing stays `Error`).
    bool storedChart = false;

    /// The failure layout's icon and words, where no stored chart stands in.
    [[nodiscard]] bool errorIcon() const
    {
        return showing == ForecastShowing::Error && !storedChart;
    }
    /// A chart is on screen: a fresh one or a stored one.
    [[nodiscard]] bool chart() const { return showing == ForecastShowing::Chart || storedChart; }

    friend bool operator==(const ForecastLayout &, const ForecastLayout &) = default;
};

/// The layout for `outcome`. A fresh chart waits behind the loading layout until the remote
/// configuration has arrived; a stored chart (`storedChartReady`: one is there for the failure
/// to show) needs no configuration, since it says nothing about a chart already downloaded.
[[nodiscard]] ForecastLayout forecastLayout(RunOutcome outcome, bool configArrived,
                                            bool storedChartReady);

} // namespace nubeska
