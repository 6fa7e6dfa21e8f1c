// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "blendmodepainter.h"

#include <QRegion>
#include <QTransform>

#include <algorithm>

namespace nubeska {

namespace {

/// Device rows per drawing of the mask. Qt's raster engine hands a drawing of more than about 96
/// spans (rows, times the clip's pieces in a row) to a pool of worker threads, which it starts for
/// that (again once they have idled out): more than this mask's few caption rows are worth.
constexpr int bandRows = 16;

} // namespace

BlendModePainter::BlendModePainter(MaskPicture mask, QPainter::CompositionMode blendMode,
                                   double verticalAmendment)
    : m_mask(std::move(mask))
    , m_blendMode(blendMode)
    , m_verticalAmendment(verticalAmendment)
{
    if (m_blendMode != QPainter::CompositionMode_SourceOver)
        m_whole = m_mask.toImage();
}

BlendModePainter::BlendModePainter(const QImage &mask, QPainter::CompositionMode blendMode,
                                   double verticalAmendment)
    : BlendModePainter(MaskPicture(mask), blendMode, verticalAmendment)
{
}

QList<QRect> BlendModePainter::visibleParts() const
{
    QList<QRect> all;
    for (const MaskPicture::Piece &piece : m_mask.pieces())
        all << piece.visibleParts;
    return all;
}

QRectF BlendModePainter::destination(const QSizeF &size, double verticalAmendment)
{
    const qreal top = verticalAmendment > 0 ? size.height() / verticalAmendment : 0.0;
    // A strip as tall as the area (or taller) leaves nothing to cover; the rectangle from (0, T)
    // to (W, H) would be turned upside down.
    if (top >= size.height())
        return {};
    return QRectF(QPointF(0, top), QPointF(size.width(), size.height()));
}

void BlendModePainter::paint(QPainter &canvas, const QSizeF &size) const
{
    const QRectF target = destination(size, m_verticalAmendment);
    if (m_mask.isNull() || target.isEmpty())
        return;
    canvas.save();
    canvas.setCompositionMode(m_blendMode);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform toDevice = canvas.deviceTransform();
    if (!m_whole.isNull()) {
        draw(canvas, target, m_whole, {toDevice.mapRect(target).toAlignedRect()});
        canvas.restore();
        return;
    }
    // Source-over leaves the canvas as it was under fully transparent mask pixels: each piece is
    // drawn in its place, and within it only where its visible parts reach.
    const qreal sx = target.width() / m_mask.size().width();
    const qreal sy = target.height() / m_mask.size().height();
    const auto mapped = [&](const QRect &rect) {
        return QRectF(target.left() + rect.x() * sx, target.top() + rect.y() * sy,
                      rect.width() * sx, rect.height() * sy);
    };
    for (const MaskPicture::Piece &piece : m_mask.pieces()) {
        const QList<QRect> &parts = piece.visibleParts;
        if (parts.isEmpty())
            continue;
        const QRectF pieceTarget = mapped(piece.rect());
        canvas.save();
        // Where the piece can change something, in device rows.
        QList<QRect> reach;
        if (parts.size() == 1 && parts.first() == piece.rect()) {
            reach << toDevice.mapRect(pieceTarget).toAlignedRect();
        } else {
            QRegion region;
            for (const QRect &part : parts) {
                // Rounded outward, and a pixel more for the rounding of the canvas's own transform.
                const QRect rounded = mapped(part).toAlignedRect().adjusted(-1, -1, 1, 1);
                region += rounded;
                reach << toDevice.mapRect(QRectF(rounded)).toAlignedRect();
            }
            canvas.setClipRegion(region, Qt::IntersectClip);
        }
        draw(canvas, pieceTarget, piece.pixels, reach);
        canvas.restore();
    }
    canvas.restore();
}

void BlendModePainter::draw(QPainter &canvas, const QRectF &target, const QImage &pixels,
                            const QList<QRect> &reach)
{
    const QTransform toDevice = canvas.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        canvas.drawImage(target, pixels, QRectF(pixels.rect()));
        return;
    }
    QRect bounds;
    for (const QRect &rect : reach)
        bounds |= rect;
    // Bands of whole device rows: each pixel is drawn as it would be in one drawing.
    const QTransform toCanvas = toDevice.inverted();
    for (int top = bounds.top(); top <= bounds.bottom(); top += bandRows) {
        const QRect band(bounds.left(), top, bounds.width(),
                         std::min(bandRows, bounds.bottom() + 1 - top));
        if (std::none_of(reach.begin(), reach.end(),
                         [&](const QRect &rect) { return rect.intersects(band); })) {
            continue;
        }
        canvas.save();
        canvas.setClipRect(toCanvas.mapRect(QRectF(band)), Qt::IntersectClip);
        canvas.drawImage(target, pixels, QRectF(pixels.rect()));
        canvas.restore();
    }
}

bool BlendModePainter::shouldRepaint(const BlendModePainter &old) const
{
    return m_mask.cacheKey() != old.m_mask.cacheKey() || m_blendMode != old.m_blendMode ||
           m_verticalAmendment != old.m_verticalAmendment;
}

} // namespace nubeska
