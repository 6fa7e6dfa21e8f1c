// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

using toolkit::ZoomPanView;
using toolkit::ZoomTransform;

namespace {

constexpr qreal tolerance = 1e-6;

// Compares each axis on its own, so the distance between the points may be slightly more than
// `within`.
bool near(const QPointF &a, const QPointF &b, qreal within = tolerance)
{
    return std::abs(a.x() - b.x()) <= within && std::abs(a.y() - b.y()) <= within;
}

QString describe(const QPointF &p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

// Paints its left half in colour (red unless changed) and leaves the right half unpainted.
class HalfPainted : public QWidget
{
public:
    using QWidget::QWidget;
    // Setting it repaints nothing; a test that changes it has to ask for the drawing itself.
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 0, width() / 2, height()), colour);
    }
};

// Lays its one part out in its left half whenever it is resized.
class HalfLayout : public QWidget
{
public:
    HalfLayout()
        : part(new QWidget(this))
    {
    }
    // A child of this widget, deleted along with it.
    QWidget *part;

protected:
    // Qt holds back the resize event of a hidden widget until it is shown, so `part` gets its
    // place only once that event is really delivered.
    void resizeEvent(QResizeEvent *) override { part->setGeometry(0, 0, width() / 2, height()); }
};

// Delivers a left-button event with a time stamp chosen by the test. Velocities are worked out
// from these stamps, so they do not depend on how fast the machine runs the case.
void sendMouse(QWidget *widget, QEvent::Type type, const QPointF &pos, qint64 timeMs)
{
    // As Qt has it, a move names no button that caused it but still lists the held one, and a
    // release no longer lists the button let go.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(timeMs));
    // sendEvent() delivers before it returns, so the event may live on the stack and the caller
    // can check the result at once.
    QApplication::sendEvent(widget, &event);
}

// The phase tells the view what kind of scrolling this is: the tests use NoScrollPhase for a mouse
// wheel, which zooms, and the other phases for a trackpad, which pans.
void sendWheel(QWidget *widget, const QPointF &pos, const QPoint &pixelDelta,
               const QPoint &angleDelta, Qt::ScrollPhase phase, qint64 timeMs)
{
    QWheelEvent event(pos, widget->mapToGlobal(pos), pixelDelta, angleDelta, Qt::NoButton,
                      Qt::NoModifier, phase, false);
    event.setTimestamp(quint64(timeMs));
    QApplication::sendEvent(widget, &event);
}

void sendNativeGesture(QWidget *widget, Qt::NativeGestureType type, const QPointF &pos, qreal value,
                       qint64 timeMs)
{
    // Reports two fingers. The position serves as both local and scene position, which is right
    // because the tests send it to a top-level view.
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, pos, pos,
                              widget->mapToGlobal(pos), value, QPointF());
    event.setTimestamp(quint64(timeMs));
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Each case works on a fresh view made by init() and destroyed by cleanup(). Only the touch device
// is shared between cases.
class TestZoomPanView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void dragPansWithinBounds();
    void fastDragFlingsAndStopsAtBound();
    void wheelZoomsAroundPointer_data();
    void wheelZoomsAroundPointer();
    void trackpadScrollPansAsTwoPointerGesture();
    void nativeZoomGestureIsAPinch();
    void touchPinchZoomsAroundFocalPoint();
    void oneFingerTouchOnlyPans();
    void doubleTaps();
    void contentIsLaidOutAtViewSizeAndDrawnThroughTransform();
    void contentLeavesBackgroundVisible();
    void contentRepaintsReachTheScreen();
    void contentGetsNoWindowOfItsOwn();
    void replacedContentIsDeleted();

private:
    // Puts the view at scale and offset.
    void setState(qreal scale, const QPointF &offset);

    std::unique_ptr<ZoomPanView> m_view;
    // Made by the first init() and kept until cleanupTestCase().
    QPointingDevice *m_touchScreen = nullptr;
};

void TestZoomPanView::init()
{
    if (!m_touchScreen)
        m_touchScreen = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    m_view = std::make_unique<ZoomPanView>();
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The numbers in the cases are worked out for this size. If the window system gave the window
    // another one, the run stops here instead of in a puzzling comparison later.
    QCOMPARE(m_view->transformState().viewSize(), QSizeF(400, 300));
}

