// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

// The city catalogue: the shipped city list, the current city's id resolution, and the
// operations on favourite cities. Free functions; the ones that take everything as arguments
// are pure, the ones with the short signatures read the application state.
namespace nubeska {

/// One city of the list: "id" a whole number, "name", "row" and "col" texts.
struct CityRecord
{
    qint64 id = 0;
    QString name;
    QString row; ///< grid row of the forecast service, as text
    QString col; ///< grid column, as text
    /// The whole record as the debug console shows it: "{id: 1, name: Калининград (РФ), row: 339,
    /// col: 241}", its keys in document order, texts without quotes.
    QString text;

    friend bool operator==(const CityRecord &, const CityRecord &) = default;
};

/// The decoded city list document.
struct CitiesDocument
{
    /// The records of the "cities" array that have the form of a city, in document order; no
    /// value when the document has no "cities" array.
    std::optional<QList<CityRecord>> cities;
};

/// The outcome of decoding the city list's text.
struct DecodedCities
{
    std::optional<CitiesDocument> document; ///< no value unless the text is a JSON object
    QStringList warnings;                   ///< one line per skipped record
};

/// The shipped city list.
inline const QString citiesAssetPath = QStringLiteral(":/assets/cities.json");

/// Decodes the city list (UTF-8 JSON). Entries of "cities" that are not records of the city form
/// (an "id" that is not a whole number, a "name", "row" or "col" that is not text, or no object
/// at all) are left out, each with a warning naming its position.
[[nodiscard]] DecodedCities decodeCitiesDocument(const QByteArray &utf8);

/// The "cities" records of a decoded document; empty without a document or without the array.
[[nodiscard]] QList<CityRecord> cityList(const std::optional<CitiesDocument> &document);
/// Whether the document has a "cities" array to show and step through.
[[nodiscard]] bool hasCityList(const std::optional<CitiesDocument> &document);

/// The name order: negative when `a` comes first, 0 when equal, positive otherwise. Names are
/// lower-cased with the simple Unicode mapping, then compared as UTF-16 code units (so ё comes
/// after я, and a prefix first).
[[nodiscard]] int compareCityNames(const QString &a, const QString &b);
[[nodiscard]] int compareCities(const CityRecord &a, const CityRecord &b);
/// `cities` sorted by the name order.
[[nodiscard]] QList<CityRecord> sortedByName(QList<CityRecord> cities);

/// The records of `cities`, in their order, whose id is in `ids` (keep true) or is not (false).
[[nodiscard]] QList<CityRecord> filterCities(const QList<CityRecord> &cities,
                                             const QList<qint64> &ids, bool keep);

/// The favourite after / before `id` in the name order, for the given favourites and document.
[[nodiscard]] qint64 nextFavoriteCityId(qint64 id, const QList<qint64> &favorites,
                                        const std::optional<CitiesDocument> &document);
[[nodiscard]] qint64 previousFavoriteCityId(qint64 id, const QList<qint64> &favorites,
                                            const std::optional<CitiesDocument> &document);

/// The ids of the records at the grid point `row`, `col`, in document order.
[[nodiscard]] QList<qint64> idsAtGridPoint(const QList<CityRecord> &cities, const QString &row,
                                           const QString &col);

// On the application state (`favorites`, `citiesData`, the current city).

[[nodiscard]] bool isFavorieCity(qint64 id);
[[nodiscard]] qint64 nextFavoriteCityId(qint64 id);
[[nodiscard]] qint64 previousFavoriteCityId(qint64 id);

/// Makes `city` the current one: name, row, column and id, in this order.
void makeCityCurrent(const CityRecord &city);

/// The favourite toggle: removes the first `id` from `favorites` when it is there, otherwise
/// appends it.
void toggleFavorite(qint64 id);

enum class FavoriteStep
{
    Previous,
    Next
};

/// Steps the current city to the previous or next favourite. Every record of the city list that
/// carries the new id is applied in document order: a log line ("-> Next favorite city: " or
/// "-> Previous favorite city: " + name + ", row: " + row + ", col: " + col), the city made
/// current, and `save` called. When no record carries the new id, the current city stays as it
/// is (id included) and nothing is logged or saved.
void stepToFavorite(FavoriteStep step, const std::function<void()> &save);

/// The id resolution: with `cityId` 0 (no id known) logs a warning and takes the id of every
/// record at the current grid point, logging each; the last one stays.
void resolveCityId();

/// The resolution runs once, when both the city list and the preferences have been read,
/// whichever comes last; both arrivals call this.
void resolveCityIdWhenBothRead();

/// Stores the decoded city list in `citiesData` (an undecodable text leaves it without a value),
/// logs the skipped records and runs the id resolution if the preferences are read already.
void acceptCitiesText(const QByteArray &utf8);

/// Reads the city list file in a later turn of the event loop and hands its text to
/// acceptCitiesText; a file that cannot be read leaves `citiesData` without a value. The future
/// ends after that, or never starts the read if `context` is gone first.
QFuture<void> loadCitiesData(QObject *context, const QString &path = citiesAssetPath);

} // namespace nubeska
