// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "nextframe.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace toolkit {

namespace {

/// Watches a window for its next painted frame, then hands the callback to the event loop. The
/// paint may reach any widget of the window (opaque children keep it from the window itself),
/// so the watch is on the application.
class FrameWatcher : public QObject
{
    Q_OBJECT

public:
    FrameWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget)
        , m_window(widget->window())
        , m_callback(std::move(callback))
    {
        qApp->installEventFilter(this);
        // Updating a widget that opaque children cover paints nothing at all; the widget on top
        // at the window's centre gets painted for sure.
        QWidget *top = m_window->childAt(m_window->rect().center());
        (top ? top : widget)->update();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_callback) {
            auto *painted = qobject_cast<QWidget *>(watched);
            if (painted && painted->window() == m_window) {
                qApp->removeEventFilter(this);
                QTimer::singleShot(0, parent(), [callback = std::move(m_callback)] { callback(); });
                m_callback = nullptr;
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_callback;
};

} // namespace

void afterNextFrame(QWidget *widget, std::function<void()> callback)
{
    new FrameWatcher(widget, std::move(callback));
}

} // namespace toolkit

#include "nextframe.moc"
