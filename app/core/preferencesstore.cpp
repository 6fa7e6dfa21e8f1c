#include "preferencesstore.h"

#include "jsontext.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

namespace nubeska {

namespace {

const QString keyId = QStringLiteral("id");
const QString keyCity = QStringLiteral("city");
const QString keyRow = QStringLiteral("row");
const QString keyCol = QStringLiteral("col");
const QString keyAdv = QStringLiteral("adv");
const QString keyFavorites = QStringLiteral("favorites");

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

std::optional<QString> asText(const QVariant &v)
{
    if (isTextual(v))
        return boundedText(v.toString());
    // An unquoted value with commas comes back from the INI file as a list.
    if (v.typeId() == QMetaType::QStringList)
        return boundedText(v.toStringList().join(QStringLiteral(", ")));
    return std::nullopt;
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
std::optional<T> readKey(const QSettings &settings, const QString &key, Convert convert,
                         QStringList &invalidKeys)
{
    if (!settings.contains(key))
        return std::nullopt;
    std::optional<T> value = convert(settings.value(key));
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

PreferencesStore::~PreferencesStore() = default;

QString PreferencesStore::userFileName()
{
    // Where QSettings keeps the native store of "brannik"/"nubeska" on this platform; named
    // here because QSettings reads its file as soon as it is created.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/brannik/nubeska.conf");
}

QString PreferencesStore::fileName() const
{
    return m_fileName;
}

bool PreferencesStore::isReadableStore(const QString &filePath)
{
    // Opening a FIFO or a device blocks or never ends, and a huge file takes long to parse;
    // neither can be a store of six short values. No file yet is an empty store.
    const QFileInfo info(filePath);
    if (!info.exists())
        return true;
    return info.isFile() && info.size() <= maxFileSize;
}

QSettings *PreferencesStore::settings() const
{
    if (!isReadableStore(m_fileName))
        return nullptr;
    if (!m_settings)
        m_settings = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
    return m_settings.get();
}

std::optional<QString> PreferencesStore::startupProblem() const
{
    const QSettings *settings = this->settings();
    if (!settings || settings->status() != QSettings::NoError)
        return QStringLiteral("the preference file %1 cannot be read").arg(m_fileName);
    return std::nullopt;
}

StoredPreferences PreferencesStore::read() const
{
    StoredPreferences stored;
    QSettings *settingsPtr = settings();
    if (!settingsPtr)
        return stored; // as an unreadable store: every key absent
    QSettings &settings = *settingsPtr;
    settings.sync(); // pick up what another process wrote since
    QStringList &invalid = stored.invalidKeys;
    stored.id = readKey<qint64>(settings, keyId, asInteger, invalid);
    stored.city = readKey<QString>(settings, keyCity, asText, invalid);
    stored.row = readKey<QString>(settings, keyRow, asText, invalid);
    stored.col = readKey<QString>(settings, keyCol, asText, invalid);
    stored.adv = readKey<bool>(settings, keyAdv, asBoolean, invalid);
    const auto favorites = readKey<QList<qint64>>(
        settings, keyFavorites,
        [](const QVariant &v) -> std::optional<QList<qint64>> {
            const auto text = asText(v);
            return text ? decodeFavorites(*text) : std::nullopt;
        },
        invalid);
    stored.favorites = favorites.value_or(QList<qint64>{});
    return stored;
}

void PreferencesStore::write(const PreferenceValues &values)
{
    // A file that cannot be read is left as it is: the write fails unnoticed, like any other.
    QSettings *settings = this->settings();
    if (!settings)
        return;
    settings->setValue(keyId, values.id);
    settings->setValue(keyCity, values.city);
    settings->setValue(keyRow, values.row);
    settings->setValue(keyCol, values.col);
    settings->setValue(keyAdv, values.adv);
    settings->setValue(keyFavorites, encodeFavorites(values.favorites));
    settings->sync();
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

QString PreferencesStore::formatList(const QList<qint64> &list)
{
    QStringList items;
    items.reserve(list.size());
    for (qint64 id : list)
        items.append(QString::number(id));
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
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
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<qint64> ids;
    for (const QJsonValue &value : doc.array()) {
        const std::optional<qint64> id = jsontext::wholeNumber(value);
        if (!id)
            return std::nullopt;
        ids.append(*id);
    }
    return ids;
}

} // namespace nubeska
