// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/blendmodepainter.h"

namespace nubeska {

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
    if (!m_whole.isNull()) {
        canvas.drawImage(target, m_whole, QRectF(m_whole.rect()));
        canvas.restore();
        return;
    }
    // Source-over leaves the canvas as it was under fully transparent mask pixels: each piece is
    // drawn in its place, stretched like the whole.
    const qreal sx = target.width() / m_mask.size().width();
    const qreal sy = target.height() / m_mask.size().height();
    for (const MaskPicture::Piece &piece : m_mask.pieces()) {
        const QRect rect = piece.rect();
        canvas.drawImage(QRectF(target.left() + rect.x() * sx, target.top() + rect.y() * sy,
                                rect.width() * sx, rect.height() * sy),
                         piece.pixels, QRectF(piece.pixels.rect()));
    }
    canvas.restore();
}

bool BlendModePainter::shouldRepaint(const BlendModePainter &old) const
{
    return m_mask.cacheKey() != old.m_mask.cacheKey() || m_blendMode != old.m_blendMode ||
           m_verticalAmendment != old.m_verticalAmendment;
}

} // namespace nubeska
