// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/zoomtransform.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {

// Offset on one axis: pinned inside [view - content, 0] when the content covers the view,
// centred otherwise.
qreal clampAxis(qreal offset, qreal viewLength, qreal contentLength)
{
    // With a view of 400 and a scale of 0.8 the content is 320 long, so the offset is fixed at 40
    // whatever was passed in.
    if (contentLength < viewLength)
        return (viewLength - contentLength) / 2.0;
    // The test above keeps the lower bound at or below 0, as std::clamp requires; a view of 400 at
    // scale 2 allows -400 to 0.
    return std::clamp(offset, viewLength - contentLength, 0.0);
}

} // namespace

ZoomTransform::ZoomTransform(const QSizeF &viewSize)
    : m_viewSize(viewSize)
{
}

void ZoomTransform::setViewSize(const QSizeF &size)
{
    // A default QSizeF is invalid (-1 by -1), so the first real size leaves the offset unscaled.
    if (m_viewSize.width() > 0)
        m_offset.rx() *= size.width() / m_viewSize.width();
    if (m_viewSize.height() > 0)
        m_offset.ry() *= size.height() / m_viewSize.height();
    m_viewSize = size;
    clamp();
}

void ZoomTransform::setMinScale(qreal minScale)
{
    // Written as a negation so that NaN is rejected too.
    if (!(minScale > 0))
        return;
    m_minScale = minScale;
    m_maxScale = std::max(m_maxScale, m_minScale);
    // A factor of 1 only applies the new limits: at scale 1 in a view 400 wide, a minimum of 2
    // gives x offset 200 - 200 * 2 = -200.
    zoomBy(1.0, QRectF(QPointF(), m_viewSize).center());
}

void ZoomTransform::setMaxScale(qreal maxScale)
{
    if (!(maxScale > 0))
        return;
    m_maxScale = maxScale;
    m_minScale = std::min(m_minScale, m_maxScale);
    zoomBy(1.0, QRectF(QPointF(), m_viewSize).center());
}

void ZoomTransform::setScaleAndOffset(qreal scale, const QPointF &offset)
{
    if (scale > 0 && std::isfinite(scale))
        m_scale = scale;
    m_offset = offset;
    clamp();
}

void ZoomTransform::reset()
{
    m_scale = 1.0;
    m_offset = QPointF();
    // The limits may exclude scale 1, so the state is clamped again.
    clamp();
}

void ZoomTransform::zoomBy(qreal factor, const QPointF &focalPoint)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    // Must be taken before m_scale changes, since the mapping uses the old scale.
    const QPointF contentFocal = mapToContent(focalPoint);
    m_scale = std::clamp(m_scale * factor, m_minScale, m_maxScale);
    m_offset = focalPoint - contentFocal * m_scale;
    clamp();
}

qreal ZoomTransform::wheelZoomFactor(qreal dy)
{
    // A dy of -120 gives 1.2 and +120 gives 1/1.2, so opposite scrolls cancel out.
    return std::pow(wheelNotchFactor, -dy / wheelNotch);
}

void ZoomTransform::panBy(const QPointF &delta)
{
    m_offset += delta;
    clamp();
}

QRectF ZoomTransform::contentRect() const
{
    return {m_offset, m_viewSize * m_scale};
}

QPointF ZoomTransform::mapToContent(const QPointF &viewPoint) const
{
    return (viewPoint - m_offset) / m_scale;
}

QPointF ZoomTransform::mapToView(const QPointF &contentPoint) const
{
    return contentPoint * m_scale + m_offset;
}

QTransform ZoomTransform::toTransform() const
{
    return {m_scale, 0, 0, m_scale, m_offset.x(), m_offset.y()};
}

bool ZoomTransform::sameStateAs(const ZoomTransform &other) const
{
    return qFuzzyCompare(m_scale, other.m_scale) && m_offset == other.m_offset;
}

void ZoomTransform::clamp()
{
    // The scale goes first because the offset bounds depend on the scaled size.
    m_scale = std::clamp(m_scale, m_minScale, m_maxScale);
    const QSizeF content = m_viewSize * m_scale;
    m_offset.setX(clampAxis(m_offset.x(), m_viewSize.width(), content.width()));
    m_offset.setY(clampAxis(m_offset.y(), m_viewSize.height(), content.height()));
}

} // namespace toolkit
