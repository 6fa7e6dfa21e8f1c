// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartstore.h"

#include "displaypicture.h"
#include "global.h"
#include "imageex.h"
#include "smallfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubeska {

namespace {

const QByteArray magicLine = QByteArrayLiteral("nubeska-chart 1");
/// The head is a few short lines; anything longer is no head of ours.
constexpr qsizetype maxHeadBytes = 1024;
constexpr int maxRunStampChars = 64;
/// A temporary file this old belongs to a write that never ended.
constexpr qint64 staleTemporarySeconds = 60;

/// Whether `name` is an entry's: 1 to 5 digits, '-', 1 to 5 digits, ".chart". Read by hand: a
/// regular expression engine would be loaded for this one test.
bool isEntryName(QStringView name)
{
    const QLatin1String suffix(".chart");
    if (!name.endsWith(suffix))
        return false;
    const QStringView numbers = name.chopped(suffix.size());
    const qsizetype dash = numbers.indexOf(u'-');
    const auto isNumber = [](QStringView digits) {
        return !digits.isEmpty() && digits.size() <= 5 &&
               std::all_of(digits.begin(), digits.end(),
                           [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    return dash >= 0 && isNumber(numbers.left(dash)) && isNumber(numbers.mid(dash + 1));
}

bool isDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

/// Whether `name` is one of the store's own temporary files: "." + an entry's name + "." + the
/// writer's process id + "-" + a counter + ".tmp". Other hidden files are not ours.
bool isTemporaryName(QStringView name)
{
    const QLatin1String suffix(".tmp");
    if (!name.startsWith(u'.') || !name.endsWith(suffix))
        return false;
    const QStringView middle = name.sliced(1).chopped(suffix.size());
    const qsizetype dash = middle.lastIndexOf(u'-');
    if (dash < 0 || !isDigits(middle.sliced(dash + 1)))
        return false;
    const qsizetype dot = middle.left(dash).lastIndexOf(u'.');
    return dot >= 0 && isDigits(middle.sliced(dot + 1, dash - dot - 1)) &&
           isEntryName(middle.left(dot));
}

QByteArray localPath(const QString &path)
{
    return QFile::encodeName(path);
}

/// Removes what stands at `path` without following it: a file, a link, a FIFO, an empty folder.
void removeEntry(const QString &path)
{
    const QByteArray local = localPath(path);
    // Some systems answer EPERM rather than EISDIR for a folder.
    if (::unlink(local.constData()) != 0 && (errno == EISDIR || errno == EPERM))
        (void)::rmdir(local.constData());
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

struct Head
{
    int row = -1;
    int col = -1;
    QString runStamp;
    qint64 receivedMillis = -1;
    qint64 size = -1;
    QByteArray sha256;
};

QByteArray headOf(const StoredChart &chart, const QByteArray &png)
{
    QByteArray head = magicLine + '\n';
    head += "row " + QByteArray::number(chart.row) + '\n';
    head += "col " + QByteArray::number(chart.col) + '\n';
    head += "run " + QUrl::toPercentEncoding(chart.runStamp.left(maxRunStampChars)) + '\n';
    head += "received " + QByteArray::number(chart.receivedMillis) + '\n';
    head += "size " + QByteArray::number(png.size()) + '\n';
    head += "sha256 " + QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex() + '\n';
    head += '\n';
    return head;
}

std::optional<qint64> number(const QByteArray &text, qint64 highest)
{
    // Digits only: no sign, blank or other base that toLongLong would take.
    if (text.isEmpty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value > highest)
        return std::nullopt;
    return value;
}

/// The head of `data` and where the picture starts; nothing when it does not parse.
std::optional<std::pair<Head, qsizetype>> parseHead(const QByteArray &data)
{
    const qsizetype end = data.left(maxHeadBytes).indexOf("\n\n");
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> lines = data.left(end).split('\n');
    if (lines.isEmpty() || lines.first() != magicLine)
        return std::nullopt;
    Head head;
    bool hasRun = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            return std::nullopt;
        const QByteArray key = line.left(blank);
        const QByteArray value = line.mid(blank + 1);
        std::optional<qint64> n;
        if (key == "row" && head.row < 0 && (n = number(value, ChartStore::maxGridNumber))) {
            head.row = int(*n);
        } else if (key == "col" && head.col < 0 && (n = number(value, ChartStore::maxGridNumber))) {
            head.col = int(*n);
        } else if (key == "run" && !hasRun) {
            const QByteArray decoded = QByteArray::fromPercentEncoding(value);
            const QString text = QString::fromUtf8(decoded);
            if (text.size() > maxRunStampChars || text.toUtf8() != decoded)
                return std::nullopt;
            head.runStamp = text;
            hasRun = true;
        } else if (key == "received" && head.receivedMillis < 0 &&
                   (n = number(value, std::numeric_limits<qint64>::max()))) {
            head.receivedMillis = *n;
        } else if (key == "size" && head.size < 0 &&
                   (n = number(value, ChartStore::maxEntryBytes))) {
            head.size = *n;
        } else if (key == "sha256" && head.sha256.isEmpty() && value.size() == 64) {
            head.sha256 = QByteArray::fromHex(value);
            if (head.sha256.size() != 32 || head.sha256.toHex() != value)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (head.row < 0 || head.col < 0 || !hasRun || head.receivedMillis < 0 || head.size < 0 ||
        head.sha256.isEmpty())
        return std::nullopt;
    return std::pair(head, end + 2);
}

/// Why the folder at `path` is none the store may act in: a symbolic link, no folder, or
/// another user's. Nothing when it is a folder of the user's, or when nothing is there yet.
std::optional<QString> foreignFolder(const QString &path)
{
    struct stat status = {};
    if (::lstat(localPath(path).constData(), &status) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(QStringLiteral("cannot be examined"));
    if (S_ISLNK(status.st_mode))
        return QStringLiteral("is a symbolic link");
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("is not a folder");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("is not owned by the user");
    return std::nullopt;
}

} // namespace

ChartStore::ChartStore(QString directory)
    : m_directory(directory.isEmpty() ? defaultDirectory() : std::move(directory))
{
    m_writer.setMaxThreadCount(1);
    m_writer.setObjectName(QStringLiteral("chartStoreWriter"));
}

ChartStore::~ChartStore()
{
    waitForWrites();
}

QString ChartStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/brannik/nubeska/charts");
}

std::optional<std::pair<int, int>> ChartStore::gridPoint(const QString &row, const QString &col)
{
    const std::optional<qint64> r = number(row.toLatin1(), maxGridNumber);
    const std::optional<qint64> c = number(col.toLatin1(), maxGridNumber);
    // toLatin1 turns what is not Latin-1 into '?', which is no digit.
    if (!r || !c)
        return std::nullopt;
    return std::pair(int(*r), int(*c));
}

QString ChartStore::entryName(int row, int col)
{
    return QStringLiteral("%1-%2.chart").arg(row).arg(col);
}

bool ChartStore::put(const StoredChart &chart)
{
    if (chart.row < 0 || chart.row > maxGridNumber || chart.col < 0 || chart.col > maxGridNumber ||
        (chart.image.isNull() && chart.png.isEmpty()))
        return false;
    // Encoding would load every image format plugin installed (Qt's writer asks each) and
    // cost more than the rest of the write.
    const QByteArray png = chart.png.isEmpty() ? DisplayPicture::encodePng(chart.image) : chart.png;
    const QByteArray head = headOf(chart, png);
    if (png.isEmpty() || head.size() + png.size() > maxEntryBytes)
        return false;

    if (!isUsable() || !QDir().mkpath(m_directory) || !isUsable())
        return false;
    // Pictures of where the user looks at the weather are the user's alone. The folder is
    // opened without following a link, so only the store's own folder is ever changed.
    const int folder =
        ::open(localPath(m_directory).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    struct stat folderStatus = {};
    const bool ours = ::fstat(folder, &folderStatus) == 0 && folderStatus.st_uid == ::geteuid();
    if (ours && (folderStatus.st_mode & 07777) != 0700)
        (void)::fchmod(folder, 0700);
    (void)::close(folder);
    if (!ours)
        return false;

    static std::atomic<quint32> counter{0};
    const QString name = entryName(chart.row, chart.col);
    const QString temporary =
        m_directory + QStringLiteral("/.%1.%2-%3.tmp")
                          .arg(name)
                          .arg(::getpid())
                          .arg(counter.fetch_add(1, std::memory_order_relaxed));
    const QByteArray localTemporary = localPath(temporary);
    const int fd = ::open(localTemporary.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, head) && writeAll(fd, png);
    const bool closed = ::close(fd) == 0;
    const QString target = m_directory + QLatin1Char('/') + name;
    if (!written || !closed ||
        ::rename(localTemporary.constData(), localPath(target).constData()) != 0) {
        (void)::unlink(localTemporary.constData());
        return false;
    }
    trim(name);
    return true;
}

bool ChartStore::isUsable()
{
    const std::lock_guard lock(m_usableMutex);
    if (!m_usable)
        return false;
    // The folder above is judged too where the store keeps its own folders, under the cache;
    // a folder given elsewhere sits in whatever folder holds it.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString parent = QFileInfo(m_directory).path();
    QStringList folders{m_directory};
    if (!cache.isEmpty() && parent.startsWith(cache + QLatin1Char('/')))
        folders.append(parent);
    for (const QString &folder : std::as_const(folders)) {
        if (const std::optional<QString> reason = foreignFolder(folder)) {
            m_usable = false;
            debugPrintEx(QStringLiteral("-> WARNING: The chart store is not used this session: "
                                        "%1 %2")
                             .arg(folder, *reason));
            return false;
        }
    }
    return true;
}

void ChartStore::putLater(StoredChart chart)
{
    if (!isUsable())
        return;
    m_writer.start([this, chart = std::move(chart)] { (void)put(chart); });
}

void ChartStore::waitForWrites()
{
    m_writer.waitForDone();
}

std::optional<StoredChart> ChartStore::get(int row, int col)
{
    if (row < 0 || row > maxGridNumber || col < 0 || col > maxGridNumber || !isUsable())
        return std::nullopt;
    const QString path = m_directory + QLatin1Char('/') + entryName(row, col);
    const SmallFileRead file = readSmallFile(path, maxEntryBytes);
    if (file.outcome == SmallFileRead::Outcome::Missing ||
        file.outcome == SmallFileRead::Outcome::Failed)
        return std::nullopt; // nothing there, or nothing known of what is

    std::optional<StoredChart> chart;
    if (file.isRead()) {
        if (const auto parsed = parseHead(file.bytes)) {
            const auto &[head, start] = *parsed;
            const QByteArray png = file.bytes.mid(start);
            if (head.row == row && head.col == col && head.size == png.size() &&
                QCryptographicHash::hash(png, QCryptographicHash::Sha256) == head.sha256 &&
                ImageEx::rasterFormat(png) == "png") {
                if (std::optional<QImage> image = ImageEx::decode(png)) {
                    // The bytes are not kept beside the picture: nothing writes a read entry.
                    chart = StoredChart{
                        row, col, head.runStamp, head.receivedMillis, std::move(*image), {}};
                }
            }
        }
    }
    if (chart) // used now
        (void)::utimensat(AT_FDCWD, localPath(path).constData(), nullptr, AT_SYMLINK_NOFOLLOW);
    else
        removeEntry(path);
    return chart;
}

void ChartStore::trim(const QString &keep)
{
    struct Entry
    {
        QString name;
        qint64 size;
        qint64 usedNanos;
    };
    QList<Entry> entries;
    const QDir folder(m_directory);
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    const qint64 now = qint64(::time(nullptr));
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        struct stat status = {};
        if (::lstat(localPath(path).constData(), &status) != 0)
            continue;
        if (isTemporaryName(name)) {
            if (S_ISREG(status.st_mode) && now - qint64(status.st_mtime) > staleTemporarySeconds)
                removeEntry(path);
            continue;
        }
        if (!isEntryName(name))
            continue; // not ours to judge
        if (!S_ISREG(status.st_mode) || status.st_size > maxEntryBytes) {
            removeEntry(path);
            continue;
        }
        entries.append({name, qint64(status.st_size),
                        qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
    }
    // The newest use first; the entry just written before everything.
    std::sort(entries.begin(), entries.end(), [&keep](const Entry &a, const Entry &b) {
        if ((a.name == keep) != (b.name == keep))
            return a.name == keep;
        if (a.usedNanos != b.usedNanos)
            return a.usedNanos > b.usedNanos;
        return a.name < b.name;
    });
    qint64 total = 0;
    int count = 0;
    for (const Entry &entry : std::as_const(entries)) {
        total += entry.size;
        ++count;
        if (count > maxEntries || total > maxTotalBytes)
            removeEntry(folder.filePath(entry.name));
    }
}

} // namespace nubeska
