#include "citycatalogue.h"

#include "appstate.h"
#include "global.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace nubeska {

namespace {

/// Finds the keys of the "cities" array's objects in the order the document writes them: the
/// JSON reader keeps object keys sorted, but the debug console prints records as written.
/// Runs on text that the JSON reader has accepted, so it only needs to follow the structure.
class KeyOrderScanner
{
public:
    explicit KeyOrderScanner(const QString &text)
        : m_text(text)
    {
    }

    /// Per element of the last top-level "cities" array: its keys (first occurrence order), or
    /// no value when the element is no object. No value when the scan fails.
    std::optional<QList<std::optional<QStringList>>> scan()
    {
        std::optional<QList<std::optional<QStringList>>> found;
        skipSpace();
        if (!take(u'{'))
            return {};
        skipSpace();
        if (take(u'}'))
            return found;
        do {
            skipSpace();
            QString key;
            if (!readString(&key))
                return {};
            skipSpace();
            if (!take(u':'))
                return {};
            skipSpace();
            if (key == QLatin1String("cities") && peek() == u'[') {
                auto elements = readArrayElementKeys();
                if (!elements)
                    return {};
                found = std::move(elements);
            } else if (!skipValue(0)) {
                return {};
            }
            skipSpace();
        } while (take(u','));
        return take(u'}') ? found : std::nullopt;
    }

private:
    static constexpr int maxDepth = 2048;

    [[nodiscard]] QChar peek() const { return m_pos < m_text.size() ? m_text[m_pos] : QChar(); }

    bool take(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t' ||
                                         m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r'))
            ++m_pos;
    }

    bool readString(QString *out)
    {
        if (!take(u'"'))
            return false;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos++];
            if (c == u'"')
                return true;
            if (c != u'\\') {
                out->append(c);
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const QChar e = m_text[m_pos++];
            switch (e.unicode()) {
            case u'b':
                out->append(u'\b');
                break;
            case u'f':
                out->append(u'\f');
                break;
            case u'n':
                out->append(u'\n');
                break;
            case u'r':
                out->append(u'\r');
                break;
            case u't':
                out->append(u'\t');
                break;
            case u'u': {
                if (m_pos + 4 > m_text.size())
                    return false;
                bool ok = false;
                const ushort unit = m_text.mid(m_pos, 4).toUShort(&ok, 16);
                if (!ok)
                    return false;
                out->append(QChar(unit));
                m_pos += 4;
                break;
            }
            default:
                out->append(e);
                break;
            }
        }
        return false;
    }

    std::optional<QList<std::optional<QStringList>>> readArrayElementKeys()
    {
        QList<std::optional<QStringList>> elements;
        take(u'[');
        skipSpace();
        if (take(u']'))
            return elements;
        do {
            skipSpace();
            if (peek() == u'{') {
                QStringList keys;
                if (!readObjectKeys(&keys))
                    return {};
                elements.append(keys);
            } else {
                if (!skipValue(1))
                    return {};
                elements.append(std::nullopt);
            }
            skipSpace();
        } while (take(u','));
        if (!take(u']'))
            return {};
        return elements;
    }

    bool readObjectKeys(QStringList *keys)
    {
        take(u'{');
        skipSpace();
        if (take(u'}'))
            return true;
        do {
            skipSpace();
            QString key;
            if (!readString(&key))
                return false;
            if (!keys->contains(key))
                keys->append(key);
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            if (!skipValue(2))
                return false;
            skipSpace();
        } while (take(u','));
        return take(u'}');
    }

    bool skipValue(int depth)
    {
        if (depth > maxDepth)
            return false;
        const QChar c = peek();
        if (c == u'"') {
            QString ignored;
            return readString(&ignored);
        }
        if (c == u'{' || c == u'[') {
            const char16_t close = c == u'{' ? u'}' : u']';
            ++m_pos;
            skipSpace();
            if (take(close))
                return true;
            do {
                skipSpace();
                if (close == u'}') {
                    QString key;
                    if (!readString(&key))
                        return false;
                    skipSpace();
                    if (!take(u':'))
                        return false;
                    skipSpace();
                }
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
            } while (take(u','));
            return take(close);
        }
        // A number or a literal: everything up to the next delimiter.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != u',' && m_text[m_pos] != u'}' &&
               m_text[m_pos] != u']' && !m_text[m_pos].isSpace())
            ++m_pos;
        return m_pos > start;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

/// A whole number held by a JSON value, if it holds one.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return {};
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double d = value.toDouble();
    constexpr double limit = 9007199254740992.0; // 2^53: beyond it doubles skip whole numbers
    if (!std::isfinite(d) || std::trunc(d) != d || std::abs(d) > limit)
        return {};
    return qint64(d);
}

QString printedValue(const QJsonValue &value);

QString printedObject(const QJsonObject &object, const QStringList &keys)
{
    QStringList pairs;
    for (const QString &key : keys)
        pairs << key + QStringLiteral(": ") + printedValue(object.value(key));
    return QLatin1Char('{') + pairs.join(QStringLiteral(", ")) + QLatin1Char('}');
}

/// The debug console's text form of a decoded value: texts without quotes, maps as
/// "{key: value, ...}", lists as "[a, b]", fractional numbers with a decimal point.
QString printedValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong)
            return QString::number(variant.toLongLong());
        const double d = value.toDouble();
        if (std::trunc(d) == d && std::abs(d) < 1e21)
            return QString::number(d, 'f', 1);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array: {
        QStringList items;
        for (const auto &item : value.toArray())
            items << printedValue(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QJsonValue::Object:
        return printedObject(value.toObject(), value.toObject().keys());
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

/// The record of the city form at `element`, or no value.
std::optional<CityRecord> cityRecord(const QJsonValue &element, const QStringList &keyOrder)
{
    if (!element.isObject())
        return {};
    const QJsonObject object = element.toObject();
    const std::optional<qint64> id = wholeNumber(object.value(QLatin1String("id")));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue row = object.value(QLatin1String("row"));
    const QJsonValue col = object.value(QLatin1String("col"));
    if (!id || !name.isString() || !row.isString() || !col.isString())
        return {};
    // The scan agrees with the reader on accepted text; sorted keys are the fallback all the same.
    const QStringList keys = keyOrder.size() == object.size() ? keyOrder : object.keys();
    return CityRecord{*id, name.toString(), row.toString(), col.toString(),
                      printedObject(object, keys)};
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
    auto keyOrders = KeyOrderScanner(QString::fromUtf8(utf8)).scan();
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

qint64 nextFavoriteCityId(qint64 id)
{
    return nextFavoriteCityId(id, favorites, citiesData);
}

qint64 previousFavoriteCityId(qint64 id)
{
    return previousFavoriteCityId(id, favorites, citiesData);
}

void makeCityCurrent(const CityRecord &city)
{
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
    for (const CityRecord &city : cityList(citiesData)) {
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
