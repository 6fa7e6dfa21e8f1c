// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/scalegesturetracker.h"

namespace toolkit {

// Clearing the samples and the stored lift keeps a gesture that never reached end() from leaking
// its motion into this one.
void ScaleGestureTracker::begin(int pointerCount, const QPointF &focalPoint, qint64 timeMs)
{
    m_samples.clear();
    m_beforeLift = {};
    m_active = true;
    m_pointerCount = pointerCount;
    m_scale = 1.0;
    addSample({timeMs, focalPoint, m_scale});
}

void ScaleGestureTracker::update(int pointerCount, const QPointF &focalPoint, qreal scale,
                                 qint64 timeMs)
{
    if (!m_active)
        begin(pointerCount, focalPoint, timeMs);
    if (pointerCount != m_pointerCount) {
        if (pointerCount < m_pointerCount) {
            // Must run before the samples are cleared and the count is replaced, since estimate()
            // reads both. If the pointers had already stopped, the result has pointerCount 0 and
            // end() ignores it.
            m_beforeLift = estimate(timeMs);
            m_liftMs = timeMs;
        } else {
            // With a finger added the gesture goes on, so velocities from an earlier lift no
            // longer describe its end.
            m_beforeLift = {};
        }
        m_samples.clear();
        m_pointerCount = pointerCount;
    }
    m_scale = scale;
    addSample({timeMs, focalPoint, scale});
}

ScaleGestureTracker::EndDetails ScaleGestureTracker::end(qint64 timeMs)
{
    if (!m_active)
        return {};
    // The fingers left over a short while are the tail of the gesture, not one of their own.
    const bool liftedJustBefore = m_beforeLift.pointerCount > 0 && timeMs - m_liftMs <= horizonMs;
    // With a lift at 1000 ms, an end at 1100 still reports the stored velocities; at 1101 the
    // remaining fingers' own samples count.
    const EndDetails details = liftedJustBefore ? m_beforeLift : estimate(timeMs);
    m_beforeLift = {};
    m_active = false;
    m_samples.clear();
    return details;
}

void ScaleGestureTracker::addSample(const Sample &sample)
{
    // Full at 20 samples, the oldest goes first, so the vector stays in time order for estimate().
    if (static_cast<int>(m_samples.size()) == maxSamples)
        m_samples.erase(m_samples.begin());
    m_samples.push_back(sample);
}

ScaleGestureTracker::EndDetails ScaleGestureTracker::estimate(qint64 releaseMs) const
{
    if (m_samples.empty())
        return {};
    const Sample &newest = m_samples.back();
    if (releaseMs - newest.timeMs > assumeStoppedMs)
        return {};

    // Walk back from the newest sample while the samples are recent and continuous. Values are
    // taken relative to the newest sample, so an unchanged quantity gives a slope of exactly 0.
    struct Point
    {
        qreal t, x, y, s;
    };
    std::vector<Point> points;
    qint64 previousMs = newest.timeMs;
    for (auto it = m_samples.rbegin(); it != m_samples.rend(); ++it) {
        // With samples at 145, 190 and 200 ms the walk stops before 145: it is within the horizon,
        // but the 45 ms gap to 190 means a pause.
        if (newest.timeMs - it->timeMs > horizonMs || previousMs - it->timeMs > assumeStoppedMs)
            break;
        previousMs = it->timeMs;
        points.push_back({(it->timeMs - newest.timeMs) / 1000.0, it->focal.x() - newest.focal.x(),
                          it->focal.y() - newest.focal.y(), it->scale - newest.scale});
    }
    if (points.size() < 2)
        return {};

    const auto n = static_cast<qreal>(points.size());
    Point mean{0, 0, 0, 0};
    for (const Point &p : points) {
        mean.t += p.t;
        mean.x += p.x;
        mean.y += p.y;
        mean.s += p.s;
    }
    mean = {mean.t / n, mean.x / n, mean.y / n, mean.s / n};

    qreal stt = 0, stx = 0, sty = 0, sts = 0;
    for (const Point &p : points) {
        const qreal dt = p.t - mean.t;
        stt += dt * dt;
        stx += dt * (p.x - mean.x);
        sty += dt * (p.y - mean.y);
        sts += dt * (p.s - mean.s);
    }
    // Samples that all share one timestamp have no time spread, and the slopes would divide by
    // zero.
    if (stt <= 0)
        return {};
    // For x of -10, -5, 0 at t of -0.02, -0.01, 0, stx is 0.1 and stt 0.0002, giving 500 px/s.
    return {QPointF(stx / stt, sty / stt), sts / stt, m_pointerCount};
}

} // namespace toolkit
