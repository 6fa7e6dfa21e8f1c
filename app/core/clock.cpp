// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock.h"

#include <chrono>

namespace nubeska {

namespace {

// Reads the time from a replaceable function kept in one function-local static, and falls back to
// the system clock, in microseconds, while that function is empty.
Clock::Source &source()
{
    static Clock::Source s;
    return s;
}

} // namespace

qint64 Clock::nowMicros()
{
    if (source())
        return source()();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::setSource(Source s)
{
    source() = std::move(s);
}

} // namespace nubeska