void TestZoomPanView::cleanup()
{
    // Does nothing when the case has already destroyed the view itself, as
    // replacedContentIsDeleted() does.
    m_view.reset();
}

void TestZoomPanView::cleanupTestCase()
{
    // The test library hands the device over; deleting it also unregisters it.
    delete m_touchScreen;
    m_touchScreen = nullptr;
}

// Changes a copy of the current state, so the view size held in it stays. The offset must lie
// within the bounds for that scale, since the check expects it back unchanged.
void TestZoomPanView::setState(qreal scale, const QPointF &offset)
{
    ZoomTransform state = m_view->transformState();
    state.setScaleAndOffset(scale, offset);
    m_view->setTransformState(state);
    QVERIFY(near(m_view->transformState().offset(), offset));
}

void TestZoomPanView::dragPansWithinBounds()
{
    setState(2, QPointF());
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    QSignalSpy updated(m_view.get(), &ZoomPanView::scaleUpdated);
    QSignalSpy ended(m_view.get(), &ZoomPanView::scaleEnded);
    // Made after setState(), so the change made there is not counted.
    QSignalSpy changed(m_view.get(), &ZoomPanView::transformChanged);

    sendMouse(m_view.get(), QEvent::MouseButtonPress, {200, 150}, 1000);
    sendMouse(m_view.get(), QEvent::MouseMove, {180, 140}, 1016);
    sendMouse(m_view.get(), QEvent::MouseMove, {150, 120}, 1032);
    // Held still before the release: no glide.
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {150, 120}, 1200);

    // The pointer went from (200, 150) to (150, 120), and the offset follows by the same (-50,
    // -30), not multiplied by the scale.
    QCOMPARE(m_view->transformState().offset(), QPointF(-50, -30));
    QCOMPARE(m_view->transformState().scale(), 2.0);
    // One change for each move; press and release leave the transform alone.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 1);
    QCOMPARE(updated.count(), 2);
    for (const QList<QVariant> &args : std::as_const(updated)) {
        // The arguments are the pointer count and the scale since the gesture began, not the
        // view's own scale of 2.
        QCOMPARE(args.at(0).toInt(), 1);
        QCOMPARE(args.at(1).toReal(), 1.0);
    }
    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toPointF(), QPointF());

    // Far beyond the bottom-right corner: the content's corner stops at the view's corner.
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {150, 120}, 2000);
    // Unbounded, this move of (-1050, -1020) would lead to (-1100, -1050). At scale 2 the lowest
    // offset is 400 - 800 = -400 across and 300 - 600 = -300 down.
    sendMouse(m_view.get(), QEvent::MouseMove, {-900, -900}, 2016);
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {-900, -900}, 2200);
    QCOMPARE(m_view->transformState().offset(), QPointF(-400, -300));
}

void TestZoomPanView::fastDragFlingsAndStopsAtBound()
{
    // At scale 2.5 the offset ranges over [-600, 0] x [-450, 0].
    setState(2.5, QPointF(-100, -100));
    QSignalSpy ended(m_view.get(), &ZoomPanView::scaleEnded);

    // 30 px every 10 ms to the left: 3000 px/s.
    sendMouse(m_view.get(), QEvent::MouseButtonPress, {300, 150}, 0);
    for (int i = 1; i <= 5; ++i)
        sendMouse(m_view.get(), QEvent::MouseMove, {300.0 - 30 * i, 150}, 10 * i);
    // Only 2 ms after the last move, so the pointer does not count as held still and the glide
    // starts.
    sendMouse(m_view.get(), QEvent::MouseButtonRelease, {150, 150}, 52);

    QCOMPARE(ended.count(), 1);
    const QPointF velocity = ended.first().first().toPointF();
    QVERIFY2(near(velocity, QPointF(-3000, 0), 1.0), qPrintable(describe(velocity)));
    QCOMPARE(ended.first().at(1).toReal(), 0.0);
    // Five moves of 30 px take the offset from -100 to -250. This is read before the event loop
    // runs again, so the glide has not yet moved the content.
    QCOMPARE(m_view->transformState().offset(), QPointF(-250, -100));

    // The glide would carry it 750 px further; it ends at the right edge instead.
    QTRY_COMPARE(m_view->transformState().offset(), QPointF(-600, -100));
}

