#include "meteopage.h"

namespace nubeska::meteopage {

QString pageUrlTemplate(const QString &baseUrl)
{
    return baseUrl +
           QStringLiteral("/um/php/meteorogram_map_um.php?ntype=%ntype%&row=%row%&col=%col%"
                          "&lang=%lang%");
}

QString chartUrlTemplate(const QString &baseUrl)
{
    return baseUrl + QStringLiteral("/um/metco/mgram_pict.php?ntype=%ntype%&fdate=%fdate%&row=%row%"
                                    "&col=%col%&lang=%lang%&dummy=%dummy%");
}

QString fillTemplate(QString urlTemplate, const TemplateValues &values, bool withFdate)
{
    urlTemplate.replace(QStringLiteral("%ntype%"), QStringLiteral("0u"));
    if (withFdate)
        urlTemplate.replace(QStringLiteral("%fdate%"), values.fdate);
    urlTemplate.replace(QStringLiteral("%row%"), values.row);
    urlTemplate.replace(QStringLiteral("%col%"), values.col);
    urlTemplate.replace(QStringLiteral("%lang%"), QStringLiteral("en"));
    urlTemplate.replace(QStringLiteral("%dummy%"), values.dummy);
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
    return scriptVariable(page, QStringLiteral("UM_SYYYY")) +
           scriptVariable(page, QStringLiteral("UM_SMM")) +
           scriptVariable(page, QStringLiteral("UM_SDD")) +
           scriptVariable(page, QStringLiteral("UM_SST"));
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
