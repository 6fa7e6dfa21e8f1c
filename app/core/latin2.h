#pragma once

#include <QByteArray>
#include <QString>

namespace nubeska::latin2 {

/// Whether `charset` names ISO-8859-2 (by its name or a registered alias).
[[nodiscard]] bool isLatin2(const QString &charset);

/// ISO-8859-2 bytes as text. Every byte has a character in it, so this cannot fail.
///
/// The forecast service's pages come in this charset. Decoded here, the page needs neither the
/// compatibility codecs nor the ICU converter data they load (about a megabyte resident).
[[nodiscard]] QString decode(const QByteArray &bytes);

} // namespace nubeska::latin2
