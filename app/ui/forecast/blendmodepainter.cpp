#include "blendmodepainter.h"

namespace nubeska {

BlendModePainter::BlendModePainter(QImage maskImage, QPainter::CompositionMode blendMode,
                                   double verticalAmendment)
    : m_maskImage(std::move(maskImage))
    , m_blendMode(blendMode)
    , m_verticalAmendment(verticalAmendment)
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
    if (m_maskImage.isNull() || target.isEmpty())
        return;
    canvas.save();
    canvas.setCompositionMode(m_blendMode);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(target, m_maskImage, QRectF(m_maskImage.rect()));
    canvas.restore();
}

bool BlendModePainter::shouldRepaint(const BlendModePainter &old) const
{
    return m_maskImage.cacheKey() != old.m_maskImage.cacheKey() ||
           m_blendMode != old.m_blendMode || m_verticalAmendment != old.m_verticalAmendment;
}

} // namespace nubeska
