// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace nubeska {

/// Where a window stood and whether it was maximised.
struct WindowPlacement
{
    QRect geometry; ///< the normal (not maximised) geometry, without the frame
    bool maximized = false;
};

/// Keeps the main window's size, position and maximised state across runs, in a file of its own
/// (not the preference file): $XDG_STATE_HOME/brannik/nubeska-window.conf, with
/// ~/.local/state in place of an unset XDG_STATE_HOME.
///
/// The file is read through readSmallFile(), only when it is a regular file of at most
/// `maxFileSize` bytes, as INI text (initext, like the preference file), and every value is
/// brought within `maxCoordinate` before use. It is written whole by replaceSmallFile(), into a
/// new file that then takes the old one's name, so a symbolic link in its place is replaced,
/// never written through, and a regular file too large to be read is replaced like any other;
/// anything else in its place (a FIFO, a directory, a device), or a file the user made read-only,
/// is left alone, with a line in the log.
class WindowMemory : public QObject
{
    Q_OBJECT
public:
    /// The smallest window in which the heading, the chart and the floating buttons still fit.
    static constexpr QSize minimumSize{360, 420};
    /// The first window's size, when the screen allows it.
    static constexpr QSize defaultSize{1000, 700};
    /// How much of a kept window must lie on some screen for it to come back where it was.
    static constexpr QSize minimumVisible{120, 60};
    /// The file holds five short lines.
    static constexpr qint64 maxFileSize = 64 * 1024;
    /// No screen reaches this far: positions and sizes are kept within it, so none of the
    /// arithmetic on them can overflow.
    static constexpr int maxCoordinate = 1 << 16;

    [[nodiscard]] static QString defaultFile();

    /// The window manager's frame around the window (title bar above), as assumed before the
    /// window is first shown and the real one is known.
    static constexpr QMargins assumedFrame{4, 32, 4, 4};

    /// Where a window kept at `saved` opens, given the screens' available areas and the
    /// primary one's: on the screen where enough of it lies, else centred on the primary screen;
    /// in either case, frame and title bar included, wholly inside that screen's area, shrunk
    /// only as far as needed and otherwise moved in. `saved` and the result are the geometry
    /// without the frame.
    /// `saved` must lie within `maxCoordinate` (read() sees to it).
    [[nodiscard]] static QRect placement(const std::optional<QRect> &saved,
                                         const QList<QRect> &available, const QRect &primary,
                                         const QMargins &frame = assumedFrame);

    /// Keeps the place of `window` in `file`; its place is written when it closes and when the
    /// application quits.
    explicit WindowMemory(QWidget *window, QString file = defaultFile());

    /// Brings `window` to its kept place (or the first window's), sets its minimum size and, if
    /// it was, its maximised state. Call before showing it. Once shown, as soon as the window
    /// manager's real frame is known, the window is fitted again with that frame, once, so that
    /// the whole frame lies on the screen whatever frame the manager draws.
    void restore();
    /// Writes the window's place now.
    void save() const;

    [[nodiscard]] std::optional<WindowPlacement> read() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    /// The fit again with the real frame, once the window manager has framed the window.
    void fitRealFrame();

    QPointer<QWidget> m_window;
    QString m_file;
    bool m_fitPending = false;
    /// How often, and how far apart, the frame is looked for after the first show: the manager
    /// frames a window within moments, and tells no event of its own when it does.
    static constexpr int maxFrameChecks = 50;
    static constexpr int frameCheckMillis = 100;
    int m_frameChecks = 0;
};

} // namespace nubeska
