// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "remoteconfig.h"

#include "appstate.h"
#include "global.h"

#include <QJsonDocument>

namespace nubeska::remoteconfig {

namespace {

// Turns the text of a remote configuration document into a decoded object, a chart URL template
// and an update verdict. accept() works on its arguments alone; acceptIntoState() then moves the
// result into the shared configData and mgramUrlTemplate. checkForUpdate() only compares the
// document and build it is handed and touches none of that state.
std::optional<qint64> parseDecimal(const QString &text)
{
    bool ok = false;
    // toLongLong() clears ok for empty text, stray characters and values beyond 64 bits, so a
    // parsed 0 stays distinct from a failure.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QJsonObject parseDocument(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject{};
}

std::optional<QString> replacementTemplate(const QJsonObject &document)
{
    const QJsonValue update = document.value(QStringLiteral("update_url"));
    const QJsonValue url = document.value(QStringLiteral("url"));
    // A JSON boolean true fails isString(), as does a missing key, so only the quoted text turns
    // the replacement on.
    if (!update.isString() || update.toString() != QLatin1String("true") || !url.isString())
        return std::nullopt;
    return url.toString();
}

Acceptance accept(const QString &text, const QString &currentTemplate)
{
    Acceptance accepted{parseDocument(text), currentTemplate, std::nullopt};
    if (const auto replacement = replacementTemplate(accepted.document)) {
        accepted.chartTemplate = *replacement;
        accepted.logLine = QStringLiteral("-> New URL: ") + *replacement;
    }
    return accepted;
}

void acceptIntoState(const QString &text)
{
    Acceptance accepted = accept(text, mgramUrlTemplate);
    configData = std::move(accepted.document);
    mgramUrlTemplate = std::move(accepted.chartTemplate);
    if (accepted.logLine)
        debugPrintEx(*accepted.logLine);
}

UpdateCheck checkForUpdate(const std::optional<QJsonObject> &document, const QString &localBuild)
{
    if (!document)
        return UpdateCheck::NoDocument;
    // An empty document has no "build" and ends as Unavailable; NoDocument is kept for an absent
    // one.
    const QJsonValue build = document->value(QStringLiteral("build"));
    if (!build.isString())
        return UpdateCheck::Unavailable;
    const auto remote = parseDecimal(build.toString());
    const auto local = parseDecimal(localBuild);
    if (!remote || !local)
        return UpdateCheck::Unavailable;
    // Compared as numbers, so "10" is newer than "9", which a text comparison would get backwards.
    return *remote > *local ? UpdateCheck::NewerBuild : UpdateCheck::NotNewer;
}

QString updateNoticeText()
{
    return QStringLiteral("🔥   Вышла новая версия приложения!");
}

QString updateUnavailableMessage()
{
    return QStringLiteral("-> WARNING: Information about updates is currently unavailable ...");
}

} // namespace nubeska::remoteconfig
