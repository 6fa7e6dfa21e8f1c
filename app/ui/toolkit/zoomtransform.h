// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace toolkit {

// Where the content of a zoom-and-pan view stands: the content is laid out at the view's size and
// shown scaled by scale() with its top-left corner at offset() (view coordinates).
//
// Every operation keeps the state within bounds: the scale stays between the limits, and the
// content's edges never move inside the view's edges while the content is at least as large as
// the view. Content smaller than the view (scale below 1) stays centred.
class ZoomTransform
{
public:
    static constexpr qreal defaultMinScale = 0.8;
    static constexpr qreal defaultMaxScale = 2.5;

    // A new zoom state: scale 1, no offset.
    ZoomTransform() = default;
    explicit ZoomTransform(const QSizeF &viewSize);

    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }
    // Keeps the same part of the content in view: the offset is rescaled with the size.
    void setViewSize(const QSizeF &size);

    [[nodiscard]] qreal minScale() const { return m_minScale; }
    [[nodiscard]] qreal maxScale() const { return m_maxScale; }
    // A limit that crosses the other one drags it along. The current scale is brought within the
    // new limits around the view's centre.
    void setMinScale(qreal minScale);
    void setMaxScale(qreal maxScale);

    [[nodiscard]] qreal scale() const { return m_scale; }
    [[nodiscard]] QPointF offset() const { return m_offset; }
    // Sets both at once, then clamps them.
    void setScaleAndOffset(qreal scale, const QPointF &offset);
    // Back to a new zoom state; view size and limits stay.
    void reset();

    // Multiplies the scale by factor, keeping the content point under focalPoint (view
    // coordinates) in place as far as the bounds allow. Factors <= 0 are ignored.
    void zoomBy(qreal factor, const QPointF &focalPoint);
    void panBy(const QPointF &delta);

    // The mouse wheel's zoom factor for a scroll of dy pixels toward the user (120 per notch,
    // negative away from the user): wheelNotchFactor per notch away, and in proportion for the
    // smaller steps of trackpads and fine wheels, so they zoom smoothly.
    static constexpr qreal wheelNotch = 120.0;
    static constexpr qreal wheelNotchFactor = 1.2;
    [[nodiscard]] static qreal wheelZoomFactor(qreal dy);

    // The scaled content in view coordinates.
    [[nodiscard]] QRectF contentRect() const;
    [[nodiscard]] QPointF mapToContent(const QPointF &viewPoint) const;
    [[nodiscard]] QPointF mapToView(const QPointF &contentPoint) const;
    // Content coordinates to view coordinates.
    [[nodiscard]] QTransform toTransform() const;

    // Same scale and offset (fuzzy); view size and limits are not compared.
    [[nodiscard]] bool sameStateAs(const ZoomTransform &other) const;

private:
    void clamp();

    QSizeF m_viewSize;
    qreal m_scale = 1.0;
    QPointF m_offset;
    qreal m_minScale = defaultMinScale;
    qreal m_maxScale = defaultMaxScale;
};

} // namespace toolkit
