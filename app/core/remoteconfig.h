// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace nubeska {

/// Reading the remote configuration document.
namespace remoteconfig {

/// The decoded document; anything that is not a JSON object counts as the empty one.
[[nodiscard]] QJsonObject parseDocument(const QString &text);

/// The chart URL template that replaces the built-in one: "url" when "update_url" is exactly the
/// text "true" and "url" is a string; nothing otherwise.
[[nodiscard]] std::optional<QString> replacementTemplate(const QJsonObject &document);

/// What accepting a document's text comes to: the decoded document, the chart URL template in
/// force afterwards (the replacement, or the current one), and the log line of a replacement.
struct Acceptance
{
    QJsonObject document;
    QString chartTemplate;
    std::optional<QString> logLine; ///< "-> New URL: " + the replacement
};

/// Accepts the document's `text` with `currentTemplate` in force.
[[nodiscard]] Acceptance accept(const QString &text, const QString &currentTemplate);

/// Accepts the document's `text` into the application state: `configData`, a replaced
/// `mgramUrlTemplate`, and its log line.
void acceptIntoState(const QString &text);

enum class UpdateCheck
{
    NoDocument,  ///< the document has not been read: nothing to say
    NewerBuild,  ///< show the notice
    NotNewer,    ///< equal or smaller: nothing
    Unavailable, ///< "build" missing or not a string, or a number that does not parse
};

/// Compares the document's "build" (a string holding a decimal integer) with `localBuild`.
[[nodiscard]] UpdateCheck checkForUpdate(const std::optional<QJsonObject> &document,
                                         const QString &localBuild);

/// The notice shown for a newer build.
[[nodiscard]] QString updateNoticeText();
/// The warning logged when the check cannot be made.
[[nodiscard]] QString updateUnavailableMessage();

} // namespace remoteconfig
} // namespace nubeska
