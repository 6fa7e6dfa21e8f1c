// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>

namespace standin {

// A synthetic 48-hour meteogram of the given size: the 120-row banner strip, then temperature,
// precipitation, pressure, wind and cloud-cover panels laid out by chartLayout(). The weather is
// a pseudo-forecast seeded from (row, col, fdate), so every grid point and run looks different
// and the same inputs always give the same picture. fdate is the run stamp "yyyyMMddHH"; the time
// axis starts at that run.
[[nodiscard]] QImage renderChart(int row, int col, const QString &fdate, int width, int height);

} // namespace standin
