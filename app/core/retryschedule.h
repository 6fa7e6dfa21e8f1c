// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace nubeska {

/// When a failure on screen is tried again: after 15 s, 30 s, 60 s, 120 s and then every 5
/// minutes. A try moves the schedule on; a run started by anything else (a press, a new city)
/// starts it over, and a chart ends it. Only the rule: whoever holds it arms the timers and
/// starts the tries.
class RetrySchedule
{
public:
    /// The waits between tries while a failure is on screen; the last one repeats.
    static constexpr std::array<int, 5> delaysSeconds{15, 30, 60, 120, 300};

    /// A try is asked for: the run that starts next is one.
    void tryAsked() { m_tryAsked = true; }
    /// A run has started (a try, if one was asked for since the last run started).
    void runStarted();
    /// The newest run has ended; the wait before the next try when it failed, nothing when it
    /// brought a chart.
    std::optional<int> runEnded(bool failed);

    [[nodiscard]] bool isFailureOnScreen() const { return m_failing; }
    [[nodiscard]] bool isRunUnderWay() const { return m_runUnderWay; }
    /// The wait before the next try, while a failure is on screen.
    [[nodiscard]] int nextDelaySeconds() const { return delaysSeconds[m_step]; }

private:
    bool m_failing = false;
    /// The next wait, as an index into delaysSeconds.
    std::size_t m_step = 0;
    bool m_tryAsked = false;
    bool m_runIsTry = false;
    bool m_runUnderWay = false;
};

} // namespace nubeska