void TestZoomPanView::wheelZoomsAroundPointer_data()
{
    // Each row streams its values in the order of these columns. The angle delta comes first here,
    // while sendWheel() takes the pixel delta first.
    QTest::addColumn<QPoint>("angleDelta");
    QTest::addColumn<QPoint>("pixelDelta");
    QTest::addColumn<int>("events");
    QTest::addColumn<qreal>("maxScale");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("offset");

    // The pointer stands at (100, 100); unless clamped, that point of the content stays there.
    const auto fixedAt = [](qreal s) {
        // A content point p is drawn at offset + s * p. Starting unzoomed at offset 0, it stays in
        // place when offset = p * (1 - s): at scale 1.2 that is (-20, -20).
        return QPointF(100, 100) * (1 - s);
    };
    // A notch zooms by a step, not by a leap: well below x1.3, so the limit takes several.
    QTest::newRow("one notch away zooms in by 1.2")
        << QPoint(0, 120) << QPoint() << 1 << 2.5 << 1.2 << fixedAt(1.2);
    QTest::newRow("three notches")
        << QPoint(0, 120) << QPoint() << 3 << 2.5 << 1.2 * 1.2 * 1.2 << fixedAt(1.728);
    // Four notches already give 1.2^4 = 2.07, so the fourth is cut to 2.0 and the fifth must
    // change nothing. The offset has to fit the clamped scale, (-100, -100), not the one asked
    // for.
    QTest::newRow("five notches stop at the upper limit set")
        << QPoint(0, 120) << QPoint() << 5 << 2.0 << 2.0 << fixedAt(2.0);
    // 120 pixels weigh as much as one notch, so 60 give the square root of 1.2, about 1.095. The
    // angle delta sent along would give 1.2 and must be ignored.
    QTest::newRow("pixel delta counts in pixels")
        << QPoint(0, 120) << QPoint(0, 60) << 1 << 2.5 << std::sqrt(1.2) << fixedAt(std::sqrt(1.2));
    // A trackpad's many small steps add up to what one notch of the same distance does.
    QTest::newRow("twelve small pixel steps make one notch")
        << QPoint(0, 10) << QPoint(0, 10) << 12 << 2.5 << 1.2 << fixedAt(1.2);
    // At 1 / 1.2 the content measures 333.3 x 250, which leaves (33.3, 25) on each side. Centring
    // takes precedence over holding the point under the pointer.
    QTest::newRow("one notch toward zooms out by 1.2")
        << QPoint(0, -120) << QPoint() << 1 << 2.5 << 1 / 1.2
        << QPointF(400, 300) * (1 - 1 / 1.2) / 2; // smaller than the view: centred
    // Two notches would give 1 / 1.44 = 0.69, below the limit of 0.8. The content is then 320 x
    // 240, with (40, 30) left on each side.
    QTest::newRow("two notches toward stop at the lower limit, centred")
        << QPoint(0, -240) << QPoint() << 1 << 2.5 << 0.8 << QPointF(40, 30);
    QTest::newRow("horizontal wheel leaves the zoom alone")
        << QPoint(120, 0) << QPoint() << 1 << 2.5 << 1.0 << QPointF();
}

void TestZoomPanView::wheelZoomsAroundPointer()
{
    QFETCH(QPoint, angleDelta);
    QFETCH(QPoint, pixelDelta);
    QFETCH(int, events);
    QFETCH(qreal, maxScale);
    QFETCH(qreal, scale);
    QFETCH(QPointF, offset);

    m_view->setMaxScale(maxScale);
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    for (int i = 0; i < events; ++i)
        sendWheel(m_view.get(), {100, 100}, pixelDelta, angleDelta, Qt::NoScrollPhase, i * 10);

    QVERIFY2(std::abs(m_view->transformState().scale() - scale) < tolerance,
             qPrintable(QString::number(m_view->transformState().scale())));
    QVERIFY2(near(m_view->transformState().offset(), offset),
             qPrintable(describe(m_view->transformState().offset())));
    // A mouse wheel zooms without a gesture, so the gesture signals stay silent.
    QCOMPARE(started.count(), 0);
}

