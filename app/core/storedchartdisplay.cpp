// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "storedchartdisplay.h"

#include "imageex.h"

namespace nubeska {

std::optional<StoredChartDisplay> prepareStoredChart(const StoredChart &chart, bool bannerRemoved)
{
    // Stored as it came; cut as a fresh one would be by the banner setting now.
    ImageEx cut;
    cut.image = chart.image;
    if (bannerRemoved && cut.image)
        cut.imageCrop(cut.width(), cut.height());
    if (!cut.image || cut.image->isNull())
        return std::nullopt;
    StoredChartDisplay shown{DisplayPicture(*cut.image), chart.image.size(), {}};
    shown.key = QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(chart.row)
                    .arg(chart.col)
                    .arg(chart.receivedMillis)
                    .arg(chart.runStamp)
                    .arg(shown.picture.size().height());
    return shown;
}

} // namespace nubeska
