// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/windowmemory.h"

#include "core/global.h"
#include "core/initext.h"
#include "core/smallfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace nubeska {

namespace {

const QString keyX = QStringLiteral("x");
const QString keyY = QStringLiteral("y");
const QString keyWidth = QStringLiteral("width");
const QString keyHeight = QStringLiteral("height");
const QString keyMaximized = QStringLiteral("maximized");

/// A whole number within the screen bounds: larger ones are brought to the bound, so that no
/// sum or difference of them overflows.
std::optional<int> coordinate(const initext::Document &file, const QString &key)
{
    bool ok = false;
    const qint64 value = file.entries.value(key).value.toString().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return int(
        std::clamp<qint64>(value, -WindowMemory::maxCoordinate, WindowMemory::maxCoordinate));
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
    const SmallFileRead file = readSmallFile(m_file, maxFileSize);
    if (!file.isRead())
        return std::nullopt;
    const initext::Document values = initext::parse(file.bytes);
    const std::optional<int> x = coordinate(values, keyX);
    const std::optional<int> y = coordinate(values, keyY);
    const std::optional<int> width = coordinate(values, keyWidth);
    const std::optional<int> height = coordinate(values, keyHeight);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0)
        return std::nullopt;
    return WindowPlacement{QRect(*x, *y, *width, *height),
                           values.entries.value(keyMaximized).value.toString() ==
                               QLatin1String("true")};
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
    m_fitPending = true;
}

void WindowMemory::fitRealFrame()
{
    if (!m_fitPending || !m_window || !m_window->isVisible())
        return;
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        m_fitPending = false; // the manager fits those itself
        return;
    }
    const QWindow *handle = m_window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    // Not framed yet: the manager's frame comes a moment later. (Without a window manager none
    // ever comes, and the window stands where it was put.)
    if (frame.isNull()) {
        if (m_frameChecks++ < maxFrameChecks)
            QTimer::singleShot(frameCheckMillis, this, &WindowMemory::fitRealFrame);
        return;
    }
    m_fitPending = false;
    const QScreen *screen = m_window->screen();
    if (!screen)
        return;
    const QRect fitted = fittedInto(m_window->geometry(), screen->availableGeometry(), frame);
    if (fitted != m_window->geometry())
        m_window->setGeometry(fitted);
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
    QMap<QString, initext::Entry> entries;
    const auto set = [&entries](const QString &key, const QString &value) {
        entries.insert(key, initext::textEntry(key, value));
    };
    set(keyX, QString::number(geometry.x()));
    set(keyY, QString::number(geometry.y()));
    set(keyWidth, QString::number(geometry.width()));
    set(keyHeight, QString::number(geometry.height()));
    set(keyMaximized, maximized ? QStringLiteral("true") : QStringLiteral("false"));
    // A file the user made read-only stays as it is; the window opens at its place from then.
    const SmallFileWrite written = replaceSmallFile(m_file, initext::write(entries));
    if (!written.isWritten())
        debugPrintEx(QStringLiteral("-> WARNING: The window's place is not saved to %1: %2")
                         .arg(m_file, written.why));
}

bool WindowMemory::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        save();
    // From the first show on, fitRealFrame() looks for the frame until the manager has made it.
    if (watched == m_window && m_fitPending && m_frameChecks == 0 && event->type() == QEvent::Show)
        QMetaObject::invokeMethod(this, &WindowMemory::fitRealFrame, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

} // namespace nubeska
