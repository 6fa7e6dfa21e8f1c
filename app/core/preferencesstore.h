// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "citycatalogue.h"
#include "initext.h"
#include "smallfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace nubeska {

/// What the store holds for the six keys; a key that is absent, or holds a value of the wrong
/// type, has no value here.
struct StoredPreferences
{
    std::optional<qint64> id;
    std::optional<QString> city;
    std::optional<QString> row;
    std::optional<QString> col;
    std::optional<bool> adv;
    std::optional<bool> fit; ///< the chart fitted to the window
    QList<qint64> favorites; ///< empty when absent
    /// The places in use (key "places"); empty when absent. Entries that are no place are left
    /// out.
    QList<CityRecord> places;
    QStringList invalidKeys; ///< keys whose stored value had the wrong type, in key order
    /// Entries of the stored favourites list that are no city id, left out of `favorites`.
    QStringList droppedFavorites;
    /// Lines of the file that could not be read as they stand, and what they cost.
    QList<initext::BadLine> badLines;
};

/// A favourites text read leniently: the entries that are ids, and the ones that are not.
struct FavoriteList
{
    QList<qint64> ids;
    QStringList dropped;
};

/// The values a save writes.
struct PreferenceValues
{
    qint64 id = 0;
    QString city;
    QString row;
    QString col;
    bool adv = false;
    QList<qint64> favorites;
    bool fit = false;
    /// Written under "places" when there are any; the key is removed otherwise.
    QList<CityRecord> places{};
};

/// The user's settings in the per-user preference file: keys "id", "city", "row", "col", "adv",
/// "favorites" (a JSON array text) and "fit" (files of earlier versions lack it) at top level.
/// Values read back from the file come as text; a value of the wrong type, or a text longer than
/// `maxTextLength`, counts as absent. A row or column must be a plain number of at most
/// `maxGridDigits` digits. One bad entry does not cost the favourites list its good ones: every
/// entry that is an id is kept, whatever the list's length, and the others are reported. The file
/// is read through readSmallFile(), only when it is a regular file of at most `maxFileSize` bytes
/// (or does not exist yet); anything else (a FIFO, a device, a directory, a symbolic link, a huge
/// file) is treated as unreadable: every key reads as absent and writes leave it alone. The file is
/// INI text as QSettings writes it (initext); a write puts a new file in its place.
class PreferencesStore
{
public:
    static constexpr qint64 maxFileSize = qint64(1024) * 1024;
    static constexpr qsizetype maxTextLength = 4096;
    static constexpr qsizetype maxGridDigits = 4;

    /// The user's own store; a `filePath` selects another INI file (tests).
    explicit PreferencesStore(const QString &filePath = {});

    [[nodiscard]] StoredPreferences read() const;
    /// Writes all seven keys to disk; what was done, and why not when nothing was written (the
    /// file is left as it is then).
    SmallFileWrite write(const PreferenceValues &values);

    [[nodiscard]] QString fileName() const;
    /// The user's own store file: "brannik/nubeska.conf" in the per-user configuration folder.
    [[nodiscard]] static QString userFileName();
    /// Whether `filePath` may be read as a store: no file yet, or a regular file of at most
    /// `maxFileSize` bytes.
    [[nodiscard]] static bool isReadableStore(const QString &filePath);

    /// The check at start: nothing when the store can be used, the reason when it cannot (also a
    /// group header left open, which QSettings called malformed). Nothing that is no regular file
    /// is waited for (opening a FIFO would block the start).
    [[nodiscard]] std::optional<QString> startupProblem() const;

    /// "-> _loadPreferences(): 5, Брест (РБ), 407, 295, true, [3, 17]", "null" for absent values.
    [[nodiscard]] static QString loadLogMessage(const StoredPreferences &stored);
    /// "_savePreferences(): Брест (РБ), 407, 295, true, [3, 17]": no arrow and no id.
    [[nodiscard]] static QString saveLogMessage(const PreferenceValues &values);
    /// The warning for a key whose stored value had the wrong type.
    [[nodiscard]] static QString invalidValueMessage(const QString &key);
    /// The warning naming the favourites entries that were dropped (the first few of them).
    [[nodiscard]] static QString droppedFavoritesMessage(const QStringList &dropped);
    /// The warning naming a line that could not be read and the keys it cost.
    [[nodiscard]] static QString badLineMessage(const initext::BadLine &line);
    /// The warning of a save that wrote nothing.
    [[nodiscard]] static QString saveFailureMessage(const QString &filePath,
                                                    const SmallFileWrite &write);
    /// Every warning of a load, in order: one per bad line, one per invalid key, then the dropped
    /// favourites.
    [[nodiscard]] static QStringList loadWarnings(const StoredPreferences &stored);

    /// "[3, 17]".
    [[nodiscard]] static QString formatList(const QList<qint64> &list);
    /// The places as stored: a JSON array of {"id", "name", "row", "col"} objects, the id a
    /// number, the others texts.
    [[nodiscard]] static QString encodePlaces(const QList<CityRecord> &places);
    /// The entries of such a text that are places: an id of a place or a point, a name of at
    /// most `maxTextLength` characters, a row and column of at most `maxGridDigits` digits.
    [[nodiscard]] static QList<CityRecord> decodePlaces(const QString &text);

    /// "[3,17]", as stored.
    [[nodiscard]] static QString encodeFavorites(const QList<qint64> &list);
    /// The ids of a JSON array text of integers; nothing for any other text.
    [[nodiscard]] static std::optional<QList<qint64>> decodeFavorites(const QString &text);
    /// The entries of a list text "[...]" that are ids (whole numbers an id holds exactly), in
    /// order, and the others; the list need not be JSON ("[17,abc,18]" keeps 17 and 18).
    /// Nothing for a text that is no list at all.
    [[nodiscard]] static std::optional<FavoriteList> decodeFavoriteList(const QString &text);

private:
    /// The file's text; empty when there is no file yet, nothing when it cannot be read.
    [[nodiscard]] static std::optional<initext::Document> readFile(const QString &filePath);

    QString m_fileName;
};

} // namespace nubeska
