// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "meteopage.h"

#include <limits>
#include <vector>

namespace nubeska::meteopage {

QString pageUrlTemplate(const QString &baseUrl)
{
    return baseUrl +
           QStringLiteral("/um/php/meteorogram_map_um.php?ntype=%ntype%&row=%row%&col=%col%"
                          "&lang=%lang%");
}

namespace {

struct Substitution
{
    QString placeholder;
    QString value;
};

/// How many times `placeholder` is replaced in `text`: QString::count also counts occurrences that
/// overlap ("%row%row%" holds one to replace, not two).
qsizetype replacements(const QString &text, const QString &placeholder)
{
    qsizetype count = 0;
    for (qsizetype at = text.indexOf(placeholder); at >= 0;
         at = text.indexOf(placeholder, at + placeholder.size()))
        ++count;
    return count;
}

/// How much shorter the text gets when the substitutions from `from` on are made: the bound is on
/// the finished address, so a placeholder that grows may take the room that later ones give back.
qsizetype laterShrinkage(const QString &text, const std::vector<Substitution> &substitutions,
                         std::size_t from)
{
    qsizetype shrinkage = 0;
    for (std::size_t i = from; i < substitutions.size(); ++i) {
        const qsizetype saved = substitutions[i].placeholder.size() - substitutions[i].value.size();
        if (saved > 0)
            shrinkage += replacements(text, substitutions[i].placeholder) * saved;
    }
    return shrinkage;
}

/// Replaces every `placeholder` in `text` by `value`, unless that would make the text longer than
/// `maxLength` + `slack`.
bool replaceWithin(QString &text, const Substitution &substitution, qsizetype maxLength,
                   qsizetype slack)
{
    const qsizetype growth = substitution.value.size() - substitution.placeholder.size();
    if (growth > 0) {
        const qsizetype count = replacements(text, substitution.placeholder);
        const qsizetype room = slack > std::numeric_limits<qsizetype>::max() - maxLength
                                   ? std::numeric_limits<qsizetype>::max()
                                   : maxLength + slack;
        if (count > 0 && (text.size() > room || count > (room - text.size()) / growth))
            return false;
    }
    text.replace(substitution.placeholder, substitution.value);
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
    std::vector<Substitution> substitutions{{QStringLiteral("%ntype%"), QStringLiteral("0u")}};
    if (withFdate)
        substitutions.push_back({QStringLiteral("%fdate%"), values.fdate});
    substitutions.push_back({QStringLiteral("%row%"), values.row});
    substitutions.push_back({QStringLiteral("%col%"), values.col});
    substitutions.push_back({QStringLiteral("%lang%"), QStringLiteral("en")});
    substitutions.push_back({QStringLiteral("%dummy%"), values.dummy});
    bool filled = true;
    for (std::size_t i = 0; filled && i < substitutions.size(); ++i) {
        // Growing only needs the room that the placeholders still to come give back; what is
        // made on the way stays within the bound and the template's own placeholders.
        filled = replaceWithin(urlTemplate, substitutions[i], maxLength,
                               laterShrinkage(urlTemplate, substitutions, i + 1));
    }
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
