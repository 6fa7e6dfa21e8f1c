// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The forecast model's grid: which grid point (row, column) a latitude and longitude fall on.
namespace nubeska {

struct GridPoint
{
    int row = 0;
    int col = 0;

    friend bool operator==(const GridPoint &, const GridPoint &) = default;
};

/// The model's grid is a rotated-pole latitude/longitude grid of 4 km cells; these are its pole,
/// spacing and origin, fitted to the grid points the service publishes. Rows grow southward,
/// columns eastward.
struct RotatedGrid
{
    static constexpr double poleLatitude = 36.883;
    static constexpr double poleLongitude = -160.620;
    static constexpr double spacing = 0.035989;
    static constexpr double firstRotatedLatitude = 13.7179;
    static constexpr double firstRotatedLongitude = -7.9803;
    /// Rows 0 to 615.
    static constexpr int rows = 616;
    /// Nothing confirms the grid reaches east of this column, so the columns past it count as
    /// outside.
    static constexpr int lastColumn = 418;
};

/// The grid point nearest to `latitude`, `longitude` (degrees, north and east positive).
[[nodiscard]] GridPoint gridPointOf(double latitude, double longitude);

/// Whether the service has a chart for `point`.
[[nodiscard]] bool isInsideGrid(const GridPoint &point);

} // namespace nubeska
