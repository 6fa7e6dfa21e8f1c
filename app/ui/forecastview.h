#pragma once

#include "core/displaypicture.h"

#include <QFuture>
#include <QWidget>

class QLabel;

namespace toolkit {
class IconView;
class ProgressRing;
} // namespace toolkit

namespace nubeska {

/// The forecast area: follows one run of the loading sequence. While the run is under way it
/// shows the city's name and a progress indicator, after a failure the red error icon, and after
/// a success the chart, scaled down (never up) to fit and centred.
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

    explicit ForecastView(QWidget *parent = nullptr);
    ~ForecastView() override;

    /// Follows `run` from now on; the earlier run, whose outcome nobody reads any more, is
    /// cancelled.
    void setRun(QFuture<DisplayPicture> run);

    [[nodiscard]] Showing showing() const { return m_showing; }
    [[nodiscard]] const DisplayPicture &picture() const { return m_picture; }
    /// Where the chart is drawn, in the view's coordinates.
    [[nodiscard]] QRect chartRect() const;

Q_SIGNALS:
    void showingChanged(nubeska::ForecastView::Showing showing);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void display(Showing what);
    void layoutChildren();

    Showing m_showing = Showing::Loading;
    DisplayPicture m_picture;
    int m_runSerial = 0;
    QFuture<DisplayPicture> m_run;
    QWidget *m_loading;
    QLabel *m_cityLabel;
    toolkit::ProgressRing *m_progress;
    toolkit::IconView *m_errorIcon;
};

} // namespace nubeska
