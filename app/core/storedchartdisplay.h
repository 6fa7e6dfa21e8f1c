// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "chartstore.h"
#include "displaypicture.h"

#include <QSize>
#include <QString>

#include <optional>

namespace nubeska {

/// A stored chart made ready for the screen the way a fresh chart is: cut by the banner setting
/// of now, with the size it came in (which chooses its mask) and a key that tells whether the one
/// on screen is the same.
struct StoredChartDisplay
{
    DisplayPicture picture;
    /// The chart's size as stored, before any cut: what the mask choice reads.
    QSize sourceSize;
    /// Grid point, receive time, run and shown height: equal keys show the same picture.
    QString key;
};

/// The stored chart as shown under `bannerRemoved`; nothing when no picture is left to show.
[[nodiscard]] std::optional<StoredChartDisplay> prepareStoredChart(const StoredChart &chart,
                                                                   bool bannerRemoved);

} // namespace nubeska
