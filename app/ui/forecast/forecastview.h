#pragma once

#include "core/displaypicture.h"
#include "toolkit/zoomtransform.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace toolkit {
class IconView;
class ProgressRing;
class ZoomPanView;
} // namespace toolkit

namespace nubeska {

class BlendModeWidgetState;

/// The forecast area: follows the newest run of the loading sequence it is handed. While the
/// run is under way it shows the city's name and a progress indicator, after a failure the red
/// error icon, and after a success the chart under its mask in a zoom-and-pan view, once the
/// remote configuration is there. A fast two-finger swipe down asks for a reload.
///
/// The view keeps the outcome of one run while it follows the next: an error stays on screen
/// until the new run ends, a chart gives way to the loading layout at once.
class ForecastView : public QWidget
{
    Q_OBJECT
public:
    enum class Showing
    {
        Loading,
        Error,
        Chart
    };

    /// The chart's zoom limit.
    static constexpr qreal maxZoom = 5.0;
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

    // The chart's scale gesture handlers.
    void onScaleStart(int pointerCount);
    void onScaleUpdate(int pointerCount);
    void onScaleEnd(QPointF focalVelocity, qreal scaleVelocity);
    [[nodiscard]] bool twoFingers() const { return m_twoFingers; }

Q_SIGNALS:
    void showingChanged(nubeska::ForecastView::Showing showing);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Outcome
    {
        None,
        Picture,
        Error
    };

    /// Brings the content in line with the newest run's outcome.
    void build();
    void buildChart();
    void dropChart();
    void layoutChildren();

    std::function<void()> m_reload;
    Outcome m_outcome = Outcome::None;
    DisplayPicture m_picture;
    int m_runSerial = 0;
    QFuture<DisplayPicture> m_run;
    toolkit::ZoomTransform m_zoomState;
    bool m_twoFingers = false;
    Showing m_showing = Showing::Loading;

    QWidget *m_loading;
    QLabel *m_cityLabel;
    toolkit::ProgressRing *m_progress;
    toolkit::IconView *m_errorIcon;
    QPointer<toolkit::ZoomPanView> m_chartView;
    QPointer<BlendModeWidgetState> m_overlay;
};

} // namespace nubeska
