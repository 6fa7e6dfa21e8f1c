#pragma once

#include "toolkit/scalegesturetracker.h"
#include "toolkit/zoomtransform.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

class QGraphicsProxyWidget;
class QGraphicsScene;
class QGraphicsView;
class QMouseEvent;
class QNativeGestureEvent;
class QTouchEvent;
class QVariantAnimation;
class QWheelEvent;

namespace toolkit {

// Shows one content widget that the user can zoom and pan.
//
// The content is laid out at the view's size and drawn through a ZoomTransform. It is embedded
// through a graphics proxy rather than resized to the zoomed rectangle: that way it keeps its own
// layout (a picture fitted "scaled down, never up" still magnifies), its painting goes through
// the scaled painter so pictures and text are drawn at the final resolution instead of blown up
// from a cached pixmap, and its own update() calls still reach the screen. The view takes all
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

    // Applies a new transform: moves the content and signals when something changed.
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

    QGraphicsScene *m_scene = nullptr;
    QGraphicsView *m_graphicsView = nullptr;
    QPointer<QGraphicsProxyWidget> m_proxy;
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
