// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/freshnesswatch.h"

#include "core/clock.h"
#include "core/global.h"

#include <QEvent>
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
    , m_retryTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("freshnessWatch"));
    m_timer->setInterval(checkIntervalMillis);
    connect(m_timer, &QTimer::timeout, this, [this] { (void)check(); });
    m_timer->start();
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setObjectName(QStringLiteral("retryTimer"));
    connect(m_retryTimer, &QTimer::timeout, this, [this] { (void)retryDue(); });
    // Hiding and minimising are events of the top-level window, so the filter goes there. It is
    // installed once, on the window `shown` has now, so `shown` must already be in its place.
    if (shown)
        shown->window()->installEventFilter(this);
}

bool FreshnessWatch::windowShown() const
{
    // Qt counts a minimised window as visible, so that state is asked for separately.
    return m_shown && m_shown->isVisible() && !m_shown->window()->isMinimized();
}

bool FreshnessWatch::check()
{
    // A failure on screen has retries of its own.
    if (m_schedule.isFailureOnScreen() || !windowShown())
        return false;
    const qint64 lastLoad = m_lastLoadMillis();
    if (lastLoad == 0)
        return false;
    const qint64 now = Clock::nowMillis();
    // The age runs from the later of the last good load and the last reload from here. With a load
    // at 10:00 and a failed reload at 10:31, the next try comes only after 11:01. An age of
    // exactly 30 minutes is not yet too old.
    if (now - std::max(lastLoad, m_lastReloadMillis) <= maxAgeMillis)
        return false;
    m_lastReloadMillis = now;
    m_reload();
    return true;
}

void FreshnessWatch::runStarted()
{
    m_schedule.runStarted();
    m_retryTimer->stop();
}

void FreshnessWatch::runEnded(bool failed)
{
    // False means there is nothing to retry, so a retry still planned is cancelled.
    if (!m_schedule.runEnded(failed)) {
        m_retryTimer->stop();
        return;
    }
    watchNetwork();
    // While hidden nothing is planned: showing the window again tries at once.
    if (windowShown())
        planRetry();
}

void FreshnessWatch::planRetry()
{
    const int seconds = m_schedule.nextDelaySeconds();
    debugPrintEx(QStringLiteral("-> Retry in ") + QString::number(seconds) + QStringLiteral(" s"));
    m_retryTimer->start(seconds * 1000);
}

bool FreshnessWatch::retryDue()
{
    // This can also be called without the timer having fired; a retry still planned would then
    // come on top of this one.
    m_retryTimer->stop();
    // A retry that falls due while the window is hidden or minimised is dropped, not postponed;
    // eventFilter makes up for it when the window is back.
    if (!m_schedule.isFailureOnScreen() || !windowShown())
        return false;
    retryNow();
    return true;
}

void FreshnessWatch::retryNow()
{
    // The network or the window may bring the try forward, so the planned one must not follow it.
    m_retryTimer->stop();
    m_schedule.tryAsked();
    m_reload();
}

void FreshnessWatch::reachabilityChanged(QNetworkInformation::Reachability reachability)
{
    // Only a step into Online counts: Local to Online tries again, Online reported twice does not.
    const bool cameBack = reachability == QNetworkInformation::Reachability::Online &&
                          m_reachability != QNetworkInformation::Reachability::Online;
    m_reachability = reachability;
    if (cameBack && m_schedule.isFailureOnScreen() && !m_schedule.isRunUnderWay() && windowShown())
        retryNow();
}

void FreshnessWatch::watchNetwork()
{
    // Loaded at the first failure, not at start: a working service never needs it. Without a
    // backend the timer alone tries again.
    if (m_networkWatched)
        return;
    // Set before the backend is loaded, so a platform without one is asked only once.
    m_networkWatched = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *info = QNetworkInformation::instance();
    // Starting from the present state keeps a first report of Online from passing for a return
    // when the network was there all along.
    m_reachability = info->reachability();
    connect(info, &QNetworkInformation::reachabilityChanged, this,
            &FreshnessWatch::reachabilityChanged);
}

bool FreshnessWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_shown || watched != m_shown->window())
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Hide ||
        (type == QEvent::WindowStateChange && m_shown->window()->isMinimized())) {
        // Maximising also comes as a state change; this flag is what lets a later event count as a
        // return.
        m_wasHidden = true;
    } else if ((type == QEvent::Show || type == QEvent::WindowStateChange) && m_wasHidden) {
        // Shown again with a failure on screen: try at once (once the window is back for good).
        QTimer::singleShot(0, this, [this] {
            // Show and a state change may each queue this call for the same return: the first to
            // run clears the flag and the others stop here. If the window has gone again
            // meanwhile, the flag stays set for the next return.
            if (!m_wasHidden || !windowShown())
                return;
            m_wasHidden = false;
            if (m_schedule.isFailureOnScreen() && !m_schedule.isRunUnderWay())
                retryNow();
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nubeska
