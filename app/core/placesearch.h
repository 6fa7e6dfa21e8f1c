// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "places.h"

#include <QList>
#include <QString>

#include <optional>

// Finding places by typed text: their names, or coordinates.
namespace nubeska {

/// A place found, and how.
struct PlaceHit
{
    qsizetype place = -1; ///< position in PlaceTable::places()
    CityMatch match = CityMatch::None;
};

/// The most places a search gives.
constexpr qsizetype maxPlaceHits = 50;

/// The places whose names match `query`, at most `limit`, best first: the ones with the whole
/// name typed, then the ones matching at the start of a name or of one of its words, then the
/// others, each the most populous first (in the table's order: the ones outside the grid come
/// after the others). As in
/// searchCityLists(), the forms of the query are tried in turn and the first that matches any
/// place is the one used; the Latin letters typed match with or without their diacritics.
/// Nothing for an empty query.
[[nodiscard]] QList<PlaceHit> searchPlaces(const PlaceTable &table, const CitySearchQuery &query,
                                           qsizetype limit = maxPlaceHits);

/// A point typed as coordinates: "54.95 20.22", "54,95; 20,22", "54.95N 20.22E",
/// "54.95° с. ш. 20.22° в. д.", latitude first.
struct TypedPoint
{
    double latitude = 0;
    double longitude = 0;
    GridPoint point;
    qint64 id = 0; ///< pointIdOf(point)
    /// «Точка 54,95° с. ш. 20,22° в. д.»
    QString name;
};

/// The point of a text that is nothing but coordinates; nothing otherwise.
[[nodiscard]] std::optional<TypedPoint> parseTypedPoint(const QString &typed);

/// The row texts of `places`: each name, then in brackets its country, and its region too where
/// two of them would otherwise read the same («Nowa Wieś (Польша, Мазовецкое)»).
[[nodiscard]] QStringList placeRowTexts(const PlaceTable &table, const QList<qsizetype> &places);

} // namespace nubeska
