#include "buildablewidget.h"

#include <QEvent>
#include <QPointer>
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

/// Watches one widget for its next paint, then hands the callback to the event loop.
class FrameWatcher : public QObject
{
public:
    FrameWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget)
        , m_callback(std::move(callback))
    {
        widget->installEventFilter(this);
        widget->update();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, parent(), [callback = std::move(m_callback)] { callback(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_callback;
};

} // namespace

void afterNextFrame(QWidget *widget, std::function<void()> callback)
{
    new FrameWatcher(widget, std::move(callback));
}

} // namespace toolkit
