// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/chartfreshness.h"
#include "core/chartstore.h"
#include "core/displaypicture.h"
#include "core/forecastlayout.h"
#include "core/storedchartdisplay.h"
#include "toolkit/zoomtransform.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace toolkit {
class IconView;
class ProgressRing;
class ZoomPanView;
} // namespace toolkit

namespace nubeska {

class BlendModeWidgetState;
class ChartFit;
class FailureNotice;
class FreshnessLine;

/// The forecast area: follows the newest run of the loading sequence it is handed. While the
/// run is under way it shows the city's name and a progress indicator, after a failure the red
/// error icon, and after a success the chart under its mask in a zoom-and-pan view, once the
/// remote configuration is there. A fast two-finger swipe down asks for a reload.
///
/// The view keeps the outcome of one run while it follows the next: an error stays on screen
/// until the new run ends. A chart stays too when the new run is for its place (a reload, a
/// resize, a setting), with a small ring turning beside the freshness line, and the run's end
/// replaces it or, failing, puts the strip over it; for another place it gives way to the
/// loading layout at once.
///
/// The failure layout says what went wrong and offers a button that tries again. When the
/// stored-chart source has a chart for the city, the failure layout shows it the way a fresh
/// chart is shown, under a strip that says which forecast it is; the showing stays `Error`.
/// Under every chart on screen a line tells its run and when it was received.
class ForecastView : public QWidget
{
    Q_OBJECT
public:
    using Showing = ForecastShowing;

    /// The chart's zoom limit.
    static constexpr qreal maxZoom = 5.0;
    /// Zoom factor of one key press; pan distance of one arrow press, in pixels.
    static constexpr qreal keyZoomStep = 1.25;
    static constexpr int keyPanStep = 50;
    /// The side of the ring that turns beside the freshness line while the chart on screen is
    /// loaded again.
    static constexpr int reloadRingSide = 16;
    /// Downward speed of the focal point (logical px/s) above which a two-finger swipe reloads.
    static constexpr qreal reloadSwipeSpeed = 1000.0;

    /// What the error icon says to a pointer's hover and to assistive technology.
    static inline const QString errorHint =
        QStringLiteral("Не удалось загрузить прогноз. Нажмите, чтобы повторить");

    /// `reload` is what a fast two-finger swipe down and a click on the error icon call.
    explicit ForecastView(std::function<void()> reload = {}, QWidget *parent = nullptr);
    ~ForecastView() override;

    /// Follows `run` from now on, with a new zoom state; the run it followed before, whose
    /// outcome nobody reads any more, is cancelled.
    void setRun(QFuture<DisplayPicture> run);

    [[nodiscard]] Showing showing() const { return m_showing; }
    /// The picture of the newest run, once it has completed with one.
    [[nodiscard]] const DisplayPicture &picture() const { return m_picture; }
    /// The newest run's chart is ready but was kept behind the loading layout for want of the
    /// remote configuration.
    [[nodiscard]] bool isChartHeldBack() const;

    /// While the chart is shown: its zoom-and-pan view and the overlay over the chart.
    [[nodiscard]] toolkit::ZoomPanView *chartView() const;
    [[nodiscard]] BlendModeWidgetState *overlay() const;
    /// Where the chart stands, in the view's coordinates, zoom and pan included.
    [[nodiscard]] QRectF chartRect() const;

    /// A chart (fresh or stored) is on screen under its mask.
    [[nodiscard]] bool isChartShown() const;
    /// The chart as shown, banner crop and mask included, at the chart's own pixel size
    /// (whatever the zoom and the fit); null while no chart is shown.
    [[nodiscard]] QImage chartAsShown() const;
    /// The run of the chart on screen (yyyyMMddhh); empty while none is shown.
    [[nodiscard]] QString shownRunStamp() const;
    /// Shows the chart at the largest size the area holds (scaled up too), or at its own size,
    /// scaled down only where the area is smaller. Zoom and pan start from that size.
    void setFitToWindow(bool fit);
    /// Where a menu opened from the keyboard stands: at the chart's centre, or the area's, in
    /// global coordinates.
    [[nodiscard]] QPoint contextMenuPoint() const;

