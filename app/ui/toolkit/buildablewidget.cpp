#include "buildablewidget.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>

namespace toolkit {

BuildableWidget::BuildableWidget(QWidget *parent)
    : QWidget(parent)
{
}

void BuildableWidget::setState(const std::function<void()> &change)
{
    if (change)
        change();
    markNeedsBuild();
}

void BuildableWidget::markNeedsBuild()
{
    if (m_buildPending)
        return;
    m_buildPending = true;
    QMetaObject::invokeMethod(this, &BuildableWidget::runBuild, Qt::QueuedConnection);
}

void BuildableWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Window systems repeat sizes (on show, on expose); only a new size needs a new build.
    if (event->size() != m_builtSize)
        markNeedsBuild();
}

void BuildableWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_buildWhenShown) {
        m_buildWhenShown = false;
        markNeedsBuild();
    }
}

void BuildableWidget::runBuild()
{
    m_buildPending = false;
    if (!isVisible()) {
        m_buildWhenShown = true;
        return;
    }
    ++m_buildCount;
    build();
    Q_EMIT built();
}

namespace {

/// Watches a window for its next painted frame, then hands the callback to the event loop. The
/// paint may reach any widget of the window (opaque children keep it from the window itself),
/// so the watch is on the application.
class FrameWatcher : public QObject
{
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
