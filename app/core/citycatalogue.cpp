// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "citycatalogue.h"

#include "appstate.h"
#include "global.h"
#include "jsontext.h"
#include "places.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace nubeska {

namespace {

/// The record of the city form at `element`, or no value.
std::optional<CityRecord> cityRecord(const QJsonValue &element, const QStringList &keyOrder)
{
    if (!element.isObject())
        return {};
    const QJsonObject object = element.toObject();
    const std::optional<qint64> id = jsontext::wholeNumber(object.value(QLatin1String("id")));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue row = object.value(QLatin1String("row"));
    const QJsonValue col = object.value(QLatin1String("col"));
    if (!id || !name.isString() || !row.isString() || !col.isString())
        return {};
    // The scan agrees with the reader on accepted text; sorted keys are the fallback all the same.
    const QStringList keys = keyOrder.size() == object.size() ? keyOrder : object.keys();
    return CityRecord{*id, name.toString(), row.toString(), col.toString(),
                      jsontext::printedObject(object, keys)};
}

QList<CityRecord> favoriteRecords(const QList<qint64> &favorites,
                                  const std::optional<CitiesDocument> &document)
{
    return sortedByName(filterCities(cityList(document), favorites, true));
}

} // namespace

DecodedCities decodeCitiesDocument(const QByteArray &utf8)
{
    DecodedCities decoded;
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return decoded;
    decoded.document = CitiesDocument{};
    const QJsonValue cities = json.object().value(QLatin1String("cities"));
    if (!cities.isArray())
        return decoded;

    const QJsonArray array = cities.toArray();
    auto keyOrders = jsontext::arrayElementKeys(QString::fromUtf8(utf8), QStringLiteral("cities"));
    if (!keyOrders || keyOrders->size() != array.size())
        keyOrders.reset();

    QList<CityRecord> records;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QStringList order =
            keyOrders ? keyOrders->at(i).value_or(QStringList{}) : QStringList{};
        if (auto record = cityRecord(array.at(i), order)) {
            records.append(std::move(*record));
        } else {
            decoded.warnings << QStringLiteral("-> WARNING: City list entry %1 is not a city "
                                               "record (whole-number \"id\"; text \"name\", "
                                               "\"row\", \"col\") and is skipped")
                                    .arg(i);
        }
    }
    decoded.document->cities = std::move(records);
    return decoded;
}

QList<CityRecord> cityList(const std::optional<CitiesDocument> &document)
{
    return document && document->cities ? *document->cities : QList<CityRecord>{};
}

bool hasCityList(const std::optional<CitiesDocument> &document)
{
    return document && document->cities;
}

int compareCityNames(const QString &a, const QString &b)
{
    // Simple (one-to-one) lower-case mapping per code point. QString::toLower applies the full
    // mapping, and QChar::toLower leaves alone the one capital whose full mapping is two
    // characters (U+0130), whose simple mapping is a plain "i".
    const auto lower = [](const QString &s) {
        QString out;
        out.reserve(s.size());
        for (const char32_t codePoint : s.toUcs4()) {
            const char32_t mapped = codePoint == U'\u0130' ? U'i' : QChar::toLower(codePoint);
            if (QChar::requiresSurrogates(mapped)) {
                out.append(QChar(QChar::highSurrogate(mapped)));
                out.append(QChar(QChar::lowSurrogate(mapped)));
            } else {
                out.append(QChar(char16_t(mapped)));
            }
        }
        return out;
    };
    const QString la = lower(a);
    const QString lb = lower(b);
    const qsizetype n = std::min(la.size(), lb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int diff = int(la[i].unicode()) - int(lb[i].unicode());
        if (diff != 0)
            return diff;
    }
    return int(std::clamp<qsizetype>(la.size() - lb.size(), -1, 1));
}

int compareCities(const CityRecord &a, const CityRecord &b)
{
    return compareCityNames(a.name, b.name);
}

QList<CityRecord> sortedByName(QList<CityRecord> cities)
{
    std::sort(cities.begin(), cities.end(),
              [](const CityRecord &a, const CityRecord &b) { return compareCities(a, b) < 0; });
    return cities;
}

QList<CityRecord> filterCities(const QList<CityRecord> &cities, const QList<qint64> &ids, bool keep)
{
    QList<CityRecord> kept;
    for (const CityRecord &city : cities)
        if (ids.contains(city.id) == keep)
            kept.append(city);
    return kept;
}

qint64 nextFavoriteCityId(qint64 id, const QList<qint64> &favorites,
                          const std::optional<CitiesDocument> &document)
{
    if (favorites.isEmpty())
        return id;
    const QList<CityRecord> records = favoriteRecords(favorites, document);
    if (records.isEmpty())
        return id;
    if (!favorites.contains(id))
        return records.first().id;
    const auto at = std::find_if(records.begin(), records.end(),
                                 [id](const CityRecord &city) { return city.id == id; });
    if (at == records.end())
        return records.first().id; // a favourite without a record
    const auto next = std::next(at);
    return next == records.end() ? records.first().id : next->id;
}