    /// Where a failed run looks for a stored chart of the current city (none when unset).
    void setStoredChartSource(std::function<std::optional<StoredChart>()> source);
    /// When the chart of a successful run was received (ms since the epoch); unset: when the run
    /// ended.
    void setReceivedTimeSource(std::function<qint64()> source);
    /// The stored chart the failure layout shows, if any.
    [[nodiscard]] const std::optional<StoredChart> &storedChart() const { return m_stored; }
    /// The failure layout's words and button: under the error icon, or the strip over a stored
    /// chart.
    [[nodiscard]] FailureNotice *failureCaption() const { return m_caption; }
    [[nodiscard]] FailureNotice *storedChartStrip() const { return m_strip; }
    [[nodiscard]] FreshnessLine *freshnessLine() const { return m_freshness; }
    /// Turns while a run for the place on screen is under way and its chart stays.
    [[nodiscard]] toolkit::ProgressRing *reloadRing() const { return m_reloadRing; }
    /// A run for the place whose chart is on screen is under way, and the chart stays meanwhile.
    [[nodiscard]] bool isReloading() const { return m_reloading; }
    /// Writes the freshness line, the strip and the chart's description for the clock's time
    /// now (a timer does this every minute while a stored chart is shown).
    void refreshFreshness();

    /// The keys' zoom and pan: around the chart's centre, by a step; back to the start. Nothing
    /// while no chart is shown.
    void zoomByKey(qreal factor);
    void panByKey(QPointF delta);
    void resetZoom();

    // The chart's scale gesture handlers.
    void onScaleStart(int pointerCount);
    void onScaleUpdate(int pointerCount);
    void onScaleEnd(QPointF focalVelocity, qreal scaleVelocity);
    [[nodiscard]] bool twoFingers() const { return m_twoFingers; }

Q_SIGNALS:
    void showingChanged(nubeska::ForecastView::Showing showing);
    /// The newest run has ended and its outcome is on screen; `failed`: the failure layout.
    void runEnded(bool failed);
    /// A double click or double tap on the chart.
    void chartDoubleTapped();
    /// A chart came on screen under its mask, or went.
    void chartShownChanged(bool shown);
    /// The right button asks for the area's menu at `globalPos`.
    void contextMenuRequested(QPoint globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    /// Brings the content in line with the newest run's outcome.
    void build();
    void runFailed(chartfreshness::FailureCause cause);
    /// Shows `picture` under the mask for a chart of `sourceSize` (its size as it came).
    void buildChart(const DisplayPicture &picture, QSize sourceSize);
    void dropChart();
    void layoutChildren();
    /// What a run's end leaves for the freshness line and the failure layout.
    void takeOutcomeDetails(bool failed);
    /// Shows the stored chart (built anew only when it differs from the one on screen).
    void buildStoredChart();
    void updateChartDescription();
    /// Tells whether a chart is shown, when that changed.
    void noteChartShown();

    std::function<void()> m_reload;
    RunOutcome m_outcome = RunOutcome::None;
    DisplayPicture m_picture;
    int m_runSerial = 0;
    QFuture<DisplayPicture> m_run;
    /// The chart's size as it came, before any cut: what its mask is chosen by.
    QSize m_pictureSourceSize;
    /// The grid point (row, column) of the chart on screen.
    std::optional<std::pair<QString, QString>> m_shownPlace;
    bool m_reloading = false;
    chartfreshness::FailureCause m_failureCause = chartfreshness::FailureCause::NoConnection;
    toolkit::ZoomTransform m_zoomState;
    bool m_twoFingers = false;
    Showing m_showing = Showing::Loading;

    QWidget *m_loading;
    QLabel *m_cityLabel;
    toolkit::ProgressRing *m_progress;
    toolkit::IconView *m_errorIcon;
    QPointer<toolkit::ZoomPanView> m_chartView;
    QPointer<BlendModeWidgetState> m_overlay;
    QPointer<ChartFit> m_chartFit;
    /// The picture under the overlay, as it was handed to it.
    DisplayPicture m_shownPicture;
    bool m_chartShown = false;

    std::function<std::optional<StoredChart>()> m_storedChartSource;
    std::function<qint64()> m_receivedTimeSource;
    std::optional<StoredChart> m_stored;
    /// The stored chart as shown (cut by the banner setting), and the key of the one built.
    std::optional<StoredChartDisplay> m_storedDisplay;
    QString m_builtStoredKey;
    /// The chart in memory that the chart view on screen shows, if it shows that one.
    DisplayPicture m_builtPicture;
    /// The run and receive time of the chart of the newest successful run.
    QString m_chartRunStamp;
    qint64 m_chartReceivedMillis = 0;
    FailureNotice *m_caption;
    FailureNotice *m_strip;
    FreshnessLine *m_freshness;
    toolkit::ProgressRing *m_reloadRing;
};

} // namespace nubeska
