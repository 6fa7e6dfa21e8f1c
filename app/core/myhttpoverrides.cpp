// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "myhttpoverrides.h"

namespace nubeska {

namespace {

// Keeps the single bounds object of the process and words the failures its limits cause.
// Installing replaces what this slot holds, and reading fills an empty slot with the defaults
// first, so both share one function-local static, built at its first use.
std::unique_ptr<MyHttpOverrides> &globalOverrides()
{
    static std::unique_ptr<MyHttpOverrides> overrides;
    return overrides;
}

QString seconds(int ms)
{
    // Divided as a double to keep fractions: 1500 gives "1.5 s", 30000 "30 s".
    return QString::number(ms / 1000.0) + QStringLiteral(" s");
}

} // namespace

void MyHttpOverrides::setGlobal(std::unique_ptr<MyHttpOverrides> overrides)
{
    globalOverrides() = std::move(overrides);
}

const MyHttpOverrides &MyHttpOverrides::global()
{
    if (!globalOverrides())
        globalOverrides() = std::make_unique<MyHttpOverrides>();
    return *globalOverrides();
}

QString MyHttpOverrides::tooLargeMessage(qint64 limit)
{
    return QStringLiteral("Response larger than %1 bytes").arg(limit);
}

QString MyHttpOverrides::silenceMessage(int timeoutMs)
{
    return QStringLiteral("No data received for %1").arg(seconds(timeoutMs));
}

QString MyHttpOverrides::deadlineMessage(int deadlineMs)
{
    return QStringLiteral("No complete answer within %1").arg(seconds(deadlineMs));
}

} // namespace nubeska
