// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "forecast/maskpicture.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

namespace nubeska {

/// Draws the mask over the chart it covers: the whole mask picture stretched into the painted
/// area below an uncovered top strip, under source-over piece by piece. The strip is 1 /
/// `verticalAmendment` of the area's height, the height the chart's banner takes while the chart
/// still carries it; an amendment of 0 (or less) leaves no strip.
class BlendModePainter
{
public:
    BlendModePainter(MaskPicture mask, QPainter::CompositionMode blendMode,
                     double verticalAmendment);
    BlendModePainter(const QImage &mask, QPainter::CompositionMode blendMode,
                     double verticalAmendment);

    /// Paints on `canvas` over an area of `size`, origin at the canvas's top left. Only draws the
    /// picture it holds: nothing is read or decoded here. Under source-over only the mask's pieces
    /// are drawn, each in its place: the same result, without blending nothing over most of the
    /// chart.
    void paint(QPainter &canvas, const QSizeF &size) const;

    /// Whether a newly built painter draws differently from `old`.
    [[nodiscard]] bool shouldRepaint(const BlendModePainter &old) const;

    /// Where the mask lands in an area of `size`: from (0, H / amendment) to (W, H). Empty when
    /// the strip would take the whole height (an amendment below 1).
    [[nodiscard]] static QRectF destination(const QSizeF &size, double verticalAmendment);

    [[nodiscard]] const MaskPicture &mask() const { return m_mask; }
    [[nodiscard]] QPainter::CompositionMode blendMode() const { return m_blendMode; }
    [[nodiscard]] double verticalAmendment() const { return m_verticalAmendment; }

private:
    MaskPicture m_mask;
    QPainter::CompositionMode m_blendMode;
    double m_verticalAmendment;
    /// The whole picture, for the modes that change the canvas under transparent pixels too.
    QImage m_whole;
};

} // namespace nubeska
