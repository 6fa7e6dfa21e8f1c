#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;
class QWidget;

namespace nubeska {

/// Keeps a chart that stays on screen fresh: while `shown` is visible and not minimised, a chart
/// loaded more than `maxAgeMillis` ago is reloaded, the way a resume would reload it. Nothing is
/// requested before that, and without a chart loaded once nothing is reloaded (the error icon
/// takes a click for that). After a reload that fails the next try waits as long again.
class FreshnessWatch : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxAgeMillis = qint64(30) * 60 * 1000;
    /// How often the age is looked at; the chart is at most this late.
    static constexpr int checkIntervalMillis = 60 * 1000;

    /// `lastLoadMillis` gives the time of the last successful load (0: none yet), on the clock
    /// of Clock::nowMillis(); `reload` is the home screen's reload.
    FreshnessWatch(QWidget *shown, std::function<qint64()> lastLoadMillis,
                   std::function<void()> reload);

    /// Looks at the chart's age now (the timer calls this); true when it reloaded.
    bool check();

    [[nodiscard]] QTimer *timer() const { return m_timer; }

private:
    QPointer<QWidget> m_shown;
    std::function<qint64()> m_lastLoadMillis;
    std::function<void()> m_reload;
    QTimer *m_timer;
    qint64 m_lastReloadMillis = 0;
};

} // namespace nubeska
