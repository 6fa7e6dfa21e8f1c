// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/zoompanview.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QResizeEvent>
#include <QStyleHints>
#include <QTouchEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace toolkit {

namespace {

// The fling after a drag: it starts at the release speed and slows down evenly, for at most
// half a second, so it stays a short glide rather than a scroll of its own.
constexpr qreal minFlingSpeed = 50.0;       // px/s
constexpr qreal maxFlingSpeed = 8000.0;     // px/s
constexpr qreal flingDeceleration = 3000.0; // px/s^2
constexpr qreal maxFlingSeconds = 0.5;

// A hidden widget gets its move and resize events only once it is shown or drawn. The content
// and its parts get them at once, so that their layout follows the view's size as a shown
// widget's would, for whoever asks where something lies before the next frame.
void sendPendingGeometryEvents(QWidget *widget)
{
    if (widget->testAttribute(Qt::WA_PendingMoveEvent)) {
        widget->setAttribute(Qt::WA_PendingMoveEvent, false);
        QMoveEvent event(widget->pos(), QPoint());
        QCoreApplication::sendEvent(widget, &event);
    }
    if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
        widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(widget->size(), QSize());
        QCoreApplication::sendEvent(widget, &event);
    }
    for (QObject *child : widget->children()) {
        if (auto *part = qobject_cast<QWidget *>(child); part && !part->isWindow())
            sendPendingGeometryEvents(part);
    }
}

} // namespace

void updateDrawing(QWidget *widget)
{
    if (!widget)
        return;
    widget->update();
    for (QWidget *part = widget; part; part = part->parentWidget()) {
        if (auto *view = qobject_cast<ZoomPanView *>(part->parentWidget());
            view && view->content() == part) {
            view->update();
        }
    }
}

ZoomPanView::ZoomPanView(QWidget *parent)
    : QWidget(parent)
    , m_fling(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_AcceptTouchEvents);

    m_fling->setStartValue(0.0);
    m_fling->setEndValue(1.0);
    m_fling->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_fling, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { flingStep(value.toReal()); });
}

ZoomPanView::~ZoomPanView()
{
    m_fling->stop();
}

void ZoomPanView::setContent(QWidget *content)
{
    if (content == this->content())
        return;
    stopFling();
    delete m_content.data();
    update();
    if (!content)
        return;
    m_content = content;
    // A hidden child: drawn by this view alone, it never gets a window or a backing store.
    content->setParent(this);
    content->hide();
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The content is laid out at the view's size, whatever its own size hints ask for.
    content->setMinimumSize(0, 0);
    content->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    content->setGeometry(rect());
    sendPendingGeometryEvents(content);
    watch(content);
}

QWidget *ZoomPanView::content() const
{
    return m_content;
}

void ZoomPanView::watch(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            watch(static_cast<QWidget *>(child));
    }
}

