// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointF>

#include <vector>

namespace toolkit {

// Follows one scale gesture (drag, pinch or trackpad scroll) and measures, at its end, how fast
// its focal point and its scale were changing.
//
// Fed with explicit timestamps in milliseconds, so it works the same for every input source and
// can be tested without events. The velocities are least-squares slopes over the samples of the
// last 100 ms; a pause of more than 40 ms between samples, or before the release, means the
// pointers stopped, and a change of the pointer count starts a fresh window (the focal point
// jumps when a finger is added or lifted).
//
// Fingers seldom lift in the same event: when the gesture ends within horizonMs after a finger
// lifted, the end carries the velocities the gesture had when that finger lifted (with the
// pointer count it had then).
class ScaleGestureTracker
{
public:
    struct EndDetails
    {
        QPointF focalVelocity;     // logical px/s, y positive downward
        qreal scaleVelocity = 0.0; // change of the gesture's scale per second
        int pointerCount = 0;      // the pointers the velocities were measured with
    };

    static constexpr qint64 horizonMs = 100;
    static constexpr qint64 assumeStoppedMs = 40;
    static constexpr int maxSamples = 20;

    // Starts a gesture at scale 1, dropping any unfinished one.
    void begin(int pointerCount, const QPointF &focalPoint, qint64 timeMs);
    // scale is the gesture's scale relative to its start. Starts a gesture when none is active.
    void update(int pointerCount, const QPointF &focalPoint, qreal scale, qint64 timeMs);
    // Finishes the gesture released at timeMs. Zero velocities when none was active.
    EndDetails end(qint64 timeMs);

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] int pointerCount() const { return m_pointerCount; }
    [[nodiscard]] qreal scale() const { return m_scale; }

private:
    struct Sample
    {
        qint64 timeMs;
        QPointF focal;
        qreal scale;
    };

    void addSample(const Sample &sample);
    [[nodiscard]] EndDetails estimate(qint64 releaseMs) const;

    std::vector<Sample> m_samples;
    // The velocities when the last finger lifted while others stayed, and when that was.
    EndDetails m_beforeLift;
    qint64 m_liftMs = 0;
    bool m_active = false;
    int m_pointerCount = 0;
    qreal m_scale = 1.0;
};

} // namespace toolkit
