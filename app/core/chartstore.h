// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QString>
#include <QThreadPool>

#include <mutex>
#include <optional>

namespace nubeska {

/// A chart kept for a grid point: the picture as downloaded and decoded (banner included), the
/// run it belongs to and when it was received.
struct StoredChart
{
    int row = 0;
    int col = 0;
    QString runStamp;        ///< as the service wrote it (yyyyMMddhh), possibly empty
    qint64 receivedMillis{}; ///< milliseconds since the Unix epoch, UTC
    QImage image;
    /// The PNG bytes of the picture as it came, when it came as PNG: written as they are, with
    /// no encoding and without `image`, which a write may then leave null. Empty: `image` is
    /// encoded when written.
    QByteArray png;
};

/// The last chart of each grid point on disk, for the times the service cannot be reached.
///
/// One file per grid point, named from the two numbers alone, holds a short text head (grid
/// point, run, receive time, size and SHA-256 of the picture) and the PNG bytes after it. A file
/// is written under a temporary name and renamed over the entry, and read back only when its
/// head parses and the picture's size and checksum agree, so a write cut short (a crash, a full
/// disk) never leaves anything that is shown. A file that is no regular file, is larger than a
/// download may be, or fails any check counts as absent and is removed. Files are opened without
/// following links and without waiting for a writer, so nothing placed in the folder hangs a
/// read.
///
/// The store acts only in a folder of its own: when its folder, or the folder above it under the
/// cache, is a symbolic link, no folder or another user's, the store is not used for the rest of
/// the session (one warning line), so nothing in a link's target is ever changed, written or
/// removed. Of the hidden files it removes only its own stale temporary ones.
///
/// The store holds at most `maxEntries` files and `maxTotalBytes` together; the least recently
/// used (written or shown) go first.
class ChartStore
{
public:
    static constexpr int maxEntries = 32;
    static constexpr qint64 maxTotalBytes = qint64(64) * 1024 * 1024;
    /// The download cap: nothing larger ever came from the service.
    static constexpr qint64 maxEntryBytes = qint64(16) * 1024 * 1024;
    /// Grid numbers beyond this are no grid point of the service.
    static constexpr int maxGridNumber = 99999;

    /// `directory` empty: defaultDirectory().
    explicit ChartStore(QString directory = {});
    /// Waits for the writes still under way.
    ~ChartStore();
    ChartStore(const ChartStore &) = delete;
    ChartStore &operator=(const ChartStore &) = delete;

    /// `$XDG_CACHE_HOME/brannik/nubeska/charts` (`~/.cache/...` without it).
    [[nodiscard]] static QString defaultDirectory();
    [[nodiscard]] QString directory() const { return m_directory; }

    /// The grid point of the city texts, when both are numbers the service can have.
    [[nodiscard]] static std::optional<std::pair<int, int>> gridPoint(const QString &row,
                                                                      const QString &col);

    /// Writes the entry of `chart`'s grid point now, then trims the store; false when it could
    /// not be written (the entry is then as it was before).
    bool put(const StoredChart &chart);
    /// put() on a thread of the store's own, one write after the other.
    void putLater(StoredChart chart);
    /// Waits until the writes handed to putLater() are done.
    void waitForWrites();

    /// The entry of the grid point, when there is a sound one; it counts as used now.
    [[nodiscard]] std::optional<StoredChart> get(int row, int col);

    /// The file name of a grid point's entry.
    [[nodiscard]] static QString entryName(int row, int col);

private:
    void trim(const QString &keep);
    /// Whether the folder is still the store's own to act in; the first time it is not, the
    /// warning is written and the store is unused from then on.
    bool isUsable();

    QString m_directory;
    std::mutex m_usableMutex;
    bool m_usable = true;
    QThreadPool m_writer;
};

} // namespace nubeska
