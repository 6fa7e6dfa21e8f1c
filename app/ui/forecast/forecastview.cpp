// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/forecastview.h"

#include "base/accessibility.h"
#include "core/appstate.h"
#include "core/chartfreshness.h"
#include "core/chartmask.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/httpclient.h"
#include "core/loadingsequence.h"
#include "forecast/blendmodewidget.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/failurenotice.h"
#include "forecast/freshnessline.h"
#include "toolkit/materialicon.h"
#include "toolkit/progressring.h"
#include "toolkit/roundbutton.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace nubeska {

namespace {

/// Room at the area's right end for the menu button (20 px from the corner, 56 wide) and a gap.
constexpr int menuButtonRoom = 20 + toolkit::RoundButton::side + 16;

/// The chart's display element: the picture stretched over the element. Drawn from the
/// picture's own pixels through whatever scale the painter carries, so a zoomed chart stays
/// sharp instead of being an enlarged copy of a smaller rendering.
class ChartPicture : public QWidget
{
    Q_OBJECT
public:
    explicit ChartPicture(DisplayPicture picture)
        : m_picture(std::move(picture))
    {
        setObjectName(QStringLiteral("chartPicture"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_picture.image());
    }

private:
    DisplayPicture m_picture;
};

} // namespace

/// Holds the overlay at the chart's own size, scaled down (never up) to fit with its aspect
/// ratio kept, centred; fitted to the window, at the largest size that fits. The freshness line's
/// row at the bottom is kept clear of it.
class ChartFit : public QWidget
{
    Q_OBJECT
public:
    ChartFit(QSize chartSize, bool fit, int bottomReserve)
        : m_chartSize(chartSize)
        , m_fit(fit)
        , m_bottomReserve(bottomReserve)
    {
        setObjectName(QStringLiteral("chartFit"));
    }

    void setChild(QWidget *child)
    {
        m_child = child;
        layoutChild();
    }

    void setFit(bool fit)
    {
        if (fit == m_fit)
            return;
        m_fit = fit;
        layoutChild();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        layoutChild();
    }

private:
    void layoutChild()
    {
        if (!m_child)
            return;
        const QSize room(width(), std::max(1, height() - m_bottomReserve));
        QSize size = m_chartSize;
        if (m_fit || size.width() > room.width() || size.height() > room.height())
            size.scale(room, Qt::KeepAspectRatio);
        // Centred in the whole area where that leaves the reserved row free, else right above it.
        const int y = std::min((height() - size.height()) / 2, room.height() - size.height());
        m_child->setGeometry(QRect(QPoint((width() - size.width()) / 2, std::max(0, y)), size));
    }

