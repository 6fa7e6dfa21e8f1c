// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "places.h"

#include <QFile>
#include <QMutex>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>

namespace nubeska {

namespace {

/// The tab-separated fields of a line, as views of it.
QList<QStringView> fields(QStringView line)
{
    return line.split(QLatin1Char('\t'));
}

/// A line of numbers, each one added to the one before when `delta` is set.
std::optional<std::vector<qint64>> numbers(QStringView line, std::size_t count, bool delta)
{
    // With delta set, fields 5, 3 and -1 give 5, 8 and 7; without it they stay as they are.
    std::vector<qint64> values;
    values.reserve(count);
    qint64 previous = 0;
    for (const QStringView field : fields(line)) {
        bool ok = false;
        const qint64 value = field.toLongLong(&ok);
        // An empty line still splits into one empty field, which fails here.
        if (!ok)
            return std::nullopt;
        previous = delta ? previous + value : value;
        values.push_back(previous);
    }
    if (values.size() != count)
        return std::nullopt;
    return values;
}

/// A key as typed forms come: «ё» as «е».
QString asTyped(QStringView key)
{
    QString text = key.toString();
    // The hash index and the comparison in placesNamed must both fold keys this way, or a key
    // would be filed under a hash its lookup never computes.
    text.replace(QChar(u'ё'), QChar(u'е'));
    return text;
}

/// A search key of a name: as CitySearchKey makes it, the Latin letters without diacritics.
QString placeKeyText(const QString &name)
{
    return CitySearchKey(latinWithoutDiacritics(name)).text();
}

} // namespace

std::optional<PlaceTable> PlaceTable::decode(const QByteArray &compressed)
{
    // Bytes that do not uncompress give an empty text, refused by the line count below. Every view
    // taken from here on points into this string, so it has to outlive them.
    const QString text = QString::fromUtf8(qUncompress(compressed));
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    // Head, countries, regions, seven columns, then one line per place.
    constexpr qsizetype columnLines = 10;
    if (lines.size() < columnLines)
        return std::nullopt;
    const QList<QStringView> head = fields(lines[0]);
    if (head.size() != 3 || head[0] != u"nubeska-places" || head[1] != u"1")
        return std::nullopt;
    bool ok = false;
    const qsizetype count = head[2].toLongLong(&ok);
    // Three places need at least 13 lines; further lines after them are ignored.
    if (!ok || count < 0 || lines.size() < columnLines + count)
        return std::nullopt;
    const auto n = std::size_t(count);
    // Ids, rows and columns are stored as differences from the place before; the other columns
    // hold plain values.
    const auto ids = numbers(lines[3], n, true);
    const auto rows = numbers(lines[4], n, true);
    const auto cols = numbers(lines[5], n, true);
    const auto populations = numbers(lines[6], n, false);
    const auto countries = numbers(lines[7], n, false);
    const auto regions = numbers(lines[8], n, false);
    if (!ids || !rows || !cols || !populations || !countries || !regions)
        return std::nullopt;

    PlaceTable table;
    for (const QStringView name : fields(lines[1]))
        table.m_countries.append(name.toString());
    for (const QStringView name : fields(lines[2]))
        table.m_regions.append(name.toString());
    std::vector<Place> places(n);
    std::vector<std::vector<QString>> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
        Place &place = places[i];
        place.geonameId = qint32((*ids)[i]);
        place.point = {int((*rows)[i]), int((*cols)[i])};
        place.inside = isInsideGrid(place.point);
        place.population = qint32((*populations)[i]);
        // Countries count from 0 but regions from 1, with 0 for none, hence the different upper
        // bounds: with five regions, 5 is still valid. Checked before the values are narrowed to
        // 16 bits.
        if ((*countries)[i] < 0 || (*countries)[i] >= table.m_countries.size() ||
            (*regions)[i] < 0 || (*regions)[i] > table.m_regions.size())
            return std::nullopt;
        place.country = quint16((*countries)[i]);
        place.region = quint16((*regions)[i]);
        const QList<QStringView> names = fields(lines[columnLines + qsizetype(i)]);
        place.name = names.front().toString();
        keys[i].push_back(placeKeyText(place.name));
        // The further fields are search keys already in their final form, so they are stored
        // unchanged; only the display name is converted.
        for (qsizetype k = 1; k < names.size(); ++k)
            if (!names[k].isEmpty())
                keys[i].push_back(names[k].toString());
    }
    // Pairs of position and shipped city id, as in "4:17". The positions count places in file
    // order, so they must be applied before the reordering. An empty line means no pairs and is
    // skipped, as its single empty field would be refused.
    if (!lines[9].isEmpty()) {
        for (const QStringView pair : fields(lines[9])) {
            const qsizetype colon = pair.indexOf(QLatin1Char(':'));
            const qsizetype at = pair.left(colon).toLongLong(&ok);
            const qint64 id = ok ? pair.mid(colon + 1).toLongLong(&ok) : 0;
            if (colon < 0 || !ok || at < 0 || at >= count)
                return std::nullopt;
            places[std::size_t(at)].shippedCityId = qint32(id);
            // A shipped city counts as inside whatever its grid point says, and the ordering below
            // relies on this flag.
            places[std::size_t(at)].inside = true;
        }
    }

