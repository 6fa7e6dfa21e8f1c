// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "citysearch.h"
#include "gridpoint.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The places of the model's area besides the shipped cities: towns and villages of GeoNames
// (CC BY 4.0) selected and converted by tools/places, searched by name or coordinates.
//
// Ids. A place has a city id like the shipped cities, kept in the preferences as a whole number
// (qint64, also in the favourites' JSON array, exact up to 2^53):
//   1 .. 999 999 999               shipped cities (today 1..81)
//   1 000 000 000 + GeoNames id    a place; GeoNames ids are below 10^9 and never reused, so
//                                  the id stays after a refresh of the data
//   2 000 000 000 + row·10 000 + col   a point typed as coordinates, by its grid point
// All of them fit a signed 32-bit integer too.
namespace nubeska {

constexpr qint64 firstPlaceId = 1'000'000'000;
constexpr qint64 firstPointId = 2'000'000'000;

[[nodiscard]] constexpr qint64 placeIdOfGeonameId(qint32 geonameId)
{
    return firstPlaceId + geonameId;
}
[[nodiscard]] constexpr bool isPlaceId(qint64 id)
{
    return id > firstPlaceId && id < firstPointId;
}
[[nodiscard]] constexpr qint64 pointIdOf(const GridPoint &point)
{
    return firstPointId + qint64(point.row) * 10'000 + point.col;
}
[[nodiscard]] constexpr bool isPointId(qint64 id)
{
    return id >= firstPointId && id < firstPointId + qint64(10'000) * 10'000;
}

/// One place of the table.
struct Place
{
    qint32 geonameId = 0;
    GridPoint point;
    qint32 population = 0;    ///< two significant digits
    quint16 country = 0;      ///< index into PlaceTable::countries()
    quint16 region = 0;       ///< 1 + index into PlaceTable::regions(); 0 for none
    qint32 shippedCityId = 0; ///< the shipped city this place is, 0 for none
    bool inside = false;      ///< in the grid, so its chart can be shown
    QString name;             ///< Russian where known, else its own
    quint32 firstKey = 0;     ///< its search keys: PlaceTable::keys() from here on
    quint32 keyCount = 0;
    quint64 mask = 0;      ///< the union of its keys' masks
    quint64 startMask = 0; ///< and of their start masks
};

/// A search key: a name made ready for matching, a piece of PlaceTable::keyText().
struct PlaceKey
{
    quint32 offset = 0;
    quint32 length = 0;
    quint64 mask = 0;      ///< searchKeyMask() of the text
    quint64 startMask = 0; ///< searchStartMask() of the text
    quint64 ownMask = 0;   ///< searchFormMask() of the text: its own letters
};

/// The place table, immutable once loaded, so any thread may read it.
class PlaceTable
{
public:
    /// The table of the resource's bytes (qCompress form); nothing for bytes of another form.
    [[nodiscard]] static std::optional<PlaceTable> decode(const QByteArray &compressed);

    /// Those inside the grid first, each part most populous first.
    [[nodiscard]] const std::vector<Place> &places() const { return m_places; }
    [[nodiscard]] QStringView keyText(const PlaceKey &key) const
    {
        return QStringView(m_keyText).mid(key.offset, key.length);
    }
    [[nodiscard]] const std::vector<PlaceKey> &keys() const { return m_keys; }
    [[nodiscard]] QString countryName(const Place &place) const;
    [[nodiscard]] QString regionName(const Place &place) const;

    /// The positions of the places one of whose keys is `form` (a form of CitySearchQuery) as it
    /// stands, in the table's order.
    [[nodiscard]] QList<qsizetype> placesNamed(QStringView form) const;

    /// The position of the place with `id` (placeIdOfGeonameId), or -1.
    [[nodiscard]] qsizetype indexOfId(qint64 id) const;

private:
    std::vector<Place> m_places;
    std::vector<PlaceKey> m_keys;
    QString m_keyText;
    QStringList m_countries;
    QStringList m_regions;
    std::vector<std::pair<qint32, quint32>> m_byGeonameId; ///< sorted, to the place's position
    /// The hash of each key as typed forms come (ё as е), sorted, to the place's position.
    std::vector<std::pair<std::size_t, quint32>> m_byKeyHash;
};

/// The shipped place table.
inline const QString placesAssetPath = QStringLiteral(":/assets/places.bin");

/// Reads and decodes the table of `path`: slow (a few hundred milliseconds), so not on the UI
/// thread. Nothing when it cannot be read.
[[nodiscard]] std::shared_ptr<const PlaceTable>
loadPlaceTable(const QString &path = placesAssetPath);

/// Whether sharedPlaceTable() was ever called in this process.
[[nodiscard]] bool placeTableRequested();

/// The shipped table of the whole process, read once on a thread of the global pool when first
/// asked for; every later call returns the same future. Never read unless asked for.
[[nodiscard]] QFuture<std::shared_ptr<const PlaceTable>> sharedPlaceTable();

} // namespace nubeska