bool ZoomPanView::eventFilter(QObject *watched, QEvent *event)
{
    // While this view draws the content, the content gets the moves and resizes it had pending
    // as a hidden widget: what is drawn then already shows them.
    if (m_drawing)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            watch(static_cast<QWidget *>(child));
        update();
        break;
    case QEvent::ChildRemoved:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ZOrderChange:
        update();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ZoomPanView::paintEvent(QPaintEvent *event)
{
    QWidget *content = m_content;
    if (!content)
        return;
    const QTransform transform = m_transform.toTransform();
    const QRect exposed =
        transform.inverted().mapRect(QRectF(event->rect())).toAlignedRect() & content->rect();
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    painter.setTransform(transform);
    m_drawing = true;
    content->render(&painter, exposed.topLeft(), exposed, QWidget::DrawChildren);
    m_drawing = false;
}

void ZoomPanView::setTransformState(const ZoomTransform &state)
{
    stopFling();
    ZoomTransform transform = m_transform;
    transform.setScaleAndOffset(state.scale(), state.offset());
    applyTransform(transform);
}

void ZoomPanView::resetTransform()
{
    stopFling();
    ZoomTransform transform = m_transform;
    transform.reset();
    applyTransform(transform);
}

void ZoomPanView::setMinScale(qreal scale)
{
    ZoomTransform transform = m_transform;
    transform.setMinScale(scale);
    applyTransform(transform);
}

void ZoomPanView::setMaxScale(qreal scale)
{
    ZoomTransform transform = m_transform;
    transform.setMaxScale(scale);
    applyTransform(transform);
}

QSize ZoomPanView::sizeHint() const
{
    if (const QWidget *widget = content())
        return widget->sizeHint();
    return QWidget::sizeHint();
}

bool ZoomPanView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (touchEvent(static_cast<QTouchEvent *>(event)))
            return true;
        break;
    case QEvent::NativeGesture:
        if (nativeGestureEvent(static_cast<QNativeGestureEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void ZoomPanView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content) {
        m_content->setGeometry(rect());
        sendPendingGeometryEvents(m_content);
    }
    ZoomTransform transform = m_transform;
    transform.setViewSize(QSizeF(size()));
    applyTransform(transform);
}

void ZoomPanView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_gesture != Gesture::None) {
        event->ignore();
        return;
    }
    startGesture(Gesture::Mouse, 1, event->position(), qint64(event->timestamp()));
    event->accept();
}

void ZoomPanView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_gesture != Gesture::Mouse) {
        event->ignore();
        return;
    }
    ZoomTransform transform = m_transform;
    transform.panBy(event->position() - m_lastFocal);
    applyTransform(transform);
    updateGesture(1, event->position(), 1.0, qint64(event->timestamp()));
    event->accept();
}

void ZoomPanView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_gesture != Gesture::Mouse || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (event->position() != m_lastFocal) {
        ZoomTransform transform = m_transform;
        transform.panBy(event->position() - m_lastFocal);
        applyTransform(transform);
        updateGesture(1, event->position(), 1.0, qint64(event->timestamp()));
    }
    event->accept();
    endGesture(qint64(event->timestamp()));
}

void ZoomPanView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The double click stands for the second press, so the release that follows still ends a
    // drag as usual.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleTapped();
}

void ZoomPanView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    // With Ctrl held a trackpad zooms like the wheel, unless it is already panning.
    const bool zoomKey = event->modifiers() & Qt::ControlModifier;
    if (event->phase() != Qt::NoScrollPhase && (!zoomKey || m_gesture == Gesture::Trackpad)) {
        trackpadScroll(event);
        return;
    }
    // Qt counts away from the user as positive; dy is the scroll distance, positive toward the
    // user, so scrolling away zooms in.
    const qreal dy = event->pixelDelta().isNull() ? -qreal(event->angleDelta().y())
                                                  : -qreal(event->pixelDelta().y());
    if (dy == 0)
        return;
    stopFling();
    ZoomTransform transform = m_transform;
    transform.zoomBy(ZoomTransform::wheelZoomFactor(dy), event->position());
    applyTransform(transform);
}

void ZoomPanView::zoomAroundCentre(qreal factor)
{
    stopFling();
    ZoomTransform transform = m_transform;
    transform.zoomBy(factor, QRectF(rect()).center());
    applyTransform(transform);
}

void ZoomPanView::panBy(const QPointF &delta)
{
    stopFling();
    ZoomTransform transform = m_transform;
    transform.panBy(delta);
    applyTransform(transform);
}

void ZoomPanView::applyTransform(const ZoomTransform &transform)
{
    const bool changed = !transform.sameStateAs(m_transform);
    m_transform = transform;
    if (changed) {
        update();
        emit transformChanged();
    }
}

void ZoomPanView::startGesture(Gesture gesture, int pointerCount, const QPointF &focal,
                               qint64 timeMs)
{
    stopFling();
    m_gesture = gesture;
    m_pointerCount = pointerCount;
    m_lastFocal = focal;
    m_gestureScale = 1.0;
    m_tracker.begin(pointerCount, focal, timeMs);
    emit scaleStarted(pointerCount);
}

