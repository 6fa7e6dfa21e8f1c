#include "desktop/freshnesswatch.h"

#include "core/clock.h"

#include <QTimer>
#include <QWidget>

namespace nubeska {

FreshnessWatch::FreshnessWatch(QWidget *shown, std::function<qint64()> lastLoadMillis,
                               std::function<void()> reload)
    : QObject(shown)
    , m_shown(shown)
    , m_lastLoadMillis(std::move(lastLoadMillis))
    , m_reload(std::move(reload))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("freshnessWatch"));
    m_timer->setInterval(checkIntervalMillis);
    connect(m_timer, &QTimer::timeout, this, [this] { (void)check(); });
    m_timer->start();
}

bool FreshnessWatch::check()
{
    if (!m_shown || !m_shown->isVisible() || m_shown->window()->isMinimized())
        return false;
    const qint64 lastLoad = m_lastLoadMillis();
    if (lastLoad == 0)
        return false;
    const qint64 now = Clock::nowMillis();
    if (now - std::max(lastLoad, m_lastReloadMillis) <= maxAgeMillis)
        return false;
    m_lastReloadMillis = now;
    m_reload();
    return true;
}

} // namespace nubeska
