// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "meteopage.h"

#include <limits>

namespace nubeska::meteopage {

QString pageUrlTemplate(const QString &baseUrl)
{
    return baseUrl +
           QStringLiteral("/um/php/meteorogram_map_um.php?ntype=%ntype%&row=%row%&col=%col%"
                          "&lang=%lang%");
}

namespace {

/// Replaces every `placeholder` in `text` by `value`, unless that would make the text longer than
/// `maxLength`.
bool replaceWithin(QString &text, const QString &placeholder, const QString &value,
                   qsizetype maxLength)
{
    const qsizetype growth = value.size() - placeholder.size();
    if (growth > 0) {
        const qsizetype count = text.count(placeholder);
        if (count > 0 && (text.size() > maxLength || count > (maxLength - text.size()) / growth))
            return false;
    }
    text.replace(placeholder, value);
    return true;
}

} // namespace

QString chartUrlTemplate(const QString &baseUrl)
{
    return baseUrl + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%"
                                    "&col=%col%&lang=%lang%&dummy=%dummy%");
}

QString fillTemplate(QString urlTemplate, const TemplateValues &values, bool withFdate)
{
    return *fillTemplateWithin(std::move(urlTemplate), values, withFdate,
                               std::numeric_limits<qsizetype>::max());
}

std::optional<QString> fillTemplateWithin(QString urlTemplate, const TemplateValues &values,
                                          bool withFdate, qsizetype maxLength)
{
    const bool filled =
        replaceWithin(urlTemplate, QStringLiteral("%ntype%"), QStringLiteral("0u"), maxLength) &&
        (!withFdate ||
         replaceWithin(urlTemplate, QStringLiteral("%fdate%"), values.fdate, maxLength)) &&
        replaceWithin(urlTemplate, QStringLiteral("%row%"), values.row, maxLength) &&
        replaceWithin(urlTemplate, QStringLiteral("%col%"), values.col, maxLength) &&
        replaceWithin(urlTemplate, QStringLiteral("%lang%"), QStringLiteral("en"), maxLength) &&
        replaceWithin(urlTemplate, QStringLiteral("%dummy%"), values.dummy, maxLength);
    if (!filled || urlTemplate.size() > maxLength)
        return std::nullopt;
    return urlTemplate;
}

QString scriptVariable(const QString &page, const QString &name)
{
    static const QString scriptTag = QStringLiteral("<script language='javascript'>");
    // Only the first characters matter, so only they are lower-cased.
    if (page.isEmpty() || !page.left(scriptTag.size()).toLower().startsWith(scriptTag))
        return {};

    // NAME="digits": the first such assignment, as the expression NAME="([0-9]*)" finds it. Read
    // by hand, as the load needs no regular expression engine to be loaded and compiled.
    const QString key = name + QStringLiteral("=\"");
    for (qsizetype at = page.indexOf(key); at >= 0; at = page.indexOf(key, at + 1)) {
        const qsizetype begin = at + key.size();
        qsizetype end = begin;
        while (end < page.size() && page.at(end) >= u'0' && page.at(end) <= u'9')
            ++end;
        if (end < page.size() && page.at(end) == u'"')
            return page.mid(begin, end - begin);
    }
    return {};
}

QString runStamp(const QString &page)
{
    const QString stamp = scriptVariable(page, QStringLiteral("UM_SYYYY")) +
                          scriptVariable(page, QStringLiteral("UM_SMM")) +
                          scriptVariable(page, QStringLiteral("UM_SDD")) +
                          scriptVariable(page, QStringLiteral("UM_SST"));
    // Ten digits make a run; a run of many more is no stamp, and would only grow every address
    // it is put into.
    if (stamp.size() > maxStampLength)
        return {};
    return stamp;
}

std::optional<QDateTime> runTime(const QString &stamp)
{
    // Read as a UTC time: read as local time, a run in the hour a clock change skips would not
    // exist.
    const QDateTime read =
        QDateTime::fromString(stamp + QLatin1Char('Z'), QStringLiteral("yyyyMMddhht"));
    if (!read.isValid())
        return std::nullopt;
    return read;
}

QString headingFor(const QString &city)
{
    return QStringLiteral("Прогноз на 48 часов для г. ") + city;
}

QString cacheBusterFor(qint64 millisSinceEpoch)
{
    return QString::number(millisSinceEpoch / 1000);
}

} // namespace nubeska::meteopage