void ZoomPanView::updateGesture(int pointerCount, const QPointF &focal, qreal scale, qint64 timeMs)
{
    m_pointerCount = pointerCount;
    m_lastFocal = focal;
    m_gestureScale = scale;
    m_tracker.update(pointerCount, focal, scale, timeMs);
    emit scaleUpdated(pointerCount, scale);
}

void ZoomPanView::endGesture(qint64 timeMs)
{
    const ScaleGestureTracker::EndDetails details = m_tracker.end(timeMs);
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::None;
    // Trackpads glide on their own (momentum scroll events); pinches do not glide.
    if ((gesture == Gesture::Mouse || gesture == Gesture::Touch) && details.pointerCount == 1)
        startFling(details.focalVelocity);
    // Last, since a receiver may rebuild the screen around this view.
    emit scaleEnded(details.focalVelocity, details.scaleVelocity);
}

bool ZoomPanView::touchEvent(QTouchEvent *event)
{
    // Trackpads report through wheel and native gesture events; their touch points are not
    // positions on the screen.
    if (event->device() && event->device()->type() == QInputDevice::DeviceType::TouchPad)
        return false;
    event->accept();

    QPointF focal;
    int count = 0;
    for (const QEventPoint &point : event->points()) {
        if (point.state() == QEventPoint::State::Released)
            continue;
        focal += point.position();
        ++count;
    }
    if (count > 0)
        focal /= count;
    qreal span = 0.0;
    if (count > 1) {
        for (const QEventPoint &point : event->points()) {
            if (point.state() != QEventPoint::State::Released)
                span += QLineF(point.position(), focal).length();
        }
        span /= count;
    }
    const auto timeMs = qint64(event->timestamp());

    switch (event->type()) {
    case QEvent::TouchBegin:
        if (m_gesture != Gesture::None)
            endGesture(timeMs);
        startGesture(Gesture::Touch, count, focal, timeMs);
        m_lastSpan = span;
        m_tapCandidate = count == 1;
        m_tapStart = focal;
        m_tapStartMs = timeMs;
        break;
    case QEvent::TouchUpdate: {
        if (m_gesture != Gesture::Touch || count == 0)
            break;
        if (count != m_pointerCount) {
            // A finger came or went: carry on from the new focal point and span.
            m_lastSpan = span;
            m_tapCandidate = false;
            updateGesture(count, focal, m_gestureScale, timeMs);
            break;
        }
        const qreal factor = m_lastSpan > 0 && span > 0 ? span / m_lastSpan : 1.0;
        ZoomTransform transform = m_transform;
        transform.panBy(focal - m_lastFocal);
        transform.zoomBy(factor, focal);
        applyTransform(transform);
        m_lastSpan = span;
        if (QLineF(focal, m_tapStart).length() > QGuiApplication::styleHints()->startDragDistance())
            m_tapCandidate = false;
        updateGesture(count, focal, m_gestureScale * factor, timeMs);
        break;
    }
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        if (m_gesture != Gesture::Touch)
            break;
        const bool tapped = m_tapCandidate && event->type() == QEvent::TouchEnd;
        m_tapCandidate = false;
        if (tapped)
            noteTouchTap(m_tapStart, timeMs);
        endGesture(timeMs);
        break;
    }
    default:
        break;
    }
    return true;
}

void ZoomPanView::noteTouchTap(const QPointF &position, qint64 timeMs)
{
    const QStyleHints *hints = QGuiApplication::styleHints();
    const bool second = m_lastTapMs >= 0 &&
                        m_tapStartMs - m_lastTapMs <= hints->mouseDoubleClickInterval() &&
                        QLineF(position, m_lastTapPos).length() <= hints->touchDoubleTapDistance();
    if (second) {
        m_lastTapMs = -1;
        emit doubleTapped();
        return;
    }
    m_lastTapMs = timeMs;
    m_lastTapPos = position;
}

