// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace standin {

// Stamp "yyyyMMddHH" of the newest model run that is published at nowUtc: runs start at 00, 06,
// 12 and 18 UTC and appear five hours later.
[[nodiscard]] QString latestRun(const QDateTime &nowUtc);

// Start of the run named by a stamp "yyyyMMddHH", in UTC; nullopt when it is not one.
[[nodiscard]] std::optional<QDateTime> parseRunStamp(const QString &runStamp);

// The forecast page of one grid point in ISO-8859-2: the script tag with the run variables at the
// very beginning, then a little HTML. runStamp is "yyyyMMddHH"; a malformed one gives empty
// variables, as a broken service would.
[[nodiscard]] QByteArray forecastPage(const QString &row, const QString &col,
                                      const QString &runStamp);

// Encodes text as ISO-8859-2; characters outside it become '?'.
[[nodiscard]] QByteArray toLatin2(QStringView text);

} // namespace standin
