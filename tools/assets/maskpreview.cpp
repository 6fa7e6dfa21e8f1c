// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assetpictures.h"

#include "chartlayout.h"

#include <QPainter>

namespace assetpictures {

QImage chartUnderMask(const QImage &chart, const QImage &mask, bool bannerRemoved)
{
    if (chart.isNull() || mask.isNull())
        return {};
    const int strip = ChartLayout::BannerHeight;
    QImage shown =
        bannerRemoved ? chart.copy(0, strip, chart.width(), chart.height() - strip) : chart.copy();
    shown = shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The overlay's rule: the top edge at H / amendment, with amendment = chart height / strip
    // (0 after removal, when the mask starts at the top).
    const double amendment = bannerRemoved ? 0.0 : double(chart.height()) / strip;
    const double top = amendment > 0 ? shown.height() / amendment : 0.0;
    QPainter painter(&shown);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, top, shown.width(), shown.height() - top), mask,
                      QRectF(mask.rect()));
    painter.end();
    return shown;
}

} // namespace assetpictures