bool ZoomPanView::nativeGestureEvent(QNativeGestureEvent *event)
{
    const auto timeMs = qint64(event->timestamp());
    const QPointF position = event->position();
    switch (event->gestureType()) {
    case Qt::BeginNativeGesture:
        if (m_gesture == Gesture::None)
            startGesture(Gesture::Native, 2, position, timeMs);
        break;
    case Qt::ZoomNativeGesture: {
        if (m_gesture == Gesture::None)
            startGesture(Gesture::Native, 2, position, timeMs);
        // value is the change of the pinch's magnification since the previous event.
        const qreal factor = 1.0 + event->value();
        ZoomTransform transform = m_transform;
        transform.zoomBy(factor, position);
        applyTransform(transform);
        if (m_gesture == Gesture::Native && factor > 0)
            updateGesture(2, position, m_gestureScale * factor, timeMs);
        break;
    }
    case Qt::EndNativeGesture:
        if (m_gesture == Gesture::Native)
            endGesture(timeMs);
        break;
    default:
        return false;
    }
    event->accept();
    return true;
}

void ZoomPanView::trackpadScroll(QWheelEvent *event)
{
    const QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    const auto timeMs = qint64(event->timestamp());
    const bool ownGesture = m_gesture == Gesture::None || m_gesture == Gesture::Trackpad;
    const Qt::ScrollPhase phase = event->phase();

    if (ownGesture && m_gesture == Gesture::None &&
        (phase == Qt::ScrollBegin || phase == Qt::ScrollUpdate)) {
        startGesture(Gesture::Trackpad, 2, event->position(), timeMs);
    }
    if (!delta.isNull()) {
        ZoomTransform transform = m_transform;
        transform.panBy(delta);
        applyTransform(transform);
    }
    if (!ownGesture || m_gesture != Gesture::Trackpad)
        return; // momentum scrolling after the fingers left, or another gesture is on
    // The fingers move the content, so the focal point travels with the scroll deltas.
    if (!delta.isNull() || phase == Qt::ScrollUpdate)
        updateGesture(2, m_lastFocal + delta, 1.0, timeMs);
    if (phase == Qt::ScrollEnd)
        endGesture(timeMs);
}

void ZoomPanView::startFling(const QPointF &velocity)
{
    const qreal speed = std::hypot(velocity.x(), velocity.y());
    if (speed < minFlingSpeed)
        return;
    const qreal cappedSpeed = std::min(speed, maxFlingSpeed);
    const qreal seconds = std::min(cappedSpeed / flingDeceleration, maxFlingSeconds);
    // An ease-out quadratic curve over `seconds` starts at the release speed when it covers
    // half of speed * seconds.
    m_flingDistance = velocity * (cappedSpeed / speed) * seconds / 2.0;
    m_flingProgress = 0.0;
    m_fling->stop();
    m_fling->setDuration(int(seconds * 1000.0));
    m_fling->start();
}

void ZoomPanView::stopFling()
{
    m_fling->stop();
}

void ZoomPanView::flingStep(qreal progress)
{
    if (m_fling->state() != QAbstractAnimation::Running)
        return;
    const QPointF step = m_flingDistance * (progress - m_flingProgress);
    m_flingProgress = progress;
    ZoomTransform transform = m_transform;
    const QPointF before = transform.offset();
    transform.panBy(step);
    const QPointF moved = transform.offset() - before;
    // An axis that ran into its bound stops there.
    if (std::abs(moved.x() - step.x()) > 1e-6)
        m_flingDistance.setX(0.0);
    if (std::abs(moved.y() - step.y()) > 1e-6)
        m_flingDistance.setY(0.0);
    applyTransform(transform);
    if (m_flingDistance.isNull())
        m_fling->stop();
}

} // namespace toolkit
