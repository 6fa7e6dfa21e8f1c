// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "toolkit/scalegesturetracker.h"
#include "toolkit/zoomtransform.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

class QMouseEvent;
class QNativeGestureEvent;
class QPaintEvent;
class QTouchEvent;
class QVariantAnimation;
class QWheelEvent;

namespace toolkit {

// update() for a widget that may be the content of a zoom-and-pan view, or part of it: such a
// content is never shown by itself, so its own update() reaches nothing; this also repaints the
// views that draw it.
void updateDrawing(QWidget *widget);

// Shows one content widget that the user can zoom and pan.
//
// The content is laid out at the view's size and drawn by the view through a ZoomTransform,
// rather than resized to the zoomed rectangle: that way it keeps its own layout (a picture fitted
// "scaled down, never up" still magnifies), and its painting goes through the scaled painter so
// pictures and text are drawn at the final resolution instead of blown up from a cached pixmap.
// The content is a hidden child of the view: it is never shown by itself, so it needs no window
// and no backing store of its own. What changes its drawing reaches the screen when it is a
// change of the content's widgets (shown, hidden, moved, resized, added, removed), or when the
// content calls updateDrawing() where a shown widget would call update(). The view takes all
// pointer input; the content is for display only.
//
// Input: a mouse or one-finger drag pans, with a short fling; a two-finger touch pinch zooms
// around its focal point and pans with it; the mouse wheel zooms around the pointer by
// ZoomTransform::wheelZoomFactor (x1.2 per notch away from the user); trackpad scrolling
// (wheel events with scroll phases) pans, and zooms like the wheel with Ctrl held; a native zoom
// gesture zooms like a pinch.
class ZoomPanView : public QWidget
{
    Q_OBJECT

public:
    explicit ZoomPanView(QWidget *parent = nullptr);
    ~ZoomPanView() override;

    // Takes ownership of content and deletes the previous one; nullptr leaves the view empty.
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const;

    [[nodiscard]] ZoomTransform transformState() const { return m_transform; }
    // Adopts the scale and offset of state, clamped to this view's size and limits.
    void setTransformState(const ZoomTransform &state);
    // A new zoom state: scale 1, no offset.
    void resetTransform();

    [[nodiscard]] qreal minScale() const { return m_transform.minScale(); }
    [[nodiscard]] qreal maxScale() const { return m_transform.maxScale(); }
    void setMinScale(qreal scale);
    void setMaxScale(qreal scale);

    // Keyboard equivalents of the gestures: zoom by factor around the view's centre, pan by
    // delta (view pixels), each within the view's limits and bounds.
    void zoomAroundCentre(qreal factor);
    void panBy(const QPointF &delta);

    [[nodiscard]] QSize sizeHint() const override;

signals:
    void transformChanged();
    // A drag (1 pointer), touch gesture (its finger count) or trackpad gesture (2) started.
    void scaleStarted(int pointerCount);
    // scale is relative to the gesture's start; the pointer count may change during a gesture.
    void scaleUpdated(int pointerCount, qreal scale);
    // focalVelocity in logical px/s, y positive downward; scaleVelocity per second.
    void scaleEnded(QPointF focalVelocity, qreal scaleVelocity);
    void doubleTapped();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Gesture
    {
        None,
        Mouse,
        Touch,
        Trackpad,
        Native
    };

    // Watches widget and its descendants for changes of what the content draws.
    void watch(QWidget *widget);
    // Applies a new transform: repaints and signals when something changed.
    void applyTransform(const ZoomTransform &transform);
    void startGesture(Gesture gesture, int pointerCount, const QPointF &focal, qint64 timeMs);
    void updateGesture(int pointerCount, const QPointF &focal, qreal scale, qint64 timeMs);
    void endGesture(qint64 timeMs);

    bool touchEvent(QTouchEvent *event);
    bool nativeGestureEvent(QNativeGestureEvent *event);
    void trackpadScroll(QWheelEvent *event);
    void noteTouchTap(const QPointF &position, qint64 timeMs);

    void startFling(const QPointF &velocity);
    void stopFling();
    void flingStep(qreal progress);

    QPointer<QWidget> m_content;
    bool m_drawing = false;
    ZoomTransform m_transform;

    ScaleGestureTracker m_tracker;
    Gesture m_gesture = Gesture::None;
    int m_pointerCount = 0;
    QPointF m_lastFocal;
    qreal m_lastSpan = 0.0;
    qreal m_gestureScale = 1.0;

    // Touch taps, for double taps: where the current touch started and whether it is still a tap,
    // and where and when the previous tap ended.
    QPointF m_tapStart;
    qint64 m_tapStartMs = 0;
    bool m_tapCandidate = false;
    QPointF m_lastTapPos;
    qint64 m_lastTapMs = -1;

    QVariantAnimation *m_fling = nullptr;
    QPointF m_flingDistance;
    qreal m_flingProgress = 0.0;
};

} // namespace toolkit
