// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace nubeska {

/// The forecast service's page and chart addresses, the model-run stamp in its page and what it
/// means, and the heading over a chart.
namespace meteopage {

/// The values put into a URL template. `fdate` and `dummy` are left out of the page URL.
struct TemplateValues
{
    QString fdate;
    QString row;
    QString col;
    QString dummy;
};

/// The longest run stamp: a longer run of digits is no stamp.
inline constexpr qsizetype maxStampLength = 16;
/// The longest address a run fills and requests.
inline constexpr qsizetype maxUrlLength = qsizetype(8) * 1024;

/// The page address on the service at `baseUrl`, with its placeholders.
[[nodiscard]] QString pageUrlTemplate(const QString &baseUrl);

/// The chart address on the service at `baseUrl`, with its placeholders: the built-in chart
/// template, which the remote configuration may replace.
[[nodiscard]] QString chartUrlTemplate(const QString &baseUrl);

/// Replaces, in this order, every "%ntype%" by "0u", "%fdate%" (only when `withFdate`), "%row%",
/// "%col%", "%lang%" by "en", and "%dummy%", by plain substitution without URL encoding.
[[nodiscard]] QString fillTemplate(QString urlTemplate, const TemplateValues &values,
                                   bool withFdate);
/// fillTemplate, unless the filled text would be longer than `maxLength`: nothing then. The bound
/// is on the finished text; on the way no text is made longer than it plus what the placeholders
/// still to be replaced will give back (a template may repeat a placeholder any number of times).
[[nodiscard]] std::optional<QString> fillTemplateWithin(QString urlTemplate,
                                                        const TemplateValues &values,
                                                        bool withFdate,
                                                        qsizetype maxLength = maxUrlLength);

/// The digits of `var <name>="<digits>"` in a page whose body begins with the script tag; the
/// first match wins, and the name may end a longer identifier. Empty when not found.
[[nodiscard]] QString scriptVariable(const QString &page, const QString &name);

/// The run stamp: the digits of UM_SYYYY, UM_SMM, UM_SDD and UM_SST joined; empty, as for a
/// page that is no forecast page, when they make more than `maxStampLength` digits.
[[nodiscard]] QString runStamp(const QString &page);

/// The model run a stamp names: yyyyMMddhh, in UTC. Nothing for any other text.
[[nodiscard]] std::optional<QDateTime> runTime(const QString &stamp);

/// The heading over a city's chart: "Прогноз на 48 часов для г. " + the city's name.
[[nodiscard]] QString headingFor(const QString &city);

/// Whole seconds since the epoch, in decimal.
[[nodiscard]] QString cacheBusterFor(qint64 millisSinceEpoch);

} // namespace meteopage
} // namespace nubeska
