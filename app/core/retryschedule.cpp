// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "retryschedule.h"

namespace nubeska {

// Each start uses up the pending request, so runEnded() knows whether the run it closes was a try.
void RetrySchedule::runStarted()
{
    m_runUnderWay = true;
    m_runIsTry = m_tryAsked;
    m_tryAsked = false;
}

std::optional<int> RetrySchedule::runEnded(bool failed)
{
    const bool wasTry = m_runIsTry;
    m_runIsTry = false;
    m_runUnderWay = false;
    m_failing = failed;
    if (!failed) {
        m_step = 0;
        return std::nullopt;
    }
    // With m_step at 1, a failed try moves it to 2 and returns 60; at 4 it stays there and returns
    // 300.
    if (!wasTry)
        m_step = 0;
    else if (m_step + 1 < delaysSeconds.size())
        ++m_step;
    return delaysSeconds[m_step];
}

} // namespace nubeska
