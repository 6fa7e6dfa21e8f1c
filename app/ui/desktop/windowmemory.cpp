#include "desktop/windowmemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTemporaryFile>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nubeska {

namespace {

const QString keyX = QStringLiteral("x");
const QString keyY = QStringLiteral("y");
const QString keyWidth = QStringLiteral("width");
const QString keyHeight = QStringLiteral("height");
const QString keyMaximized = QStringLiteral("maximized");

/// The bytes of `path` when it is a regular file of at most `maxSize` bytes. The file is
/// looked at before it is opened (opening a FIFO blocks, opening a device may do anything) and
/// again once open, in case it was replaced in between.
std::optional<QByteArray> readSmallRegularFile(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxSize)
        return std::nullopt;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat opened
    {
    };
    QFile file;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_size > maxSize ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return file.read(maxSize);
}

/// The keys of the file's [General] group (or of no group), as QSettings writes them.
QHash<QString, QString> parseSettings(const QByteArray &text)
{
    QHash<QString, QString> values;
    bool general = true;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            general = line == "[General]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (general && equals > 0)
            values.insert(QString::fromUtf8(line.left(equals).trimmed()),
                          QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    return values;
}

/// A whole number within the screen bounds: larger ones are brought to the bound, so that no
/// sum or difference of them overflows.
std::optional<int> coordinate(const QHash<QString, QString> &values, const QString &key)
{
    bool ok = false;
    const qint64 value = values.value(key).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int(
        std::clamp<qint64>(value, -WindowMemory::maxCoordinate, WindowMemory::maxCoordinate));
}

/// Puts `contents` in place of `path` by renaming a new file over it: a reader never sees half a
/// file, and a symbolic link at `path` is replaced itself instead of having its target
/// overwritten. Anything at `path` that is neither a link nor a small regular file is not ours
/// and is left alone.
bool replaceFile(const QString &path, const QByteArray &contents)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat existing
    {
    };
    if (::lstat(native.constData(), &existing) == 0) {
        const bool ours =
            S_ISLNK(existing.st_mode) ||
            (S_ISREG(existing.st_mode) && existing.st_size <= WindowMemory::maxFileSize);
        if (!ours)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QTemporaryFile written(path + QStringLiteral(".XXXXXX"));
    if (!written.open() || written.write(contents) != contents.size() || !written.flush() ||
        ::fsync(written.handle()) != 0)
        return false;
    if (::rename(QFile::encodeName(written.fileName()).constData(), native.constData()) != 0)
        return false;
    written.setAutoRemove(false); // it has the file's name now
    return true;
}

/// `inner` (without its frame) no larger than `area` allows with the frame around it, and
/// moved in as far as needed for the framed window to lie wholly inside `area`.
QRect fittedInto(const QRect &inner, const QRect &area, const QMargins &frame)
{
    const QRect room = area.marginsRemoved(frame);
    const QSize size = inner.size().boundedTo(room.size().expandedTo(QSize(1, 1)));
    const int x =
        std::clamp(inner.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    const int y =
        std::clamp(inner.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QRect centredIn(QSize size, const QRect &area, const QMargins &frame)
{
    const QRect room = area.marginsRemoved(frame);
    size = size.boundedTo(room.size().expandedTo(QSize(1, 1)));
    return fittedInto({room.x() + (room.width() - size.width()) / 2,
                       room.y() + (room.height() - size.height()) / 2, size.width(), size.height()},
                      area, frame);
}

} // namespace

QString WindowMemory::defaultFile()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // XDG base directories must be absolute; a relative value counts as unset.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/brannik/nubeska-window.conf");
}

QRect WindowMemory::placement(const std::optional<QRect> &saved, const QList<QRect> &available,
                              const QRect &primary, const QMargins &frame)
{
    if (saved && saved->isValid()) {
        for (const QRect &area : available) {
            const QRect seen = saved->intersected(area);
            if (seen.width() >= minimumVisible.width() &&
                seen.height() >= minimumVisible.height()) {
                // Where it was as far as that screen allows: a screen smaller than the one it
                // was kept on moves it in, and shrinks it only where it is too large.
                return fittedInto(*saved, area, frame);
            }
        }
        return centredIn(saved->size(), primary, frame);
    }
    return centredIn(defaultSize, primary, frame);
}

WindowMemory::WindowMemory(QWidget *window, QString file)
    : QObject(window)
    , m_window(window)
    , m_file(std::move(file))
{
    setObjectName(QStringLiteral("windowMemory"));
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_window && m_window->isVisible())
            save();
    });
}

std::optional<WindowPlacement> WindowMemory::read() const
{
    const std::optional<QByteArray> text = readSmallRegularFile(m_file, maxFileSize);
    if (!text)
        return std::nullopt;
    const QHash<QString, QString> values = parseSettings(*text);
    const std::optional<int> x = coordinate(values, keyX);
    const std::optional<int> y = coordinate(values, keyY);
    const std::optional<int> width = coordinate(values, keyWidth);
    const std::optional<int> height = coordinate(values, keyHeight);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlacement{QRect(*x, *y, *width, *height),
                           values.value(keyMaximized) == QLatin1String("true")};
}

void WindowMemory::restore()
{
    if (!m_window)
        return;
    const QScreen *primaryScreen = QGuiApplication::primaryScreen();
    const QRect primary =
        primaryScreen ? primaryScreen->availableGeometry() : QRect(QPoint(), defaultSize);
    QList<QRect> available;
    for (const QScreen *screen : QGuiApplication::screens())
        available << screen->availableGeometry();

    const std::optional<WindowPlacement> kept = read();
    m_window->setMinimumSize(minimumSize.boundedTo(primary.size()));
    m_window->setGeometry(
        placement(kept ? std::optional(kept->geometry) : std::nullopt, available, primary));
    if (kept && kept->maximized)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

void WindowMemory::save() const
{
    if (!m_window)
        return;
    const bool maximized = m_window->isMaximized();
    // A maximised window keeps the size it comes back to when it is restored.
    QRect geometry = maximized ? m_window->normalGeometry() : m_window->geometry();
    if (!geometry.isValid())
        geometry = m_window->geometry();
    const auto line = [](const QString &key, const QString &value) {
        return key.toUtf8() + '=' + value.toUtf8() + '\n';
    };
    // The form QSettings reads and writes, so the file stays what it was.
    const QByteArray text =
        "[General]\n" + line(keyHeight, QString::number(geometry.height())) +
        line(keyMaximized, maximized ? QStringLiteral("true") : QStringLiteral("false")) +
        line(keyWidth, QString::number(geometry.width())) +
        line(keyX, QString::number(geometry.x())) + line(keyY, QString::number(geometry.y()));
    // A write that fails goes unnoticed: the window opens at its first place next time.
    (void)replaceFile(m_file, text);
}

bool WindowMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        save();
    return QObject::eventFilter(watched, event);
}

} // namespace nubeska
