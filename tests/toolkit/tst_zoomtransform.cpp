// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/zoomtransform.h"

#include <QTest>

using toolkit::ZoomTransform;

namespace {

// Checks the pan and zoom arithmetic of ZoomTransform on a 400 x 300 view, without showing a
// window. The mapping under test is view = content * scale + offset, so a zoom has to change the
// offset along with the scale, and the offset is then held to the range that suits the new scale.
// The _data functions supply start states and inputs; the test of the same name builds the start
// state with transformAt(), applies one operation and compares the outcome by near().
constexpr qreal tolerance = 1e-9;
const QSizeF viewSize(400, 300);

// The tolerance is absolute, so a tiny rounding residue still matches an expected 0, where the
// relative comparison QCOMPARE makes for floating-point numbers would reject it. NaN on either
// side gives false.
bool near(qreal a, qreal b)
{
    return std::abs(a - b) <= tolerance;
}

bool near(const QPointF &a, const QPointF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y());
}

// Raises the upper limit before setting the state and puts the default back afterwards. Lowering
// the limit clamps the current scale too, so a start scale above the default would come back
// reduced; the rows below stay at or under 2.5.
ZoomTransform transformAt(qreal scale, const QPointF &offset)
{
    ZoomTransform transform(viewSize);
    transform.setMaxScale(5);
    transform.setScaleAndOffset(scale, offset);
    transform.setMaxScale(ZoomTransform::defaultMaxScale);
    return transform;
}

} // namespace

class TestZoomTransform : public QObject
{
    Q_OBJECT

private slots:
    void newStateIsIdentity();
    void zoomBy_data();
    void zoomBy();
    void zoomKeepsFocalPointFixed_data();
    void zoomKeepsFocalPointFixed();
    void panBy_data();
    void panBy();
    void limitsClampCurrentScale();
    void viewResizeKeepsVisiblePart();
    void mapsBetweenViewAndContent();
};

void TestZoomTransform::newStateIsIdentity()
{
    ZoomTransform transform(viewSize);
    QCOMPARE(transform.scale(), 1.0);
    QCOMPARE(transform.offset(), QPointF());
    QCOMPARE(transform.minScale(), 0.8);
    QCOMPARE(transform.maxScale(), 2.5);
    QVERIFY(transform.toTransform().isIdentity());

    // Leaves scale 2 and offset (-100, -100), as 100 - 100 * 2 = -100, so that reset() has
    // something to undo. The view size must survive the reset.
    transform.zoomBy(2, QPointF(100, 100));
    transform.reset();
    QCOMPARE(transform.scale(), 1.0);
    QCOMPARE(transform.offset(), QPointF());
    QCOMPARE(transform.viewSize(), viewSize);
}

void TestZoomTransform::zoomBy_data()
{
    // The values of a row follow the order of these columns. The last two, scale and offset, are
    // the expected result.
    QTest::addColumn<qreal>("startScale");
    QTest::addColumn<QPointF>("startOffset");
    QTest::addColumn<qreal>("maxScale");
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QPointF>("focal");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QPointF>("offset");

    // View 400 x 300.
    QTest::newRow("in around top-left corner")
        << 1.0 << QPointF() << 2.5 << 2.0 << QPointF(0, 0) << 2.0 << QPointF(0, 0);
    // The new offset is focal - (focal - old offset) * new scale / old scale: 200 - 200 * 2 = -200
    // and 150 - 150 * 2 = -150.
    QTest::newRow("in around centre")
        << 1.0 << QPointF() << 2.5 << 2.0 << QPointF(200, 150) << 2.0 << QPointF(-200, -150);
    QTest::newRow("in around bottom-right corner")
        << 1.0 << QPointF() << 2.5 << 2.0 << QPointF(400, 300) << 2.0 << QPointF(-400, -300);
    // The offset must follow the clamped scale, not the requested factor: 200 - 200 * 2.5 = -300,
    // whereas a factor of 10 would give -1800.
    QTest::newRow("clamped at upper limit")
        << 1.0 << QPointF() << 2.5 << 10.0 << QPointF(200, 150) << 2.5 << QPointF(-300, -225);
    QTest::newRow("clamped at raised upper limit")
        << 1.0 << QPointF() << 5.0 << 10.0 << QPointF(0, 0) << 5.0 << QPointF(0, 0);
    // At 0.8 the content is 320 x 240, smaller than the view, so the focal point no longer counts
    // and the spare room is halved: (400 - 320) / 2 = 40 and (300 - 240) / 2 = 30.
    QTest::newRow("clamped at lower limit and centred")
        << 1.0 << QPointF() << 2.5 << 0.1 << QPointF(0, 0) << 0.8 << QPointF(40, 30);
    QTest::newRow("out below 1 around a corner stays centred")
        << 1.0 << QPointF() << 2.5 << 0.9 << QPointF(400, 0) << 0.9 << QPointF(20, 15);
    // Zooming about the corner alone would give (-50, -25), but at scale 1 the content just fills
    // the view and 0 is the one offset left.
    QTest::newRow("out back to 1 re-centres")
        << 2.0 << QPointF(-100, -50) << 2.5 << 0.5 << QPointF(0, 0) << 1.0 << QPointF(0, 0);
    // The focal formula gives (-300, -225). At 1.5 the content is 600 x 450, so the offset may go
    // no lower than (-200, -150).
    QTest::newRow("out near the far edge is pulled back to it")
        << 2.0 << QPointF(-400, -300) << 2.5 << 0.75 << QPointF(0, 0) << 1.5 << QPointF(-200, -150);
    // A factor of 0 must leave the state as it was, rather than being clamped to the lower limit
    // of 0.8.
    QTest::newRow("non-positive factor ignored")
        << 2.0 << QPointF(-100, -50) << 2.5 << 0.0 << QPointF(0, 0) << 2.0 << QPointF(-100, -50);
}