    // The places that can be chosen first, each part most populous first: the search walks the
    // table in this order.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    // Indexes are sorted rather than places, so that each still finds its entry in keys.
    // Populations 50 outside, 20 inside and 90 inside come out as 90, 20, 50; equal ones keep
    // their file order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (places[a].inside != places[b].inside)
            return places[a].inside;
        return places[a].population > places[b].population;
    });
    table.m_places.reserve(n);
    for (const std::size_t i : order) {
        Place place = places[i];
        place.firstKey = quint32(table.m_keys.size());
        for (const QString &key : keys[i]) {
            // Drops repeats within this place only; another place may hold the same key.
            if (std::any_of(table.m_keys.begin() + place.firstKey, table.m_keys.end(),
                            [&](const PlaceKey &k) { return table.keyText(k) == key; }))
                continue;
            // The offset is the length of the joined text before this key is appended, so the
            // order of these two statements matters.
            table.m_keys.push_back({quint32(table.m_keyText.size()), quint32(key.size()),
                                    searchKeyMask(key), searchStartMask(key), searchFormMask(key)});
            table.m_keyText.append(key);
        }
        place.keyCount = quint32(table.m_keys.size() - place.firstKey);
        // The unions let a search reject a place by one test without visiting its keys.
        for (quint32 k = place.firstKey; k < table.m_keys.size(); ++k) {
            place.mask |= table.m_keys[k].mask;
            place.startMask |= table.m_keys[k].startMask;
        }
        // Both indexes store the current size of m_places as the position, so they must be filled
        // before the place is pushed.
        for (quint32 k = place.firstKey; k < table.m_keys.size(); ++k)
            table.m_byKeyHash.emplace_back(qHash(asTyped(table.keyText(table.m_keys[k]))),
                                           quint32(table.m_places.size()));
        table.m_byGeonameId.emplace_back(place.geonameId, quint32(table.m_places.size()));
        table.m_places.push_back(std::move(place));
    }
    // Sorted by value, then position, as the binary searches in indexOfId and placesNamed require.
    std::sort(table.m_byGeonameId.begin(), table.m_byGeonameId.end());
    std::sort(table.m_byKeyHash.begin(), table.m_byKeyHash.end());
    table.m_keyText.squeeze();
    return table;
}

QString PlaceTable::countryName(const Place &place) const
{
    return m_countries.value(place.country);
}

QString PlaceTable::regionName(const Place &place) const
{
    // Region 1 is the first entry of the list.
    return place.region > 0 ? m_regions.value(place.region - 1) : QString();
}

QList<qsizetype> PlaceTable::placesNamed(QStringView form) const
{
    QList<qsizetype> named;
    // The form is hashed as it stands, so it must already have «ё» written as «е» to be found.
    // Pairing the hash with position 0 lands on its first entry.
    const std::size_t hash = qHash(form);
    auto at = std::lower_bound(m_byKeyHash.begin(), m_byKeyHash.end(),
                               std::pair<std::size_t, quint32>(hash, 0));
    for (; at != m_byKeyHash.end() && at->first == hash; ++at) {
        const Place &place = m_places[at->second];
        for (quint32 k = place.firstKey; k < place.firstKey + place.keyCount; ++k) {
            // Different texts can share a hash, so the key itself is compared.
            if (asTyped(keyText(m_keys[k])) == form) {
                // Keys of one place that differ only in «ё» and «е» leave several entries with the
                // same hash.
                if (!named.contains(qsizetype(at->second)))
                    named.append(qsizetype(at->second));
                break;
            }
        }
    }
    std::sort(named.begin(), named.end());
    return named;
}

qsizetype PlaceTable::indexOfId(qint64 id) const
{
    // Within this range the difference below is 1 to 999 999 999 and fits 32 bits.
    if (!isPlaceId(id))
        return -1;
    const auto geonameId = qint32(id - firstPlaceId);
    const auto found = std::lower_bound(m_byGeonameId.begin(), m_byGeonameId.end(),
                                        std::pair<qint32, quint32>(geonameId, 0));
    // The search yields the first entry not below the id, which may belong to another place.
    if (found == m_byGeonameId.end() || found->first != geonameId)
        return -1;
    return qsizetype(found->second);
}

std::shared_ptr<const PlaceTable> loadPlaceTable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    std::optional<PlaceTable> table = PlaceTable::decode(file.readAll());
    if (!table)
        return nullptr;
    return std::make_shared<const PlaceTable>(std::move(*table));
}

namespace {

// Guards sharedTable, which is empty until the first request and is never reset.
QMutex sharedTableMutex;
std::optional<QFuture<std::shared_ptr<const PlaceTable>>> sharedTable;

} // namespace

bool placeTableRequested()
{
    // True from the first request on, even while the table is still being read.
    const QMutexLocker lock(&sharedTableMutex);
    return sharedTable.has_value();
}

QFuture<std::shared_ptr<const PlaceTable>> sharedPlaceTable()
{
    const QMutexLocker lock(&sharedTableMutex);
    std::optional<QFuture<std::shared_ptr<const PlaceTable>>> &shared = sharedTable;
    if (!shared) {
        // Held by a shared pointer because QPromise can only be moved, while the pool's function
        // object must be copyable.
        auto promise = std::make_shared<QPromise<std::shared_ptr<const PlaceTable>>>();
        shared = promise->future();
        // Started before the job is queued, so that the job finds a promise ready to take its
        // result.
        promise->start();
        QThreadPool::globalInstance()->start([promise] {
            // A failed load delivers a null pointer, which callers must check; the future is kept,
            // so later calls get the same null without another read. The job does not take the
            // mutex, so callers are not held up by the reading.
            promise->addResult(loadPlaceTable());
            promise->finish();
        });
    }
    return *shared;
}

} // namespace nubeska