qint64 previousFavoriteCityId(qint64 id, const QList<qint64> &favorites,
                              const std::optional<CitiesDocument> &document)
{
    if (favorites.isEmpty())
        return id;
    const QList<CityRecord> records = favoriteRecords(favorites, document);
    if (records.isEmpty())
        return id;
    if (!favorites.contains(id))
        return records.last().id;
    const auto at = std::find_if(records.begin(), records.end(),
                                 [id](const CityRecord &city) { return city.id == id; });
    if (at == records.end())
        return id; // a favourite without a record stays where it is when stepping back
    return at == records.begin() ? records.last().id : std::prev(at)->id;
}

QList<qint64> idsAtGridPoint(const QList<CityRecord> &cities, const QString &row,
                             const QString &col)
{
    QList<qint64> ids;
    for (const CityRecord &city : cities)
        if (city.row == row && city.col == col)
            ids.append(city.id);
    return ids;
}

bool isFavorieCity(qint64 id)
{
    return favorites.contains(id);
}

namespace {

/// The city list with the places in use after its records: what the favourites step through.
std::optional<CitiesDocument> citiesWithPlaces()
{
    if (usedPlaces.isEmpty() || !hasCityList(citiesData))
        return citiesData;
    return CitiesDocument{cityList(citiesData) + usedPlaces};
}

} // namespace

qint64 nextFavoriteCityId(qint64 id)
{
    return nextFavoriteCityId(id, favorites, citiesWithPlaces());
}

qint64 previousFavoriteCityId(qint64 id)
{
    return previousFavoriteCityId(id, favorites, citiesWithPlaces());
}

void makeCityCurrent(const CityRecord &city)
{
    // A place is kept whole, so that it can be shown again without the place table.
    if (isPlaceId(city.id) || isPointId(city.id)) {
        // The others that are no favourites are no longer in use.
        const auto dropped = [&](const CityRecord &place) {
            return place.id == city.id || !favorites.contains(place.id);
        };
        usedPlaces.erase(std::remove_if(usedPlaces.begin(), usedPlaces.end(), dropped),
                         usedPlaces.end());
        usedPlaces.append(city);
    }
    cityName = city.name;
    cityRow = city.row;
    cityCol = city.col;
    cityId = city.id;
}

void toggleFavorite(qint64 id)
{
    if (!favorites.removeOne(id))
        favorites.append(id);
}

void stepToFavorite(FavoriteStep step, const std::function<void()> &save)
{
    const qint64 id =
        step == FavoriteStep::Next ? nextFavoriteCityId(cityId) : previousFavoriteCityId(cityId);
    const QString prefix = step == FavoriteStep::Next
                               ? QStringLiteral("-> Next favorite city: ")
                               : QStringLiteral("-> Previous favorite city: ");
    // Without a record the new id would come with the old name and grid point; the step is
    // dropped instead, so the id always names the city shown.
    const QList<CityRecord> records = cityList(citiesWithPlaces());
    for (const CityRecord &city : records) {
        if (city.id != id)
            continue;
        debugPrintEx(prefix + city.name + QStringLiteral(", row: ") + city.row +
                     QStringLiteral(", col: ") + city.col);
        makeCityCurrent(city);
        if (save)
            save();
    }
}

void resolveCityId()
{
    if (cityId != 0)
        return;
    debugPrintEx(QStringLiteral("-> WARNING: No ID preferences found..."));
    for (const qint64 id : idsAtGridPoint(cityList(citiesData), cityRow, cityCol)) {
        cityId = id;
        debugPrintEx(QStringLiteral("-> New ID is ") + QString::number(id));
    }
}

void resolveCityIdWhenBothRead()
{
    // Each of the two arrivals happens once per run, so only the later one gets past this test.
    if (citiesData && prefsLoaded)
        resolveCityId();
}

void acceptCitiesText(const QByteArray &utf8)
{
    DecodedCities decoded = decodeCitiesDocument(utf8);
    if (!decoded.document)
        return;
    for (const QString &warning : decoded.warnings)
        debugPrintEx(warning);
    citiesData = std::move(decoded.document);
    resolveCityIdWhenBothRead();
}

QFuture<void> loadCitiesData(QObject *context, const QString &path)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    // Read in a later turn: the frame that starts the load is built first, as with the other
    // background loads of the start.
    QTimer::singleShot(0, context, [promise, path] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            acceptCitiesText(file.readAll());
        promise->finish();
    });
    return future;
}

} // namespace nubeska
