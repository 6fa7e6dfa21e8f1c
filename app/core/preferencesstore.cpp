// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preferencesstore.h"

#include "initext.h"
#include "jsontext.h"
#include "places.h"
#include "smallfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <sys/stat.h>

namespace nubeska {

namespace {

const QString keyId = QStringLiteral("id");
const QString keyCity = QStringLiteral("city");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");
const QString keyAdv = QStringLiteral("adv");
const QString keyFavorites = QStringLiteral("favorites");
const QString keyFit = QStringLiteral("fit");
const QString keyPlaces = QStringLiteral("places");

bool isTextual(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

/// A text value within the length bound; longer ones count as values of the wrong type.
std::optional<QString> boundedText(QString text)
{
    if (text.size() > PreferencesStore::maxTextLength)
        return std::nullopt;
    return text;
}

/// The text of a value, of any length (the file's size bounds it).
std::optional<QString> asAnyText(const QVariant &v)
{
    if (isTextual(v))
        return v.toString();
    // An unquoted value with commas comes back from the INI file as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return std::nullopt;
}

std::optional<QString> asText(const QVariant &v)
{
    const std::optional<QString> text = asAnyText(v);
    return text ? boundedText(*text) : std::nullopt;
}

/// A grid row or column: a plain number of a few digits. Anything else would only give a chart
/// that fails until another city is picked.
std::optional<QString> asGridNumber(const QVariant &v)
{
    std::optional<QString> text = asText(v);
    if (!text || text->isEmpty() || text->size() > PreferencesStore::maxGridDigits)
        return std::nullopt;
    for (const QChar c : *text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    return text;
}

/// An entry of a list that is no JSON, judged as the same entry in a valid list is: an exact whole
/// number is an id (so an id above 2^53 is kept either way).
std::optional<qint64> plainId(QStringView entry)
{
    QJsonParseError error{};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray("[") + entry.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return jsontext::wholeNumber(doc.array().at(0));
}

std::optional<qint64> asInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    default:
        break;
    }
    const std::optional<QString> text = asText(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<bool> asBoolean(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const std::optional<QString> text = asText(v);
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

/// Reads `key` through `convert`; a present value that does not convert is recorded as invalid.
template<typename T, typename Convert>
std::optional<T> readKey(const initext::Document &file, const QString &key, Convert convert,
                         QStringList &invalidKeys)
{
    const auto entry = file.entries.constFind(key);
    if (entry == file.entries.cend())
        return std::nullopt;
    std::optional<T> value = convert(entry->value);
    if (!value)
        invalidKeys.append(key);
    return value;
}

QString orNull(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("null"));
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

PreferencesStore::PreferencesStore(const QString &filePath)
    : m_fileName(filePath.isEmpty() ? userFileName() : filePath)
{
}

QString PreferencesStore::userFileName()
{
    // Where QSettings keeps the native store of "brannik"/"nubeska" on this platform, which is
    // where earlier versions, which went through QSettings, kept it.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/brannik/nubeska.conf");
}

QString PreferencesStore::fileName() const
{
    return m_fileName;
}

bool PreferencesStore::isReadableStore(const QString &filePath)
{
    // A FIFO or a device blocks or never ends, and a huge file takes long to parse; neither can
    // be a store of six short values. No file yet is an empty store.
    return readFile(filePath).has_value();
}

std::optional<initext::Document> PreferencesStore::readFile(const QString &filePath)
{
    const SmallFileRead file = readSmallFile(filePath, maxFileSize);
    if (file.outcome == SmallFileRead::Outcome::Missing)
        return initext::Document{};
    if (!file.isRead())
        return std::nullopt;
    return initext::parse(file.bytes);
}

std::optional<QString> PreferencesStore::startupProblem() const
{
    // A file with a bad line is still read, and the load says what the line cost.
    if (!readFile(m_fileName))
        return QStringLiteral("the preference file %1 cannot be read").arg(m_fileName);
    return std::nullopt;
}

StoredPreferences PreferencesStore::read() const
{
    StoredPreferences stored;
    const std::optional<initext::Document> file = readFile(m_fileName);
    if (!file)
        return stored; // as an unreadable store: every key absent
    const initext::Document &settings = *file;
    stored.badLines = settings.badLines;
    QStringList &invalid = stored.invalidKeys;
    stored.id = readKey<qint64>(settings, keyId, asInteger, invalid);
    stored.city = readKey<QString>(settings, keyCity, asText, invalid);
    stored.row = readKey<QString>(settings, keyRow, asGridNumber, invalid);
    stored.col = readKey<QString>(settings, keyCol, asGridNumber, invalid);
    stored.adv = readKey<bool>(settings, keyAdv, asBoolean, invalid);
    stored.fit = readKey<bool>(settings, keyFit, asBoolean, invalid);
    const auto favorites = readKey<FavoriteList>(
        settings, keyFavorites,
        [](const QVariant &v) -> std::optional<FavoriteList> {
            const auto text = asAnyText(v);
            return text ? decodeFavoriteList(*text) : std::nullopt;
        },
        invalid);
    if (favorites) {
        stored.favorites = favorites->ids;
        stored.droppedFavorites = favorites->dropped;
    }
    if (const auto places = settings.entries.find(keyPlaces); places != settings.entries.end())
        if (const std::optional<QString> text = asAnyText(places->value))
            stored.places = decodePlaces(*text);
    return stored;
}

SmallFileWrite PreferencesStore::write(const PreferenceValues &values)
{
    // A symbolic link at the path is replaced by the file, never written through: its target is
    // not ours, and what it holds was never read. Anything else that cannot be read is left as
    // it is.
    struct stat link
    {
    };
    const bool isLink =
        ::lstat(QFile::encodeName(m_fileName).constData(), &link) == 0 && S_ISLNK(link.st_mode);
    initext::Document file;
    if (!isLink) {
        const SmallFileRead read = readSmallFile(m_fileName, maxFileSize);
        if (read.outcome == SmallFileRead::Outcome::Read)
            file = initext::parse(read.bytes);
        else if (read.outcome != SmallFileRead::Outcome::Missing)
            return {read.outcome == SmallFileRead::Outcome::Refused
                        ? SmallFileWrite::Outcome::NotOurs
                        : SmallFileWrite::Outcome::Failed,
                    0, read.why};
    }
    // Keys of the file that are not ours stay, as they did when QSettings wrote it.
    QMap<QString, initext::Entry> &entries = file.entries;
    const auto set = [&entries](const QString &key, const QString &value) {
        entries.insert(key, initext::textEntry(key, value));
    };
    set(keyId, QString::number(values.id));
    set(keyCity, values.city);
    set(keyRow, values.row);
    set(keyCol, values.col);
    set(keyAdv, boolText(values.adv));
    set(keyFavorites, encodeFavorites(values.favorites));
    set(keyFit, boolText(values.fit));
    if (values.places.isEmpty())
        entries.remove(keyPlaces);
    else
        set(keyPlaces, encodePlaces(values.places));
    return replaceSmallFile(m_fileName, initext::write(entries));
}

QString PreferencesStore::loadLogMessage(const StoredPreferences &stored)
{
    const QStringList parts{
        stored.id ? QString::number(*stored.id) : QStringLiteral("null"),
        orNull(stored.city),
        orNull(stored.row),
        orNull(stored.col),
        stored.adv ? boolText(*stored.adv) : QStringLiteral("null"),
        formatList(stored.favorites),
    };
    return QStringLiteral("-> _loadPreferences(): ") + parts.join(QStringLiteral(", "));
}

QString PreferencesStore::saveLogMessage(const PreferenceValues &values)
{
    const QStringList parts{values.city, values.row, values.col, boolText(values.adv),
                            formatList(values.favorites)};
    return QStringLiteral("_savePreferences(): ") + parts.join(QStringLiteral(", "));
}

QString PreferencesStore::invalidValueMessage(const QString &key)
{
    return QStringLiteral(
               "-> WARNING: The stored value of \"%1\" has the wrong type and is ignored")
        .arg(key);
}

QString PreferencesStore::droppedFavoritesMessage(const QStringList &dropped)
{
    // A hand-edited file may hold anything: the line names a few entries, each shortened.
    constexpr qsizetype named = 5;
    constexpr qsizetype entryLength = 24;
    QStringList shown;
    for (const QString &entry : dropped.mid(0, named))
        shown.append(entry.size() > entryLength ? entry.left(entryLength) + QStringLiteral("...")
                                                : entry);
    QString list = shown.join(QStringLiteral(", "));
    if (dropped.size() > named)
        list += QStringLiteral(" and %1 more").arg(dropped.size() - named);
    return QStringLiteral("-> WARNING: Stored favourites that are no city id are dropped: ") + list;
}

QString PreferencesStore::badLineMessage(const initext::BadLine &line)
{
    constexpr qsizetype shownLength = 40;
    QString text = QString::fromUtf8(line.text);
    if (text.size() > shownLength)
        text = text.left(shownLength) + QStringLiteral("...");
    const QString ignored = line.ignoredKeys.isEmpty()
                                ? QStringLiteral("no key is lost with it")
                                : QStringLiteral("the keys under it are ignored: ") +
                                      line.ignoredKeys.join(QStringLiteral(", "));
    return QStringLiteral("-> WARNING: Line %1 of the preference file, \"%2\", is a group header "
                          "with no closing bracket; %3")
        .arg(line.number)
        .arg(text, ignored);
}

QString PreferencesStore::saveFailureMessage(const QString &filePath, const SmallFileWrite &write)
{
    return QStringLiteral("-> WARNING: The preferences are not saved to %1: %2")
        .arg(filePath, write.why);
}

QStringList PreferencesStore::loadWarnings(const StoredPreferences &stored)
{
    QStringList warnings;
    for (const initext::BadLine &line : stored.badLines)
        warnings.append(badLineMessage(line));
    for (const QString &key : stored.invalidKeys)
        warnings.append(invalidValueMessage(key));
    if (!stored.droppedFavorites.isEmpty())
        warnings.append(droppedFavoritesMessage(stored.droppedFavorites));
    return warnings;
}

QString PreferencesStore::formatList(const QList<qint64> &list)
{
    QStringList items;
    items.reserve(list.size());
    for (qint64 id : list)
        items.append(QString::number(id));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString PreferencesStore::encodePlaces(const QList<CityRecord> &places)
{
    QJsonArray array;
    for (const CityRecord &place : places)
        array.append(QJsonObject{{QStringLiteral("id"), place.id},
                                 {QStringLiteral("name"), place.name},
                                 {QStringLiteral("row"), place.row},
                                 {QStringLiteral("col"), place.col}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<CityRecord> PreferencesStore::decodePlaces(const QString &text)
{
    QList<CityRecord> places;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    for (const auto &entry : document.array()) {
        const QJsonObject object = entry.toObject();
        const std::optional<qint64> id = jsontext::wholeNumber(object.value(QStringLiteral("id")));
        const QString name = object.value(QStringLiteral("name")).toString();
        const auto row = asGridNumber(object.value(QStringLiteral("row")).toString());
        const auto col = asGridNumber(object.value(QStringLiteral("col")).toString());
        if (!id || !(isPlaceId(*id) || isPointId(*id)) || name.trimmed().isEmpty() ||
            name.size() > maxTextLength || !row || !col)
            continue;
        places.append({*id, name, *row, *col,
                       QStringLiteral("{id: %1, name: %2, row: %3, col: %4}")
                           .arg(QString::number(*id), name, *row, *col)});
    }
    return places;
}

QString PreferencesStore::encodeFavorites(const QList<qint64> &list)
{
    QJsonArray array;
    for (qint64 id : list)
        array.append(id);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

std::optional<QList<qint64>> PreferencesStore::decodeFavorites(const QString &text)
{
    const std::optional<FavoriteList> list = decodeFavoriteList(text);
    if (!list || !list->dropped.isEmpty())
        return std::nullopt;
    return list->ids;
}

std::optional<FavoriteList> PreferencesStore::decodeFavoriteList(const QString &text)
{
    const QString list = text.trimmed();
    if (!list.startsWith(u'[') || !list.endsWith(u']') || list.size() < 2)
        return std::nullopt;
    FavoriteList result;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(list.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && doc.isArray()) {
        for (const auto &value : doc.array()) {
            if (const std::optional<qint64> id = jsontext::wholeNumber(value))
                result.ids.append(*id);
            else
                result.dropped.append(QString::fromUtf8(QJsonDocument(QJsonArray{value})
                                                            .toJson(QJsonDocument::Compact)
                                                            .sliced(1)
                                                            .chopped(1)));
        }
        return result;
    }
    // Not JSON (an entry that is no number, a stray comma): the entries between the commas.
    const QStringView inner = QStringView(list).sliced(1, list.size() - 2);
    for (const QStringView entry : inner.split(u',')) {
        const QStringView trimmed = entry.trimmed();
        if (trimmed.isEmpty())
            continue; // nothing of the user's is lost with it
        if (const std::optional<qint64> id = plainId(trimmed))
            result.ids.append(*id);
        else
            result.dropped.append(trimmed.toString());
    }
    return result;
}

} // namespace nubeska