void TestZoomPanView::trackpadScrollPansAsTwoPointerGesture()
{
    setState(2, QPointF(-200, -150));
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    QSignalSpy updated(m_view.get(), &ZoomPanView::scaleUpdated);
    QSignalSpy ended(m_view.get(), &ZoomPanView::scaleEnded);

    // Fingers moving down at 2000 px/s.
    sendWheel(m_view.get(), {100, 100}, {}, {}, Qt::ScrollBegin, 0);
    for (int i = 1; i <= 5; ++i)
        sendWheel(m_view.get(), {100, 100}, {0, 20}, {0, 60}, Qt::ScrollUpdate, 10 * i);
    sendWheel(m_view.get(), {100, 100}, {}, {}, Qt::ScrollEnd, 55);

    QCOMPARE(m_view->transformState().scale(), 2.0);
    // Five updates of 20 px take the vertical offset from -150 to -50.
    QCOMPARE(m_view->transformState().offset(), QPointF(-200, -50));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 2);
    QCOMPARE(updated.count(), 5);
    QCOMPARE(updated.last().at(0).toInt(), 2);
    QCOMPARE(updated.last().at(1).toReal(), 1.0);
    QCOMPARE(ended.count(), 1);
    const QPointF velocity = ended.first().first().toPointF();
    // 20 px every 10 ms; the end 5 ms after the last update does not count as a pause.
    QVERIFY2(near(velocity, QPointF(0, 2000), 1.0), qPrintable(describe(velocity)));
    QCOMPARE(ended.first().at(1).toReal(), 0.0);

    // Momentum scrolling after the fingers left only pans.
    sendWheel(m_view.get(), {100, 100}, {0, 20}, {0, 60}, Qt::ScrollMomentum, 70);
    // One more step of 20 px from -50. The counts below stay at one because momentum neither opens
    // nor ends a gesture.
    QCOMPARE(m_view->transformState().offset(), QPointF(-200, -30));
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);
}

void TestZoomPanView::nativeZoomGestureIsAPinch()
{
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    QSignalSpy updated(m_view.get(), &ZoomPanView::scaleUpdated);
    QSignalSpy ended(m_view.get(), &ZoomPanView::scaleEnded);

    sendNativeGesture(m_view.get(), Qt::BeginNativeGesture, {100, 100}, 0, 0);
    // Each value is a relative change on top of the scale so far: 1.25 * 1.2 = 1.5. Adding them up
    // would give 1.45.
    sendNativeGesture(m_view.get(), Qt::ZoomNativeGesture, {100, 100}, 0.25, 10);
    sendNativeGesture(m_view.get(), Qt::ZoomNativeGesture, {100, 100}, 0.2, 20);
    sendNativeGesture(m_view.get(), Qt::EndNativeGesture, {100, 100}, 0, 25);

    QVERIFY(std::abs(m_view->transformState().scale() - 1.5) < tolerance);
    // The point (100, 100) is held in place: 100 * (1 - 1.5) = -50 on both axes.
    QVERIFY(near(m_view->transformState().offset(), QPointF(-50, -50)));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 2);
    QCOMPARE(updated.count(), 2);
    QVERIFY(std::abs(updated.last().at(1).toReal() - 1.5) < tolerance);
    QCOMPARE(ended.count(), 1);
    // Only the direction of the scale velocity is checked: growing means positive.
    QVERIFY(ended.first().at(1).toReal() > 0);
}

void TestZoomPanView::touchPinchZoomsAroundFocalPoint()
{
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    QSignalSpy updated(m_view.get(), &ZoomPanView::scaleUpdated);
    QSignalSpy ended(m_view.get(), &ZoomPanView::scaleEnded);

    // The temporary sequence sends its event when the statement ends, so both fingers arrive in
    // one touch event. Written as two statements, the press would begin as a one-finger gesture.
    QTest::touchEvent(m_view.get(), m_touchScreen).press(0, {150, 150}).press(1, {250, 150});
    QTest::touchEvent(m_view.get(), m_touchScreen).move(0, {100, 150}).move(1, {300, 150});
    // The fingers' midpoint, (200, 150), holds its place in the content.
    QVERIFY(std::abs(m_view->transformState().scale() - 2.0) < tolerance);
    // The fingers' distance grows from 100 to 200, so the scale is 2 and the offset (200, 150) *
    // (1 - 2).
    QVERIFY2(near(m_view->transformState().offset(), QPointF(-200, -150)),
             qPrintable(describe(m_view->transformState().offset())));

    // Both fingers move down together: the content follows.
    QTest::touchEvent(m_view.get(), m_touchScreen).move(0, {100, 120}).move(1, {300, 120});
    // Both points shift by -30 vertically at an unchanged distance, so the offset goes from -150
    // to -180 and the scale stays.
    QVERIFY(near(m_view->transformState().offset(), QPointF(-200, -180)));
    QTest::touchEvent(m_view.get(), m_touchScreen).release(0, {100, 120}).release(1, {300, 120});

    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 2);
    // One update for each touch event, not for each finger.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(updated.first().at(0).toInt(), 2);
    // The scale is counted from the start of the gesture: the last event did not change the
    // distance, yet it still reports 2, not 1.
    QVERIFY(std::abs(updated.last().at(1).toReal() - 2.0) < tolerance);
    QCOMPARE(ended.count(), 1);
}

