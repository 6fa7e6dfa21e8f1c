// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartfreshness.h"

#include "meteopage.h"

#include <QDateTime>

namespace nubeska::chartfreshness {

// Words the age of a chart for the screen. The run stamp and the receive time become text
// separately, then are joined into either the line under a chart or the notice over a stored one.
// Both still give a full sentence when the stamp does not parse, without the run's time. The
// caller passes in the current time, so nothing here reads the clock.
std::optional<QString> runText(const QString &runStamp)
{
    const std::optional<QDateTime> run = meteopage::runTime(runStamp);
    if (!run)
        return std::nullopt;
    return run->toString(QStringLiteral("dd.MM HH:00 UTC"));
}

QString ageText(qint64 receivedMillis, qint64 nowMillis)
{
    // A receive time ahead of the clock (the clock was set back) reads as just now.
    const qint64 minutes = std::max<qint64>(0, nowMillis - receivedMillis) / 60000;
    if (minutes < 1)
        return QStringLiteral("только что");
    if (minutes < 60)
        return QStringLiteral("%1 мин назад").arg(minutes);
    // Hours go on to 47: 2879 minutes reads as 47 ч and 2880 as 2 дн, so "1 дн" is never shown.
    if (minutes < qint64(48) * 60)
        return QStringLiteral("%1 ч назад").arg(minutes / 60);
    return QStringLiteral("%1 дн назад").arg(minutes / (qint64(24) * 60));
}

QString line(const QString &runStamp, qint64 receivedMillis, qint64 nowMillis, bool stored)
{
    const std::optional<QString> run = runText(runStamp);
    // The first letter of "получен" is chosen here, small after a run and capital when it opens
    // the line; the rest of the word is appended for both.
    QString text =
        run ? QStringLiteral("Прогон ") + *run + QStringLiteral(" · п") : QStringLiteral("П");
    text += QStringLiteral("олучен ");
    if (stored)
        return text + ageText(receivedMillis, nowMillis);
    return text + QStringLiteral("в ") +
           QDateTime::fromMSecsSinceEpoch(receivedMillis)
               .toLocalTime()
               .toString(QStringLiteral("HH:mm"));
}

QString storedNotice(const QString &runStamp, qint64 receivedMillis, qint64 nowMillis,
                     FailureCause cause)
{
    const std::optional<QString> run = runText(runStamp);
    const QString why = cause == FailureCause::NoConnection
                            ? QStringLiteral("Нет связи с сервисом прогнозов")
                            : QStringLiteral("Сервис прогнозов ответил ошибкой");
    return why + QStringLiteral(". Показан прогноз ") +
           (run ? QStringLiteral("от ") + *run + QStringLiteral(", получен ")
                : QStringLiteral("прошлого прогона, получен ")) +
           ageText(receivedMillis, nowMillis) + QLatin1Char('.');
}

} // namespace nubeska::chartfreshness