    QSize m_chartSize;
    bool m_fit;
    int m_bottomReserve;
    QPointer<QWidget> m_child;
};

ForecastView::ForecastView(std::function<void()> reload, QWidget *parent)
    : QWidget(parent)
    , m_reload(std::move(reload))
    , m_loading(new QWidget(this))
    , m_cityLabel(new QLabel(m_loading))
    , m_progress(new toolkit::ProgressRing(toolkit::theme::white, m_loading))
    , m_errorIcon(
          new toolkit::IconView({QStringLiteral("error_outline"), 60, toolkit::theme::red}, this))
    , m_caption(new FailureNotice(FailureNotice::Form::Caption, m_reload, this))
    , m_strip(new FailureNotice(FailureNotice::Form::Strip, m_reload, this))
    , m_freshness(new FreshnessLine(this))
    , m_reloadRing(new toolkit::ProgressRing(toolkit::theme::white, this))
{
    setObjectName(QStringLiteral("forecastArea"));
    m_loading->setObjectName(QStringLiteral("loadingLayout"));
    m_cityLabel->setObjectName(QStringLiteral("loadingCity"));
    m_cityLabel->setAlignment(Qt::AlignCenter);
    m_cityLabel->setStyleSheet(QStringLiteral("color: white; font-size: 18px; font-weight: 700;"));
    m_progress->setFixedSize(60, 60);
    m_reloadRing->setObjectName(QStringLiteral("reloadRing"));
    m_reloadRing->setAccessibleName(QStringLiteral("Обновление прогноза"));
    m_reloadRing->setFixedSize(reloadRingSide, reloadRingSide);
    m_reloadRing->hide();
    m_errorIcon->setObjectName(QStringLiteral("errorIcon"));
    m_errorIcon->setToolTip(errorHint);
    m_errorIcon->setAccessibleName(QStringLiteral("Ошибка"));
    m_errorIcon->setAccessibleDescription(errorHint);
    m_errorIcon->setCursor(Qt::PointingHandCursor);
    m_errorIcon->installEventFilter(this);

    auto *column = new QVBoxLayout(m_loading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_cityLabel, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The line's minute also ages the strip and the chart's description.
    connect(m_freshness, &FreshnessLine::textChanged, this, &ForecastView::refreshFreshness);

    build();
}

ForecastView::~ForecastView()
{
    // Whatever the run still does is for nobody now; the new serial keeps its end away from the
    // view being torn down.
    ++m_runSerial;
    cancelRun(m_run);
}

void ForecastView::setRun(QFuture<DisplayPicture> run)
{
    const int serial = ++m_runSerial;
    // The run followed until now is replaced: its requests stop, and its end (counted under an
    // old serial) is ignored.
    cancelRun(m_run);
    m_run = run;
    // A run for the place whose chart is on screen keeps that chart, zoom and pan included, until
    // it ends. For another place an earlier error stays until the run ends, and an earlier chart
    // gives way to the loading view.
    m_reloading = m_chartView && m_shownPlace == std::pair(cityRow, cityCol);
    if (!m_reloading) {
        m_zoomState = toolkit::ZoomTransform();
        if (m_outcome == RunOutcome::Picture) {
            m_outcome = RunOutcome::None;
            m_picture = {};
        }
    }
    build();
    // Runs may outlive this view, so the view is held weakly (a continuation context that dies
    // first is an assertion in Qt 6.4). A run that ends without an outcome counts as failed, so
    // that it cannot leave the spinner turning.
    run.onCanceled(
           []() -> DisplayPicture { throw std::runtime_error("run ended without outcome"); })
        .then([view = QPointer(this), serial](const DisplayPicture &picture) {
            if (!view || serial != view->m_runSerial)
                return;
            view->m_reloading = false;
            view->m_outcome = RunOutcome::Picture;
            view->m_picture = picture;
            view->m_pictureSourceSize = QSize(int(imageWidth), int(imageHeight));
            view->takeOutcomeDetails(false);
            view->build();
            Q_EMIT view->runEnded(false);
        })
        .onFailed([view = QPointer(this), serial](const HttpError &error) {
            if (view && serial == view->m_runSerial)
                view->runFailed(error.kind() == HttpError::Kind::NoConnection
                                    ? chartfreshness::FailureCause::NoConnection
                                    : chartfreshness::FailureCause::ServiceError);
        })
        .onFailed([view = QPointer(this), serial] {
            // Anything else the service sent led to no picture.
            if (view && serial == view->m_runSerial)
                view->runFailed(chartfreshness::FailureCause::ServiceError);
        });
}

void ForecastView::runFailed(chartfreshness::FailureCause cause)
{
    m_reloading = false;
    m_failureCause = cause;
    m_outcome = RunOutcome::Error;
    takeOutcomeDetails(true);
    build();
    Q_EMIT runEnded(true);
}

bool ForecastView::isChartHeldBack() const
{
    // Decided by what was built, not by the configuration now: the configuration may just have
    // arrived, with the chart still behind the loading layout.
    return m_outcome == RunOutcome::Picture && m_showing != Showing::Chart;
}

bool ForecastView::isChartShown() const
{
    return m_chartView && m_overlay && m_overlay->isMaskReady();
}

QImage ForecastView::chartAsShown() const
{
    if (!isChartShown())
        return {};
    // Painted the way the overlay paints the screen, without the view's scale: the picture
    // itself, then the mask stretched over it.
    const QImage &chart = m_shownPicture.image();
    QImage shown = chart.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_overlay->painter()->paint(painter, QSizeF(shown.size()));
    }
    return shown.convertToFormat(chart.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

QString ForecastView::shownRunStamp() const
{
    if (!m_chartView)
        return {};
    return m_stored && !m_builtStoredKey.isEmpty() ? m_stored->runStamp : m_chartRunStamp;
}

void ForecastView::setFitToWindow(bool fit)
{
    if (m_chartFit)
        m_chartFit->setFit(fit);
}

QPoint ForecastView::contextMenuPoint() const
{
    const QRectF chart = chartRect() & QRectF(rect());
    return mapToGlobal(chart.isEmpty() ? rect().center() : chart.center().toPoint());
}

void ForecastView::contextMenuEvent(QContextMenuEvent *event)
{
    // The keyboard's context menu keys are the context menu action's own shortcuts; answering
    // their event too would open the menu twice.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT contextMenuRequested(event->globalPos());
}

void ForecastView::noteChartShown()
{
    const bool shown = isChartShown();
    if (shown == m_chartShown)
        return;
    m_chartShown = shown;
    Q_EMIT chartShownChanged(shown);
}

toolkit::ZoomPanView *ForecastView::chartView() const
{
    return m_chartView;
}

BlendModeWidgetState *ForecastView::overlay() const
{
    return m_overlay;
}

QRectF ForecastView::chartRect() const
{
    if (!m_chartView || !m_overlay)
        return {};
    const QRectF inContent(m_overlay->geometry());
    const toolkit::ZoomTransform zoom = m_chartView->transformState();
    return QRectF(zoom.mapToView(inContent.topLeft()), zoom.mapToView(inContent.bottomRight()))
        .translated(m_chartView->pos());
}

void ForecastView::zoomByKey(qreal factor)
{
    if (m_chartView)
        m_chartView->zoomAroundCentre(factor);
}

void ForecastView::panByKey(QPointF delta)
{
    if (m_chartView)
        m_chartView->panBy(delta);
}

void ForecastView::resetZoom()
{
    if (m_chartView)
        m_chartView->resetTransform();
}

void ForecastView::onScaleStart(int pointerCount)
{
    if (pointerCount == 2)
        m_twoFingers = true;
}

void ForecastView::onScaleUpdate(int pointerCount)
{
    if (pointerCount == 2)
        m_twoFingers = true;
}

void ForecastView::onScaleEnd(QPointF focalVelocity, qreal scaleVelocity)
{
    if (m_twoFingers && scaleVelocity != 0) {
        if (focalVelocity.y() > reloadSwipeSpeed) {
            if (m_reload)
                m_reload();
            debugPrintEx(QStringLiteral(">>> Swipe Down (Reload) <<<"));
        } else {
            debugPrintEx(QStringLiteral(">>> Swipe Down <<<"));
        }
    }
    m_twoFingers = false;
}

void ForecastView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

bool ForecastView::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the error icon tries again.
    if (watched == m_errorIcon && event->type() == QEvent::MouseButtonPress)
        return true; // the release that follows comes here too
    if (watched == m_errorIcon && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            m_errorIcon->rect().contains(mouse->position().toPoint())) {
            if (m_reload)
                m_reload();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ForecastView::build()
{
    m_twoFingers = false;
    const ForecastLayout layout =
        forecastLayout(m_outcome, configData.has_value(), m_stored && m_storedDisplay);
    const Showing what = layout.showing;

    if (what == Showing::Chart) {
        // The chart in memory, measured when it came; not the stored chart shown before it. One
        // already on screen stays as it is.
        if (!m_chartView || !m_builtStoredKey.isEmpty() || !m_builtPicture.isSameElement(m_picture))
            buildChart(m_picture, m_pictureSourceSize);
        m_builtPicture = m_picture;
    } else if (layout.storedChart)
        buildStoredChart();
    else
        dropChart();
    m_cityLabel->setText(cityName);
    m_loading->setVisible(what == Showing::Loading);
    m_errorIcon->setVisible(layout.errorIcon());
    m_caption->setVisible(layout.errorIcon());
    m_strip->setVisible(layout.storedChart);
    if (what == Showing::Chart)
        m_freshness->setChart(m_chartRunStamp, m_chartReceivedMillis, false);
    else if (layout.storedChart)
        m_freshness->setChart(m_stored->runStamp, m_stored->receivedMillis, true);
    m_freshness->setVisible(layout.chart());
    if (!m_freshness->isVisible())
        m_freshness->timer()->stop();
    m_reloadRing->setVisible(m_reloading && layout.chart());
    refreshFreshness();
    layoutChildren();

    const bool changed = what != m_showing;
    m_showing = what;
    if (changed)
        Q_EMIT showingChanged(what);
    noteChartShown();
}

void ForecastView::buildChart(const DisplayPicture &picture, QSize sourceSize)
{
    dropChart();
    const ChartMask mask = chartMaskFor(sourceSize.width(), sourceSize.height(), adsRemoved);
    for (const QString &line : mask.logLines())
        debugPrintEx(line);

    auto *fit = new ChartFit(picture.size(), fitToWindow, m_freshness->reservedHeight());
    m_overlay = BlendModeWidget(mask.asset, new ChartPicture(picture),
                                QPainter::CompositionMode_SourceOver, mask.verticalAmendment)
                    .createState(fit);
    fit->setChild(m_overlay);
    m_chartFit = fit;
    m_shownPicture = picture;
    connect(m_overlay, &BlendModeWidgetState::maskReady, this, &ForecastView::noteChartShown);

    auto *view = new toolkit::ZoomPanView(this);
    view->setObjectName(QStringLiteral("chartView"));
    // The role first: naming the view may already make its accessible interface.
    accessibility::setRole(view, QAccessible::Chart);
    view->setAccessibleName(QStringLiteral("Метеограмма"));
    view->setAccessibleDescription(accessibility::chartDescription(cityName, forecastRunDate));
    view->setGeometry(rect());
    view->setMaxScale(maxZoom);
    view->setContent(fit);
    view->setTransformState(m_zoomState);
    connect(view, &toolkit::ZoomPanView::transformChanged, this, [this, view] {
        if (view == m_chartView)
            m_zoomState = view->transformState();
    });
    connect(view, &toolkit::ZoomPanView::scaleStarted, this, &ForecastView::onScaleStart);
    connect(view, &toolkit::ZoomPanView::scaleUpdated, this,
            [this](int pointerCount, qreal) { onScaleUpdate(pointerCount); });
    connect(view, &toolkit::ZoomPanView::scaleEnded, this, &ForecastView::onScaleEnd);
    connect(view, &toolkit::ZoomPanView::doubleTapped, this, &ForecastView::chartDoubleTapped);
    view->show();
    m_chartView = view;
    m_shownPlace = std::pair(cityRow, cityCol);
}

void ForecastView::dropChart()
{
    if (!m_chartView)
        return;
    // Later, not now: the chart's view may be the sender of the gesture that led here.
    m_chartView->hide();
    m_chartView->deleteLater();
    m_chartView = nullptr;
    m_overlay = nullptr;
    m_chartFit = nullptr;
    m_shownPicture = {};
    m_builtStoredKey.clear();
    m_builtPicture = {};
    m_shownPlace.reset();
}

void ForecastView::layoutChildren()
{
    m_loading->setGeometry(rect());
    m_errorIcon->move((width() - m_errorIcon->width()) / 2, (height() - m_errorIcon->height()) / 2);
    if (m_chartView)
        m_chartView->setGeometry(rect());

    // Texts are measured only when shown (build shows them, then lays out): measuring one sets up
    // its font, which a start that shows none of them need not wait for.
    if (m_caption->isVisibleTo(this)) {
        const int captionWidth = std::min(width(), 360);
        m_caption->setGeometry((width() - captionWidth) / 2, m_errorIcon->geometry().bottom() + 17,
                               captionWidth, m_caption->heightForWidth(captionWidth));
    }
    if (m_strip->isVisibleTo(this))
        m_strip->setGeometry(0, 0, width(), m_strip->heightForWidth(width()));
    // The menu button stands at the window's bottom-right corner, which is this area's.
    if (m_freshness->isVisibleTo(this)) {
        const int ringRoom = m_reloadRing->isVisibleTo(this) ? reloadRingSide + 8 : 0;
        m_freshness->place(rect(), width() - menuButtonRoom - ringRoom);
        const QRect line = m_freshness->geometry();
        m_reloadRing->move(line.right() + 1 + 8, line.center().y() - reloadRingSide / 2);
    }
    // Over the chart, which may have been placed after them.
    m_strip->raise();
    m_freshness->raise();
    m_reloadRing->raise();
}

void ForecastView::setStoredChartSource(std::function<std::optional<StoredChart>()> source)
{
    m_storedChartSource = std::move(source);
}

void ForecastView::setReceivedTimeSource(std::function<qint64()> source)
{
    m_receivedTimeSource = std::move(source);
}

void ForecastView::takeOutcomeDetails(bool failed)
{
    m_storedDisplay.reset();
    if (!failed) {
        m_stored.reset();
        m_chartRunStamp = forecastRunDate;
        m_chartReceivedMillis = m_receivedTimeSource ? m_receivedTimeSource() : Clock::nowMillis();
        return;
    }
    m_stored = m_storedChartSource ? m_storedChartSource() : std::nullopt;
    if (m_stored) {
        m_storedDisplay = prepareStoredChart(*m_stored, adsRemoved);
    } else if (!m_picture.isNull() && m_shownPlace == std::pair(cityRow, cityCol)) {
        // Nothing on disk (the store may be unusable): the chart in memory, of this place, stays
        // under the strip, as it is shown now.
        m_stored = StoredChart{
            cityRow.toInt(), cityCol.toInt(), m_chartRunStamp, m_chartReceivedMillis, {}, {}};
        m_storedDisplay = StoredChartDisplay{m_picture, m_pictureSourceSize,
                                             QStringLiteral("memory:%1:%2")
                                                 .arg(m_chartReceivedMillis)
                                                 .arg(m_picture.size().height())};
    }
}

void ForecastView::buildStoredChart()
{
    if (m_chartView && m_storedDisplay->key == m_builtStoredKey)
        return;
    // The chart in memory standing in for a stored one is on screen already.
    if (m_chartView && m_storedDisplay->picture.isSameElement(m_builtPicture)) {
        m_builtStoredKey = m_storedDisplay->key;
        return;
    }
    debugPrintEx(QStringLiteral("-> Stored chart: row ") + QString::number(m_stored->row) +
                 QStringLiteral(", col ") + QString::number(m_stored->col) +
                 QStringLiteral(", run ") + m_stored->runStamp);
    buildChart(m_storedDisplay->picture, m_storedDisplay->sourceSize);
    m_builtStoredKey = m_storedDisplay->key;
}

void ForecastView::refreshFreshness()
{
    if (m_stored)
        m_strip->setText(chartfreshness::storedNotice(m_stored->runStamp, m_stored->receivedMillis,
                                                      Clock::nowMillis(), m_failureCause));
    m_freshness->refresh();
    updateChartDescription();
}

void ForecastView::updateChartDescription()
{
    if (!m_chartView)
        return;
    const QString run =
        m_stored && !m_builtStoredKey.isEmpty() ? m_stored->runStamp : m_chartRunStamp;
    m_chartView->setAccessibleDescription(
        accessibility::chartDescription(cityName, run, m_freshness->text()));
}

} // namespace nubeska

#include "forecastview.moc"