void TestZoomPanView::oneFingerTouchOnlyPans()
{
    setState(2, QPointF(-100, -100));
    QSignalSpy started(m_view.get(), &ZoomPanView::scaleStarted);
    QSignalSpy updated(m_view.get(), &ZoomPanView::scaleUpdated);

    QTest::touchEvent(m_view.get(), m_touchScreen).press(0, {200, 150});
    QTest::touchEvent(m_view.get(), m_touchScreen).move(0, {150, 250});
    QCOMPARE(m_view->transformState().scale(), 2.0);
    // The finger moved by (-50, 100). Vertically this ends exactly on the upper bound, 0, so
    // nothing is cut off.
    QCOMPARE(m_view->transformState().offset(), QPointF(-150, 0));
    QTest::touchEvent(m_view.get(), m_touchScreen).release(0, {150, 250});

    QCOMPARE(started.count(), 1);
    QCOMPARE(started.first().first().toInt(), 1);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated.first().at(0).toInt(), 1);
    QCOMPARE(updated.first().at(1).toReal(), 1.0);
}

void TestZoomPanView::doubleTaps()
{
    QSignalSpy doubleTapped(m_view.get(), &ZoomPanView::doubleTapped);

    QTest::mouseDClick(m_view.get(), Qt::LeftButton, {}, {100, 100});
    QCOMPARE(doubleTapped.count(), 1);

    // Press and release are separate events at the same place, since a tap is complete only with
    // the release.
    const auto tap = [this](const QPoint &at) {
        QTest::touchEvent(m_view.get(), m_touchScreen).press(0, at);
        QTest::touchEvent(m_view.get(), m_touchScreen).release(0, at);
    };
    tap({100, 100});
    // The mouse double click just before must not pair with this first touch tap.
    QCOMPARE(doubleTapped.count(), 1);
    tap({102, 101});
    // Taps (2, 1) px apart still belong together, as a finger does not land twice on the same
    // pixel.
    QCOMPARE(doubleTapped.count(), 2);

    // Two taps far apart are two single taps.
    tap({50, 50});
    tap({350, 250});
    QCOMPARE(doubleTapped.count(), 2);
    // The view only reports double taps; the zoom is left to whoever receives the signal.
    QCOMPARE(m_view->transformState().scale(), 1.0);
}

void TestZoomPanView::contentIsLaidOutAtViewSizeAndDrawnThroughTransform()
{
    auto *content = new HalfPainted;
    // The view takes ownership, so the test never deletes the content.
    m_view->setContent(content);
    QCOMPARE(m_view->content(), content);
    QCOMPARE(content->size(), QSize(400, 300));

    // Unzoomed, (300, 150) lies in the content's unpainted right half.
    QCOMPARE(m_view->grab().toImage().pixelColor(300, 150) == QColor(Qt::red), false);

    // Zoomed 2x from the top-left corner, it shows content point (150, 75): the red half.
    setState(2, QPointF());
    // Zooming changes how the content is drawn, not its layout size.
    QCOMPARE(content->size(), QSize(400, 300));
    const QImage zoomed = m_view->grab().toImage();
    QCOMPARE(zoomed.pixelColor(300, 150), QColor(Qt::red));
    // The far corner shows content point (199.5, 149.5), still just left of the middle at 200, so
    // the whole view is red.
    QCOMPARE(zoomed.pixelColor(399, 299), QColor(Qt::red));

    // A resized view lays the content out anew at its own size.
    m_view->resize(600, 200);
    QCOMPARE(content->size(), QSize(600, 200));

    // The content's own layout follows at once, not only when it is next drawn.
    auto *laidOut = new HalfLayout;
    // Replaces and deletes the first content; `content` must not be used from here on.
    m_view->setContent(laidOut);
    // The view is 600 x 200 by now, so the left half is 300 wide. No event loop runs before this
    // check, so the resize event must have been delivered within setContent().
    QCOMPARE(laidOut->part->geometry(), QRect(0, 0, 300, 200));
    m_view->resize(400, 300);
    QCOMPARE(laidOut->part->geometry(), QRect(0, 0, 200, 300));
}

