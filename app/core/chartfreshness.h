// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

namespace nubeska {

/// How fresh the chart on screen is, in the words the screen uses.
namespace chartfreshness {

/// The run as the screen writes it, "16.12 06:00 UTC", from the service's yyyyMMddhh stamp;
/// nothing for a stamp that is no such time.
[[nodiscard]] std::optional<QString> runText(const QString &runStamp);

/// How long ago `receivedMillis` was at `nowMillis` (both since the Unix epoch): "только что",
/// "5 мин назад", "3 ч назад", "2 дн назад".
[[nodiscard]] QString ageText(qint64 receivedMillis, qint64 nowMillis);

/// The line under a chart: "Прогон 16.12 06:00 UTC · получен в 10:32" (local time) for a chart
/// of this session, "… · получен 3 ч назад" for a stored one.
[[nodiscard]] QString line(const QString &runStamp, qint64 receivedMillis, qint64 nowMillis,
                           bool stored);

/// Why a run failed, in the terms the strip tells a user.
enum class FailureCause
{
    NoConnection, ///< no connection, or no answer in time
    ServiceError, ///< the service answered with an error or with something unusable
};

/// What the strip over a stored chart says: the cause, then which forecast is shown.
[[nodiscard]] QString storedNotice(const QString &runStamp, qint64 receivedMillis, qint64 nowMillis,
                                   FailureCause cause = FailureCause::NoConnection);

/// What the failure layout says without a stored chart.
inline const QString failureText = QStringLiteral("Не удалось загрузить прогноз");
/// The button that tries again.
inline const QString retryLabel = QStringLiteral("Повторить");

} // namespace chartfreshness

} // namespace nubeska
