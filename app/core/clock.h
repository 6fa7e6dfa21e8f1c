// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

#include <functional>

namespace nubeska {

/// The wall clock every time-dependent rule reads (log stamps, the resume rule, the cache
/// buster). Tests replace its source so they can fix the time.
class Clock
{
public:
    using Source = std::function<qint64()>; ///< microseconds since the Unix epoch

    [[nodiscard]] static qint64 nowMicros();
    [[nodiscard]] static qint64 nowMillis() { return nowMicros() / 1000; }

    /// Replaces the source; an empty function restores the system clock.
    static void setSource(Source source);
};

} // namespace nubeska
