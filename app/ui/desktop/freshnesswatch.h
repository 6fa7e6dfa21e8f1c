// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/retryschedule.h"

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

namespace nubeska {

/// Keeps what the forecast area shows fresh, while `shown` is visible and not minimised:
///
/// - A chart loaded more than `maxAgeMillis` ago is reloaded, the way a resume would reload it.
///   Nothing is requested before that; after such a reload fails (with the chart kept, as for a
///   page answered with another status) the next try waits as long again.
/// - While a failure is on screen, it tries again on the retry schedule (core/retryschedule.h),
///   at once when the network comes back, and at once when the window is shown again. Every try
///   is the home screen's reload, so a try replaces the run before it. The watch only arms the
///   timers; the schedule decides.
class FreshnessWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxAgeMillis = qint64(30) * 60 * 1000;
    /// How often the age is looked at; the chart is at most this late.
    static constexpr int checkIntervalMillis = 60 * 1000;
    /// The waits between tries while a failure is on screen; the last one repeats.
    static constexpr auto retryDelaysSeconds = RetrySchedule::delaysSeconds;

    /// `lastLoadMillis` gives the time of the last successful load (0: none yet), on the clock
    /// of Clock::nowMillis(); `reload` is the home screen's reload.
    FreshnessWatch(QWidget *shown, std::function<qint64()> lastLoadMillis,
                   std::function<void()> reload);

    /// Looks at the chart's age now (the timer calls this); true when it reloaded.
    bool check();

    /// A new run is under way.
    void runStarted();
    /// The newest run has ended, with a chart or with the failure layout.
    void runEnded(bool failed);
    /// The planned retry is due (the retry timer calls this); true when it reloaded.
    bool retryDue();
    /// The network's reachability changed: back online, a failure on screen is tried at once.
    void reachabilityChanged(QNetworkInformation::Reachability reachability);

    [[nodiscard]] QTimer *timer() const { return m_timer; }
    /// Single shot, running while a retry is planned.
    [[nodiscard]] QTimer *retryTimer() const { return m_retryTimer; }
    [[nodiscard]] bool isFailureOnScreen() const { return m_schedule.isFailureOnScreen(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    [[nodiscard]] bool windowShown() const;
    void planRetry();
    void retryNow();
    void watchNetwork();

    QPointer<QWidget> m_shown;
    std::function<qint64()> m_lastLoadMillis;
    std::function<void()> m_reload;
    QTimer *m_timer;
    QTimer *m_retryTimer;
    qint64 m_lastReloadMillis = 0;

    RetrySchedule m_schedule;
    /// The window was hidden or minimised since it was last seen shown.
    bool m_wasHidden = false;
    bool m_networkWatched = false;
    QNetworkInformation::Reachability m_reachability = QNetworkInformation::Reachability::Unknown;
};

} // namespace nubeska
