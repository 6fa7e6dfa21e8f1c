#include "meteopage.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace nubeska::meteopage {

namespace {

/// Compiled expressions by variable name, the most recently used first. The page reader asks
/// for four names; any other caller's names must not make the cache grow without end.
QList<std::pair<QString, QRegularExpression>> &expressionCache()
{
    static QList<std::pair<QString, QRegularExpression>> cache;
    return cache;
}

const QRegularExpression &expressionFor(const QString &name)
{
    auto &cache = expressionCache();
    const auto hit = std::find_if(cache.begin(), cache.end(),
                                  [&name](const auto &entry) { return entry.first == name; });
    if (hit != cache.end()) {
        cache.move(hit - cache.begin(), 0);
    } else {
        if (cache.size() >= expressionCacheCapacity)
            cache.removeLast();
        // The name is inserted literally, whatever it holds.
        cache.prepend({name, QRegularExpression(QRegularExpression::escape(name) +
                                                QStringLiteral("=\"([0-9]*)\""))});
    }
    return cache.first().second;
}

} // namespace

QString pageUrlTemplate(const QString &baseUrl)
{
    return baseUrl +
           QStringLiteral("/um/php/meteorogram_map_um.php?ntype=%ntype%&row=%row%&col=%col%"
                          "&lang=%lang%");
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

    const QRegularExpressionMatch match = expressionFor(name).match(page);
    return match.hasMatch() ? match.captured(1) : QString();
}

qsizetype cachedExpressionCount()
{
    return expressionCache().size();
}

QString runStamp(const QString &page)
{
    return scriptVariable(page, QStringLiteral("UM_SYYYY")) +
           scriptVariable(page, QStringLiteral("UM_SMM")) +
           scriptVariable(page, QStringLiteral("UM_SDD")) +
           scriptVariable(page, QStringLiteral("UM_SST"));
}

QString cacheBusterFor(qint64 millisSinceEpoch)
{
    return QString::number(millisSinceEpoch / 1000);
}

} // namespace nubeska::meteopage