void TestZoomTransform::zoomBy()
{
    QFETCH(qreal, startScale);
    QFETCH(QPointF, startOffset);
    QFETCH(qreal, maxScale);
    QFETCH(qreal, factor);
    QFETCH(QPointF, focal);
    QFETCH(qreal, scale);
    QFETCH(QPointF, offset);

    ZoomTransform transform = transformAt(startScale, startOffset);
    // Has to come after transformAt(), which ends by restoring the default limit.
    transform.setMaxScale(maxScale);
    transform.zoomBy(factor, focal);

    QVERIFY2(near(transform.scale(), scale), qPrintable(QString::number(transform.scale())));
    QVERIFY2(near(transform.offset(), offset),
             qPrintable(
                 QStringLiteral("%1, %2").arg(transform.offset().x()).arg(transform.offset().y())));
}

void TestZoomTransform::zoomKeepsFocalPointFixed_data()
{
    QTest::addColumn<qreal>("startScale");
    QTest::addColumn<QPointF>("startOffset");
    QTest::addColumn<qreal>("factor");
    QTest::addColumn<QPointF>("focal");

    // These rows must stay clear of the scale limits and the offset bounds, because clamping would
    // move the focal point. Here the result is scale 1.8 and offset (-84.6, -63.4), well inside
    // [-320, 0] x [-240, 0].
    QTest::newRow("zoom in off-centre") << 1.5 << QPointF(-50, -40) << 1.2 << QPointF(123, 77);
    QTest::newRow("zoom out off-centre") << 2.0 << QPointF(-150, -100) << 0.8 << QPointF(310, 40);
    QTest::newRow("repeated wheel factor") << 1.0 << QPointF() << std::exp(0.6) << QPointF(37, 211);
}

void TestZoomTransform::zoomKeepsFocalPointFixed()
{
    QFETCH(qreal, startScale);
    QFETCH(QPointF, startOffset);
    QFETCH(qreal, factor);
    QFETCH(QPointF, focal);

    ZoomTransform transform = transformAt(startScale, startOffset);
    // Remembers which content point lies under the focal point. In the zoom-out row that is ((310
    // + 150) / 2, (40 + 100) / 2) = (230, 70); at scale 1.6 with offset (-58, -72) it maps back to
    // (310, 40).
    const QPointF contentBefore = transform.mapToContent(focal);
    transform.zoomBy(factor, focal);

    QVERIFY(near(transform.scale(), startScale * factor));
    QVERIFY(near(transform.mapToView(contentBefore), focal));
}

