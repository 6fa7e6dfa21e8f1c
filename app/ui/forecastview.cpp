/*
 * Shows one run at a time as a loading layer, an error icon or a chart. setRun() attaches
 * continuations to the future, and their outcome goes through display(), which records the state,
 * switches the child widgets, asks for a repaint and emits showingChanged. The loading layer and
 * the icon are child widgets placed by layoutChildren(), while paintEvent() draws the chart
 * straight from the stored picture.
 */
#include "forecastview.h"

#include "core/appstate.h"
#include "core/loadingsequence.h"
#include "toolkit/materialicon.h"
#include "toolkit/progressring.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace nubeska {

ForecastView::ForecastView(QWidget *parent)
    : QWidget(parent)
    , m_loading(new QWidget(this))
    , m_cityLabel(new QLabel(m_loading))
    , m_progress(new toolkit::ProgressRing(toolkit::theme::white, m_loading))
    , m_errorIcon(
          new toolkit::IconView({QStringLiteral("error_outline"), 60, toolkit::theme::red}, this))
{
    setObjectName(QStringLiteral("forecastArea"));
    m_loading->setObjectName(QStringLiteral("loadingLayout"));
    m_cityLabel->setObjectName(QStringLiteral("loadingCity"));
    m_cityLabel->setAlignment(Qt::AlignCenter);
    m_cityLabel->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    m_progress->setFixedSize(60, 60);
    m_errorIcon->setObjectName(QStringLiteral("errorIcon"));

    auto *column = new QVBoxLayout(m_loading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_cityLabel, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);

    display(Showing::Loading);
}

ForecastView::~ForecastView()
{
    cancelRun(m_run);
}

void ForecastView::setRun(QFuture<DisplayPicture> run)
{
    cancelRun(m_run);
    m_run = run;
    // The continuations below capture this number. If run 1 ends after run 2 was set, its 1 no
    // longer equals m_runSerial, so its late outcome is dropped.
    const int serial = ++m_runSerial;
    // An earlier error stays until this run ends; an earlier chart gives way to the loading view.
    if (m_showing == Showing::Chart)
        display(Showing::Loading);
    // Runs are never cancelled and may outlive this view, so the view is held weakly (a
    // continuation context that dies first is an assertion in Qt 6.4).
    run.then([view = QPointer(this), serial](const DisplayPicture &picture) {
           if (!view || serial != view->m_runSerial)
               return;
           view->m_picture = picture;
           view->display(configData ? Showing::Chart : Showing::Loading);
       })
        .onFailed([view = QPointer(this), serial] {
            // A failed run skips the handler above and ends here. m_picture keeps any earlier
            // chart.
            if (view && serial == view->m_runSerial)
                view->display(Showing::Error);
        });
}

QRect ForecastView::chartRect() const
{
    if (m_picture.isNull())
        return {};
    // In a 400x300 view an 800x400 picture shrinks to 400x200 and sits at (0, 50); a 200x100 one
    // keeps its size and sits at (100, 100).
    QSize size = m_picture.size();
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void ForecastView::paintEvent(QPaintEvent *)
{
    // m_picture can still hold an earlier chart during loading or after an error, so the state
    // decides, not the picture.
    if (m_showing != Showing::Chart)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(chartRect(), m_picture.image());
}

void ForecastView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ForecastView::display(Showing what)
{
    m_showing = what;
    // The name is read again at each change of state, so it follows the current city.
    m_cityLabel->setText(cityName);
    m_loading->setVisible(what == Showing::Loading);
    m_errorIcon->setVisible(what == Showing::Error);
    layoutChildren();
    update();
    Q_EMIT showingChanged(what);
}

void ForecastView::layoutChildren()
{
    m_loading->setGeometry(rect());
    m_errorIcon->move((width() - m_errorIcon->width()) / 2, (height() - m_errorIcon->height()) / 2);
}

} // namespace nubeska
