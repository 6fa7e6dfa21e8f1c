// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "gridpoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nubeska {

namespace {

// Maps a latitude and longitude to a row and column by rotating them to the grid's own pole and
// counting cells from its origin; the result may lie outside the grid, which isInsideGrid() tests
// separately.
constexpr double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

constexpr double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

} // namespace

GridPoint gridPointOf(double latitude, double longitude)
{
    const double phi = radians(latitude);
    const double lambda = radians(longitude - RotatedGrid::poleLongitude);
    const double pole = radians(RotatedGrid::poleLatitude);
    const double rotatedLatitude = degrees(std::asin(
        std::sin(phi) * std::sin(pole) + std::cos(phi) * std::cos(pole) * std::cos(lambda)));
    const double rotatedLongitude = degrees(std::atan2(
        -std::cos(phi) * std::sin(lambda),
        std::sin(phi) * std::cos(pole) - std::cos(phi) * std::sin(pole) * std::cos(lambda)));
    // Latitude 50, longitude 19.38 has the rotated position -3.117, 0: row 16.8349 / 0.035989 =
    // 467.8 and column 7.9803 / 0.035989 = 221.7, so the point is (468, 222).
    const double row = (RotatedGrid::firstRotatedLatitude - rotatedLatitude) / RotatedGrid::spacing;
    const double col =
        (rotatedLongitude - RotatedGrid::firstRotatedLongitude) / RotatedGrid::spacing;
    // Far outside the grid the numbers only need to stay outside it.
    const auto clamp = [](double v) {
        // Rounds to the nearest cell: -0.4 becomes 0, inside the grid, but -0.6 becomes -1,
        // outside.
        return int(std::lround(std::clamp(v, -1.0e6, 1.0e6)));
    };
    return {clamp(row), clamp(col)};
}

bool isInsideGrid(const GridPoint &point)
{
    // rows is a count but lastColumn an index, hence < for one and <= for the other.
    return point.row >= 0 && point.row < RotatedGrid::rows && point.col >= 0 &&
           point.col <= RotatedGrid::lastColumn;
}

} // namespace nubeska