// Uses a view of its own inside a blue parent. The blue shows through where the content paints
// nothing only if the view does not fill its own background either.
void TestZoomPanView::contentLeavesBackgroundVisible()
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    parent.setPalette(palette);
    parent.resize(400, 300);
    auto *view = new ZoomPanView(&parent);
    view->resize(400, 300);
    view->setContent(new HalfPainted);

    const QImage image = parent.grab().toImage();
    QCOMPARE(image.pixelColor(100, 150), QColor(Qt::red));
    QCOMPARE(image.pixelColor(300, 150), QColor(Qt::blue));
}

void TestZoomPanView::contentRepaintsReachTheScreen()
{
    auto *content = new HalfPainted;
    m_view->setContent(content);
    setState(2, QPointF());
    // Reads the pixels really on the screen. grab() would draw the view afresh and so hide a
    // repaint that was never asked for.
    const auto onScreen = [this] {
        return m_view->screen()->grabWindow(m_view->winId()).toImage().pixelColor(300, 150);
    };
    // Repaints come through the event loop, so each colour is waited for. At scale 2 this pixel
    // shows content point (150, 75), in the painted half.
    QTRY_COMPARE(onScreen(), QColor(Qt::red));

    content->colour = Qt::green;
    // The new colour alone causes no paint; this call must carry the request from the content to
    // the view that draws it.
    toolkit::updateDrawing(content);
    QTRY_COMPARE(onScreen(), QColor(Qt::green));

    // A part of the content that comes into sight is drawn without being asked for.
    auto *part = new HalfPainted(content);
    part->colour = Qt::blue;
    // Covers the whole content, so its own left half lies over the pixel being watched.
    part->setGeometry(content->rect());
    part->hide();
    QTRY_COMPARE(onScreen(), QColor(Qt::green));
    // No updateDrawing() here or at the hide() below: the view has to notice both by itself.
    part->show();
    QTRY_COMPARE(onScreen(), QColor(Qt::blue));
    part->hide();
    QTRY_COMPARE(onScreen(), QColor(Qt::green));
}

void TestZoomPanView::contentGetsNoWindowOfItsOwn()
{
    auto *content = new HalfPainted;
    // A child of the content, owned by it, because a nested widget must not bring up a window
    // either.
    new HalfPainted(content);
    m_view->setContent(content);
    setState(2, QPointF(-10, -10));
    // Drawing and a turn of the event loop give an unwanted window the chance to appear before
    // they are counted.
    m_view->grab();
    QCoreApplication::processEvents();
    // Relies on the views of earlier cases being destroyed in cleanup(), as the list covers the
    // whole application.
    QCOMPARE(QGuiApplication::allWindows().size(), 1);
    QCOMPARE(QGuiApplication::allWindows().constFirst(), m_view->windowHandle());
    // Qt sets this attribute once a widget has been created in the window system, so the content
    // must be drawn without that step.
    QVERIFY(!content->testAttribute(Qt::WA_WState_Created));
}

void TestZoomPanView::replacedContentIsDeleted()
{
    // A QPointer becomes null when its object is destroyed, so it can be checked safely after the
    // deletion.
    QPointer<QWidget> first = new HalfPainted;
    m_view->setContent(first);
    QPointer<QWidget> second = new HalfPainted;
    m_view->setContent(second);
    // Checked without running the event loop, so the old content must be gone when setContent()
    // returns, not deleted later.
    QVERIFY(first.isNull());
    QCOMPARE(m_view->content(), second.data());

    // Null is allowed: it deletes the present content and leaves the view empty.
    m_view->setContent(nullptr);
    QVERIFY(second.isNull());
    QCOMPARE(m_view->content(), nullptr);

    // Deleted by its view.
    QPointer<QWidget> third = new HalfPainted;
    m_view->setContent(third);
    m_view.reset();
    QVERIFY(third.isNull());
}

// Widgets need a QApplication, which this macro creates before the cases run.
QTEST_MAIN(TestZoomPanView)
#include "tst_zoompanview.moc"
