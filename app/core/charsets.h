// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

/// Text of the service's pages in the charset they name.
///
/// Qt decodes any charset by name (Qt Core is built with ICU, which it loads anyway).
/// ISO-8859-2, which the forecast service sends, is decoded by a table here all the same: Qt opens
/// an ICU converter for it, and the converter's data costs 1.3 MiB of resident memory against the
/// table's 44 KiB.
namespace nubeska::charsets {

/// The text of a page whose Content-Type header is `contentType` (none: no header), in the
/// charset that names (Latin-1 when it names none); nothing when that charset is unknown or the
/// bytes are not text in it.
[[nodiscard]] std::optional<QString> decodePage(const QByteArray &body,
                                                const std::optional<QByteArray> &contentType);

/// `bytes` as text in `charset`; nothing when the charset is unknown or the bytes are not text
/// in it.
[[nodiscard]] std::optional<QString> decode(const QByteArray &bytes, const QString &charset);

/// The charset parameter of a content type ("text/html; charset=ISO-8859-2"), if it has one.
[[nodiscard]] std::optional<QString> charsetParameter(QStringView contentType);

/// Whether `charset` names ISO-8859-2 (by its name or a registered alias).
[[nodiscard]] bool isLatin2(const QString &charset);

/// ISO-8859-2 bytes as text. Every byte has a character in it, so this cannot fail.
[[nodiscard]] QString decodeLatin2(const QByteArray &bytes);

} // namespace nubeska::charsets
