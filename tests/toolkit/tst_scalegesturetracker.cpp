// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/scalegesturetracker.h"

#include <QTest>

using toolkit::ScaleGestureTracker;

namespace {

// One pointer event as the tracker is fed it, with the scale counted from the start of the
// gesture. The first sample of a list goes to begin(), which takes no scale, so its scale is not
// used.
struct Sample
{
    int pointers;
    QPointF focal;
    qreal scale;
    qint64 timeMs;
};
using Samples = QList<Sample>;

// Samples every stepMs from t0 to t1 inclusive, moving and scaling at constant rates.
Samples steady(int pointers, const QPointF &from, const QPointF &pxPerSecond, qint64 t0, qint64 t1,
               qreal scaleFrom = 1.0, qreal scalePerSecond = 0.0, qint64 stepMs = 8)
{
    Samples samples;
    // Each run in the table spans a multiple of stepMs, so t1 itself gets a sample: 0 to 200 in
    // steps of 8 gives 26 of them. Other spans would end before t1 and shift the release gap a row
    // is about.
    for (qint64 t = t0; t <= t1; t += stepMs) {
        const qreal seconds = (t - t0) / 1000.0;
        samples.append(
            {pointers, from + pxPerSecond * seconds, scaleFrom + scalePerSecond * seconds, t});
    }
    return samples;
}

// Zero is expected exactly (the tracker promises an exact 0 for unchanged quantities), anything
// else within the tolerance.
bool matches(qreal actual, qreal expected, qreal tolerance)
{
    return expected == 0.0 ? actual == 0.0 : std::abs(actual - expected) <= tolerance;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Samples)

class TestScaleGestureTracker : public QObject
{
    Q_OBJECT

private slots:
    void endVelocities_data();
    void endVelocities();
    void lifecycle();
};

void TestScaleGestureTracker::endVelocities_data()
{
    QTest::addColumn<Samples>("samples");
    QTest::addColumn<qint64>("releaseMs");
    QTest::addColumn<QPointF>("velocity");
    QTest::addColumn<qreal>("scaleVelocity");

    const QPointF start(200, 100);

    // The release comes 4 ms after the last sample, and that short gap must not lower the
    // velocity.
    QTest::newRow("two-finger swipe down at 2000 px/s")
        << steady(2, start, {0, 2000}, 0, 200) << qint64(204) << QPointF(0, 2000) << 0.0;
    QTest::newRow("two-finger swipe up at 1500 px/s")
        << steady(2, start, {0, -1500}, 0, 200) << qint64(204) << QPointF(0, -1500) << 0.0;
    QTest::newRow("one-finger diagonal drag")
        << steady(1, start, {600, -800}, 0, 200) << qint64(200) << QPointF(600, -800) << 0.0;
    // The last sample is at 200 ms, so 60 ms of silence before the release are enough to count as
    // standing still.
    QTest::newRow("held still before release, no samples")
        << steady(2, start, {0, 2000}, 0, 200) << qint64(260) << QPointF() << 0.0;

    // Moves until 96 ms, then repeats the same focal point until 304 ms. All samples of the last
    // 100 ms are equal, so the result has to be an exact zero.
    Samples heldWithSamples = steady(2, start, {0, 2000}, 0, 96);
    heldWithSamples += steady(2, heldWithSamples.last().focal, {}, 104, 304);
    QTest::newRow("held still before release, repeated samples")
        << heldWithSamples << qint64(310) << QPointF() << 0.0;

    // Averaged over the whole gesture this would be 616 px in 600 ms, about 1027 px/s. The fast
    // part begins at 408 ms, well before the last 100 ms, so 3000 px/s shows that the slow part
    // was dropped.
    Samples slowThenFast = steady(1, start, {0, 100}, 0, 400);
    slowThenFast += steady(1, slowThenFast.last().focal, {0, 3000}, 408, 600);
    QTest::newRow("only the last 100 ms count")
        << slowThenFast << qint64(604) << QPointF(0, 3000) << 0.0;

    // The samples at 112 and 120 ms are still within 100 ms of the release at 212 ms, so their age
    // does not exclude them. The 50 ms gap up to 170 ms has to.
    Samples pause = steady(1, start, {0, 3000}, 0, 120);
    pause += steady(1, pause.last().focal, {0, 500}, 170, 210);
    QTest::newRow("a pause between samples cuts off older ones")
        << pause << qint64(212) << QPointF(0, 500) << 0.0;

    // The second finger moves the focal point by half the fingers' distance at once.
    Samples fingerAdded = steady(1, start, {0, 3000}, 0, 96);
    // Read as movement, the jump of (150, 80) within 8 ms would be 18750 px/s across and 10000
    // px/s down.
    fingerAdded += steady(2, fingerAdded.last().focal + QPointF(150, 80), {0, 500}, 104, 160);
    QTest::newRow("an added finger restarts the window")
        << fingerAdded << qint64(164) << QPointF(0, 500) << 0.0;

    // On a touchscreen the fingers of a swipe lift one after the other: the finger left over
    // jumps the focal point and then lifts too, a few events later.
    Samples liftOneByOne = steady(2, start, {0, 2000}, 0, 200, 1.0, 0.5);
    // The scale stays at 1.1, where the two-finger part ended (1.0 + 0.5 * 0.2 s). The expected
    // 0.5 can therefore come from the two-finger samples alone.
    liftOneByOne.append({1, liftOneByOne.last().focal + QPointF(60, 10), 1.1, 208});
    liftOneByOne.append({1, liftOneByOne.last().focal + QPointF(0, 16), 1.1, 216});
    QTest::newRow("fingers lifting one after the other keep the swipe's velocities")
        << liftOneByOne << qint64(230) << QPointF(0, 2000) << 0.5;

    Samples liftThenDrag = steady(2, start, {0, 2000}, 0, 200, 1.0, 0.5);
    // The same lift as above, but the remaining finger goes on for 192 ms. That is long enough to
    // be a drag of its own, and its constant scale gives an exact 0.
    liftThenDrag +=
        steady(1, liftThenDrag.last().focal + QPointF(60, 10), {0, -600}, 208, 400, 1.1);
    QTest::newRow("the finger left dragging on its own has its own velocity")
        << liftThenDrag << qint64(404) << QPointF(0, -600) << 0.0;

    QTest::newRow("pinch growing")
        << steady(2, start, {}, 0, 200, 1.0, 5.0) << qint64(200) << QPointF() << 5.0;
    // begin() starts at scale 1 while the next sample is near 2. That step lies outside the last
    // 100 ms and so does not disturb the -2 per second.
    QTest::newRow("pinch shrinking while moving") << steady(2, start, {-300, 0}, 0, 200, 2.0, -2.0)
                                                  << qint64(200) << QPointF(-300, 0) << -2.0;
    // A single sample spans no time, so there is nothing to divide by and both velocities are
    // zero.
    QTest::newRow("press and release only")
        << Samples{{1, start, 1.0, 0}} << qint64(10) << QPointF() << 0.0;
}

void TestScaleGestureTracker::endVelocities()
{
    QFETCH(Samples, samples);
    QFETCH(qint64, releaseMs);
    QFETCH(QPointF, velocity);
    QFETCH(qreal, scaleVelocity);

    ScaleGestureTracker tracker;
    // Needs at least one sample: the first starts the gesture and the rest are updates.
    tracker.begin(samples.first().pointers, samples.first().focal, samples.first().timeMs);
    for (const Sample &sample : samples.sliced(1))
        tracker.update(sample.pointers, sample.focal, sample.scale, sample.timeMs);
    const ScaleGestureTracker::EndDetails end = tracker.end(releaseMs);

    const QString got = QStringLiteral("velocity (%1, %2), scale velocity %3")
                            .arg(end.focalVelocity.x())
                            .arg(end.focalVelocity.y())
                            .arg(end.scaleVelocity);
    // Velocities may be off by 1 px/s, the scale velocity by 1e-6; an expected zero allows no
    // error at all.
    QVERIFY2(matches(end.focalVelocity.x(), velocity.x(), 1.0), qPrintable(got));
    QVERIFY2(matches(end.focalVelocity.y(), velocity.y(), 1.0), qPrintable(got));
    QVERIFY2(matches(end.scaleVelocity, scaleVelocity, 1e-6), qPrintable(got));
}

void TestScaleGestureTracker::lifecycle()
{
    ScaleGestureTracker tracker;
    QVERIFY(!tracker.isActive());
    // Ending without a gesture is allowed and gives zero velocities.
    const ScaleGestureTracker::EndDetails idle = tracker.end(100);
    QCOMPARE(idle.focalVelocity, QPointF());
    QCOMPARE(idle.scaleVelocity, 0.0);

    // An update without a start starts the gesture.
    tracker.update(2, QPointF(10, 10), 1.0, 0);
    QVERIFY(tracker.isActive());
    tracker.update(2, QPointF(10, 20), 1.5, 10);
    QCOMPARE(tracker.pointerCount(), 2);
    QCOMPARE(tracker.scale(), 1.5);
    const ScaleGestureTracker::EndDetails end = tracker.end(10);
    QVERIFY(!tracker.isActive());
    // 10 px down in 10 ms make 1000 px/s.
    QCOMPARE(end.focalVelocity, QPointF(0, 1000));

    // A new gesture starts at scale 1 and forgets the previous samples.
    tracker.begin(1, QPointF(500, 500), 20);
    QCOMPARE(tracker.scale(), 1.0);
    // Had the sample at (10, 20) been kept, the leap to (500, 500) within 10 ms would show up as a
    // velocity here.
    QCOMPARE(tracker.end(25).focalVelocity, QPointF());
}

// The tracker takes its times as arguments and is tested without an application object or event
// loop.
QTEST_APPLESS_MAIN(TestScaleGestureTracker)
#include "tst_scalegesturetracker.moc"
