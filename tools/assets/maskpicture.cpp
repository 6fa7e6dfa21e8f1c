// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assetpictures.h"

#include "chartlayout.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace assetpictures {

namespace {

// Opaque: the chart's own title must not show through beside the Russian one, even zoomed in.
const QColor Backing(255, 255, 255);
const QColor CaptionInk = chartcolours::Ink;
constexpr int TextInset = 2; // where the chart starts its own title in the caption row
constexpr int BackingPad = 4;

/// `image` as a palette picture of exactly its colours, when it has no more than 256 of them; as
/// it is otherwise.
QImage withExactPalette(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage indexed(argb.size(), QImage::Format_Indexed8);
    QHash<QRgb, uchar> indexOf;
    QList<QRgb> table;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const auto found = indexOf.constFind(in[x]);
            if (found != indexOf.cend()) {
                out[x] = *found;
                continue;
            }
            if (table.size() == 256)
                return argb;
            out[x] = uchar(table.size());
            indexOf.insert(in[x], out[x]);
            table << in[x];
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

} // namespace

QImage mask(int chartWidth, int chartHeight)
{
    const ChartLayout layout = chartLayout(chartWidth, chartHeight);
    const int top = layout.banner.bottom() + 1; // the overlay starts below the banner strip
    if (chartHeight <= top || chartWidth <= 0)
        return {};
    QImage image(chartWidth, chartHeight - top, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, -top);
    const QFont font = chartFont(CaptionTitlePixelSize, true);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    for (const ChartPanel &panel : layout.panels) {
        const QRect row = panel.captionRect;
        // The backing hides the chart's own English title under the Russian one, and stays inside
        // the caption row, clear of the series keys at its right end.
        const int textWidth = std::max(metrics.horizontalAdvance(panel.caption),
                                       metrics.horizontalAdvance(panel.serviceCaption));
        const QRectF backing(row.left(), row.top() + 1,
                             std::min(row.width() / 2, TextInset + textWidth + BackingPad),
                             row.height() - 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Backing);
        painter.drawRoundedRect(backing, 3, 3);
        painter.setPen(CaptionInk);
        painter.drawText(backing.adjusted(TextInset, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         panel.caption);
    }
    painter.end();
    // A palette picture decodes into a quarter of the memory, and the application decodes the
    // mask every time it shows a chart.
    return withExactPalette(image);
}

} // namespace assetpictures
