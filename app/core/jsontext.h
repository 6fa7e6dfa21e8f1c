// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubeska {

/// JSON values as the debug console prints them, keys in the order the document writes them, and
/// the one reading of a JSON number as a whole number.
namespace jsontext {

/// The whole number a JSON value holds: an integer the reader kept exactly, or a double without
/// a fraction within ±2^53 (beyond it doubles skip whole numbers). Nothing for anything else.
[[nodiscard]] std::optional<qint64> wholeNumber(const QJsonValue &value);

/// The debug console's text form of a decoded value: texts without quotes, maps as
/// "{key: value, ...}" (keys sorted), lists as "[a, b]", whole doubles as "8.0", other numbers
/// in their shortest form.
[[nodiscard]] QString printed(const QJsonValue &value);
/// `object` printed with its keys in the order of `keys` (the document order).
[[nodiscard]] QString printedObject(const QJsonObject &object, const QStringList &keys);

/// The keys of each element of the top-level object's array under `arrayKey`, in the order the
/// document writes them (first occurrence): the JSON reader keeps object keys sorted. An element
/// that is no object has no value. No value at all when `text` is no object or the array is not
/// there (the last one counts when the key repeats). Meant for text the JSON reader has accepted:
/// it follows the structure and checks little else.
[[nodiscard]] std::optional<QList<std::optional<QStringList>>>
arrayElementKeys(const QString &text, const QString &arrayKey);

} // namespace jsontext
} // namespace nubeska
