// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

namespace nubeska {

/// The mask laid over a chart and how it stands to the chart.
struct ChartMask
{
    /// The mask picture for the chart's width: the service's two chart widths have masks of
    /// their own, any other width the transparent one.
    QString asset;
    /// How many banner-strip heights the chart's full height holds; 0 once the strip is cut off.
    double verticalAmendment = 0;

    /// "-> verticalAmendment = 7.5" and "-> Mask: assets/images/mgram_mask_540.png".
    [[nodiscard]] QStringList logLines() const;

    friend bool operator==(const ChartMask &, const ChartMask &) = default;
};

/// The mask for a chart of `width` x `height` pixels, its banner strip cut off or not.
[[nodiscard]] ChartMask chartMaskFor(qint64 width, qint64 height, bool bannerRemoved);

} // namespace nubeska
