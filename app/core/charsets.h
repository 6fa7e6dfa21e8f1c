#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

/// Text of the service's pages in the charset they name.
///
/// Qt 6.4's own decoders know only the Unicode family and Latin-1. ISO-8859-2, which the
/// forecast service sends, is decoded by a table here; any other charset through ICU, which Qt
/// Core loads anyway. (Qt's compatibility codecs would do the same through ICU, at the price of
/// one more library to load at every start.)
namespace nubeska::charsets {

/// `bytes` as text in `charset`; nothing when the charset is unknown or the bytes are not text
/// in it.
[[nodiscard]] std::optional<QString> decode(const QByteArray &bytes, const QString &charset);

/// Whether `charset` names ISO-8859-2 (by its name or a registered alias).
[[nodiscard]] bool isLatin2(const QString &charset);

/// ISO-8859-2 bytes as text. Every byte has a character in it, so this cannot fail.
[[nodiscard]] QString decodeLatin2(const QByteArray &bytes);

} // namespace nubeska::charsets