void TestZoomTransform::panBy_data()
{
    QTest::addColumn<qreal>("startScale");
    QTest::addColumn<QPointF>("startOffset");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<QPointF>("offset");

    // At scale 2 the content is 800 x 600, so the offset stays within [-400, 0] x [-300, 0].
    QTest::newRow("inside bounds")
        << 2.0 << QPointF(-100, -100) << QPointF(30, -20) << QPointF(-70, -120);
    // The sum would be 400, which would open a gap to the left of the content, so x stops at 0
    // while y keeps its value.
    QTest::newRow("clamped at left edge")
        << 2.0 << QPointF(-100, -100) << QPointF(500, 0) << QPointF(0, -100);
    QTest::newRow("clamped at right edge")
        << 2.0 << QPointF(-100, -100) << QPointF(-1000, 0) << QPointF(-400, -100);
    QTest::newRow("clamped at top edge")
        << 2.0 << QPointF(-100, -100) << QPointF(0, 500) << QPointF(-100, 0);
    QTest::newRow("clamped at bottom edge")
        << 2.0 << QPointF(-100, -100) << QPointF(0, -1000) << QPointF(-100, -300);
    QTest::newRow("no movement at scale 1") << 1.0 << QPointF() << QPointF(50, -50) << QPointF();
    QTest::newRow("stays centred below scale 1")
        << 0.8 << QPointF(40, 30) << QPointF(50, -50) << QPointF(40, 30);
}

void TestZoomTransform::panBy()
{
    QFETCH(qreal, startScale);
    QFETCH(QPointF, startOffset);
    QFETCH(QPointF, delta);
    QFETCH(QPointF, offset);

    ZoomTransform transform = transformAt(startScale, startOffset);
    // Makes sure the row's start offset was legal and not already clamped during setup; otherwise
    // the pan would be measured from another point.
    QVERIFY(near(transform.offset(), startOffset));
    transform.panBy(delta);

    QVERIFY(near(transform.scale(), startScale));
    QVERIFY(near(transform.offset(), offset));
}

void TestZoomTransform::limitsClampCurrentScale()
{
    ZoomTransform transform = transformAt(2.5, QPointF(-300, -225));
    transform.setMaxScale(2);
    // Shrinks around the view's centre.
    QVERIFY(near(transform.scale(), 2.0));
    QVERIFY(near(transform.offset(), QPointF(-200, -150)));

    // A lower limit above the upper one raises the upper one with it.
    transform.setMinScale(3);
    // The limits never cross: the one being set wins and pushes the other along, and the current
    // scale follows from 2 to 3.
    QCOMPARE(transform.maxScale(), 3.0);
    QVERIFY(near(transform.scale(), 3.0));

    transform.setMaxScale(0.5);
    QCOMPARE(transform.minScale(), 0.5);
    QVERIFY(near(transform.scale(), 0.5));
    // At 0.5 the content is 200 x 150 and is centred: (400 - 200) / 2 = 100 and (300 - 150) / 2 =
    // 75.
    QVERIFY(near(transform.offset(), QPointF(100, 75)));
}

void TestZoomTransform::viewResizeKeepsVisiblePart()
{
    ZoomTransform transform = transformAt(2.0, QPointF(-200, -150));
    const QPointF centreContent = transform.mapToContent(QPointF(200, 150));
    transform.setViewSize(QSizeF(800, 600));

    QVERIFY(near(transform.scale(), 2.0));
    QVERIFY(near(transform.offset(), QPointF(-400, -300)));
    // The content is laid out anew at the new size: the same relative point is still centred.
    QVERIFY(near(transform.mapToContent(QPointF(400, 300)), centreContent * 2));

    // Offsets follow each axis's own stretch.
    transform.setViewSize(QSizeF(100, 100));
    // The width shrinks to 1/8 and the height to 1/6, so -400 and -300 both become -50. A single
    // common factor would miss one of them.
    QVERIFY(near(transform.offset(), QPointF(-50, -50)));
}

void TestZoomTransform::mapsBetweenViewAndContent()
{
    const ZoomTransform transform = transformAt(2.0, QPointF(-200, -150));
    // The inverse mapping, (view - offset) / scale: 200 / 2 = 100 and 150 / 2 = 75.
    QVERIFY(near(transform.mapToContent(QPointF(0, 0)), QPointF(100, 75)));
    QVERIFY(near(transform.mapToView(QPointF(400, 300)), QPointF(600, 450)));
    QVERIFY(near(transform.toTransform().map(QPointF(10, 20)), transform.mapToView({10, 20})));
    QCOMPARE(transform.contentRect(), QRectF(-200, -150, 800, 600));
}

// No application object is created, which is enough for plain geometry values.
QTEST_APPLESS_MAIN(TestZoomTransform)
#include "tst_zoomtransform.moc"
