#include "meteopage.h"

#include <QHash>
#include <QRegularExpression>

namespace nubeska::meteopage {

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

    // The four names are fixed, so their expressions are built once.
    static QHash<QString, QRegularExpression> patterns;
    auto it = patterns.find(name);
    if (it == patterns.end()) {
        it = patterns.insert(name, QRegularExpression(QRegularExpression::escape(name) +
                                                      QStringLiteral("=\"([0-9]*)\"")));
    }
    const QRegularExpressionMatch match = it->match(page);
    return match.hasMatch() ? match.captured(1) : QString();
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
