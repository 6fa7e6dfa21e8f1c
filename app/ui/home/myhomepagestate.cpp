// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "home/myhomepagestate.h"

#include "base/commandactions.h"
#include "base/screenvalues.h"
#include "controls/floatingcontrols.h"
#include "core/appstate.h"
#include "core/buildsettings.h"
#include "core/chartstore.h"
#include "core/citycatalogue.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/linksettings.h"
#include "core/meteopage.h"
#include "core/preferencemapping.h"
#include "core/preferencesstore.h"
#include "desktop/freshnesswatch.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/cityselectiondialog.h"
#include "dialogs/gesturehelpdialog.h"
#include "dialogs/legenddialog.h"
#include "dialogs/mainmenu.h"
#include "forecast/forecastview.h"
#include "forecast/freshnessline.h"
#include "home/homebody.h"
#include "sharing/chartmenu.h"
#include "sharing/chartsharing.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scaffold.h"
#include "toolkit/stretchedpicture.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QTimer>

#include <cerrno>

namespace nubeska {

namespace {

const QColor headingCream{0xFFFEF9EEu};

QString headingText()
{
    return meteopage::headingFor(cityName);
}

QString baseUrlOrDefault(const QString &url)
{
    return url.isEmpty() ? QString::fromUtf8(buildsettings::forecastBaseUrl) : url;
}

/// A shipped PNG picture. Read as what it is: a reader left to find the format loads every image
/// format plugin installed (and their libraries) to ask each, at start.
QImage shippedPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

/// The legend, read where it is drawn: the column keeps only its copy at the column's size.
QImage legendImage()
{
    return shippedPng(QStringLiteral(":/assets/images/leg_um_ru_cbase_256.png"));
}

/// Why the preferences were not saved, in the user's words.
QString saveFailureWords(const SmallFileWrite &write)
{
    switch (write.outcome) {
    case SmallFileWrite::Outcome::Written:
        break;
    case SmallFileWrite::Outcome::ReadOnly:
        return QStringLiteral("файл настроек доступен только для чтения");
    case SmallFileWrite::Outcome::NotOurs:
        return QStringLiteral("на месте файла настроек что-то другое");
    case SmallFileWrite::Outcome::Failed:
        switch (write.error) {
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("на диске нет места");
        case EACCES:
        case EPERM:
        case EROFS:
            return QStringLiteral("нет права записи в папку настроек");
        default:
            break;
        }
        break;
    }
    return QStringLiteral("ошибка записи");
}

} // namespace

MyHomePageState::MyHomePageState(HomeServices services, QWidget *parent)
    : toolkit::BuildableWidget(parent)
    , m_services(std::move(services))
    , m_store(std::make_unique<PreferencesStore>(m_services.preferencesFile))
    , m_charts(std::make_unique<ChartStore>(m_services.chartStoreDirectory))
    , m_sequence(forecastImage, lastLoadMillis, baseUrlOrDefault(m_services.forecastBaseUrl))
    , m_scaffold(new toolkit::Scaffold(this))
    , m_legendView(new toolkit::ZoomPanView)
    , m_legendPicture(new toolkit::StretchedPicture(&legendImage))
    , m_forecastColumn(new QWidget)
    , m_heading(new QLabel(m_forecastColumn))
{
    setObjectName(QStringLiteral("homeScreen"));
    _sceenSize.reset(); // a new home screen has not been built yet
    _scaffoldKey = m_scaffold;
    // Dragging the window's edge is one change of size, not a run per step.
    setResizeSettleTime(resizeSettleMillis);
    m_sequence.setChartStore(m_charts.get());

    m_legendView->setObjectName(QStringLiteral("legendColumn"));
    m_legendPicture->setObjectName(QStringLiteral("legendPicture"));
    m_legendView->setContent(m_legendPicture);
    m_legendView->setMaxScale(2.0);

    m_forecastColumn->setObjectName(QStringLiteral("forecastColumn"));
    // The keyboard focus starts on the forecast area (where the arrows pan the chart), never on a
    // button: a first Space or Enter must not press one, least of all one that cannot be undone.
    m_forecastColumn->setFocusPolicy(Qt::StrongFocus);
    m_forecastColumn->setAccessibleName(QStringLiteral("Прогноз"));
    m_heading->setObjectName(QStringLiteral("heading"));
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setWordWrap(true);
    m_heading->setAutoFillBackground(true);
    QPalette headingPalette = m_heading->palette();
    headingPalette.setColor(QPalette::Window, headingCream);
    headingPalette.setColor(QPalette::WindowText, toolkit::theme::blue);
    m_heading->setPalette(headingPalette);
    m_heading->setText(headingText());

    // Their keys are shortcuts of whatever window the home screen is in.
    m_actions = new CommandActions(this, this);
    m_sharing =
        new ChartSharing([this](const QString &text) { m_scaffold->showNotice(text); }, this);
    m_chartMenu = new ChartMenu(*m_actions, this);
    connectActions();
    m_actions->followState();
    m_controls = new FloatingControls(m_scaffold->floatingLayer(), m_actions);

    m_body = new HomeBody(m_legendView, m_forecastColumn, m_heading, nullptr);
    m_legendView->setParent(m_body);
    m_forecastColumn->setParent(m_body);
    m_scaffold->setBody(m_body);
}

MyHomePageState::~MyHomePageState()
{
    // The forecast area goes first, while everything it asks for is still here: the sequence,
    // torn down below, ends its runs as failures, and a failure may show a stored chart.
    delete m_forecastView;
}

ForecastView *MyHomePageState::forecastView() const
{
    return m_forecastView;
}

FreshnessWatch *MyHomePageState::freshnessWatch() const
{
    return m_watch;
}

void MyHomePageState::initState()
{
    (void)_initPackageInfo();
    (void)_loadPreferences();
    // On the desktop the window's first activation is the start itself, not a return to the
    // foreground; only later changes are lifecycle events.
    bool started = qGuiApp->applicationState() == Qt::ApplicationActive;
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this, started](Qt::ApplicationState state) mutable {
                if (!started && state == Qt::ApplicationActive) {
                    started = true;
                    return;
                }
                didChangeAppLifecycleState(state);
            });
    // A chart left on screen for long is loaded again, as a resume would; a failure is tried
    // again by itself.
    m_watch = new FreshnessWatch(
        this, [this] { return lastLoadMillis; }, [this] { _reload(); });
    markNeedsBuild();
    // Released in a later turn, so whoever shows the window has connected by then.
    QMetaObject::invokeMethod(this, &MyHomePageState::firstFrameReleased, Qt::QueuedConnection);
}

QFuture<void> MyHomePageState::_initPackageInfo()
{
    return m_services.packageInfo().then([state = QPointer(this)](const PackageInfo &info) {
        if (!state)
            return;
        state->setState([&] {
            state->packageInfo = info;
            packageInfoLoaded = true;
        });
    });
}

QFuture<void> MyHomePageState::_loadPreferences()
{
    QPromise<void> done;
    done.start();
    QFuture<void> future = done.future();
    done.finish();
    // The store is at hand in a later turn; nobody waits for the read.
    QTimer::singleShot(0, this, [this] { setState([&] { loadPreferencesIntoState(*m_store); }); });
    return future;
}

QFuture<void> MyHomePageState::_savePreferences()
{
    QPromise<void> done;
    done.start();
    QFuture<void> future = done.future();
    done.finish();
    // The values written are those of the globals when the store is at hand.
    QTimer::singleShot(0, this, [this] {
        const SmallFileWrite written = savePreferencesFromState(*m_store);
        // Said once: every later change would repeat it, and the log has each of them.
        if (!written.isWritten() && !m_toldSaveFailure) {
            m_toldSaveFailure = true;
            m_scaffold->showNotice(QStringLiteral("Не удалось сохранить настройки: ") +
                                       saveFailureWords(written),
                                   saveFailureNoticeMillis);
        }
    });
    return future;
}

void MyHomePageState::_selectCity()
{
    CitySelectionDialog::open(window(), citiesData, favorites, [this](const CityRecord &city) {
        setState([&] {
            makeCityCurrent(city);
            (void)_savePreferences();
        });
    });
}

void MyHomePageState::_menuMain()
{
    MainMenu::open(window(), *m_actions);
}

void MyHomePageState::_showAbout()
{
    AboutDialog::open(window(), packageInfo.version);
}

void MyHomePageState::_showInfo()
{
    GestureHelpDialog::open(window());
}

void MyHomePageState::msgLegend()
{
    LegendDialog::open(window(), legendImage());
}

void MyHomePageState::connectActions()
{
    using K = KeyCommand;
    const auto on = [this](KeyCommand command, auto &&handler) {
        connect(m_actions->action(command), &QAction::triggered, this,
                [handler = std::forward<decltype(handler)>(handler)] { handler(); });
    };
    const auto member = [this](void (MyHomePageState::*handler)()) {
        return [this, handler] {
            (this->*handler)();
        };
    };
    const auto chart = [this](auto &&act) {
        return [this, act = std::forward<decltype(act)>(act)] {
            if (m_forecastView)
                act(*m_forecastView);
        };
    };
    const auto openLink = [](QString LinkSettings::*address) {
        return [address] {
            (void)openUri(QUrl(LinkSettings::build().*address));
        };
    };
    constexpr qreal zoom = ForecastView::keyZoomStep;
    constexpr qreal pan = ForecastView::keyPanStep;
    on(K::Reload, member(&MyHomePageState::_reload));
    // What is kept is what the screen shows, whatever the zoom: crop, mask, freshness line.
    const auto shared = [this] {
        return SharedChart{m_forecastView->chartAsShown(),          cityName,
                           m_forecastView->shownRunStamp(),         headingText(),
                           m_forecastView->freshnessLine()->text(), legendImage()};
    };
    const auto withChart = [this](auto &&act) {
        return [this, act = std::forward<decltype(act)>(act)] {
            if (m_forecastView && m_forecastView->isChartShown())
                act();
        };
    };
    on(K::Copy, withChart([this] { ChartSharing::copy(m_forecastView->chartAsShown()); }));
    on(K::Save, withChart([this, shared] { (void)m_sharing->save(shared(), window()); }));
    on(K::Print, withChart([this, shared] { m_sharing->print(shared(), window()); }));
    on(K::FitToWindow,
       [this] { setFitToWindow(m_actions->action(KeyCommand::FitToWindow)->isChecked()); });
    on(K::ContextMenu, [this] {
        m_chartMenu->openAt(m_forecastView
                                ? m_forecastView->contextMenuPoint()
                                : m_forecastColumn->mapToGlobal(m_forecastColumn->rect().center()));
    });
    on(K::ZoomIn, chart([](ForecastView &view) { view.zoomByKey(zoom); }));
    on(K::ZoomOut, chart([](ForecastView &view) { view.zoomByKey(1 / zoom); }));
    on(K::ZoomReset, chart([](ForecastView &view) { view.resetZoom(); }));
    // An arrow moves the view over the chart, so the chart itself moves the other way.
    on(K::PanLeft, chart([](ForecastView &view) { view.panByKey({pan, 0}); }));
    on(K::PanRight, chart([](ForecastView &view) { view.panByKey({-pan, 0}); }));
    on(K::PanUp, chart([](ForecastView &view) { view.panByKey({0, pan}); }));
    on(K::PanDown, chart([](ForecastView &view) { view.panByKey({0, -pan}); }));
    on(K::PreviousFavorite, [this] { stepFavorite(FavoriteStep::Previous); });
    on(K::NextFavorite, [this] { stepFavorite(FavoriteStep::Next); });
    on(K::Favorite, member(&MyHomePageState::toggleFavorite));
    on(K::Menu, member(&MyHomePageState::_menuMain));
    on(K::SelectCity, member(&MyHomePageState::_selectCity));
    on(K::Legend, member(&MyHomePageState::msgLegend));
    on(K::GestureHelp, member(&MyHomePageState::_showInfo));
    on(K::About, member(&MyHomePageState::_showAbout));
    on(K::RemoveBanner, member(&MyHomePageState::removeBanner));
    on(K::StorePage, openLink(&LinkSettings::storePage));
    on(K::WebVersion, openLink(&LinkSettings::webVersionMenu));
    on(K::DownloadPage, openLink(&LinkSettings::downloadPageMenu));
    on(K::CloseDialog, [this] {
        if (auto *dialog = toolkit::ModalDialog::topDialog(window()))
            dialog->dismiss();
    });
    // The window closes first, so what is kept at its closing (its place on screen) is kept.
    on(K::Quit, [this] {
        window()->close();
        QCoreApplication::quit();
    });
}

void MyHomePageState::setFitToWindow(bool fit)
{
    fitToWindow = fit;
    m_actions->followState();
    if (m_forecastView)
        m_forecastView->setFitToWindow(fit);
    (void)_savePreferences();
}

void MyHomePageState::toggleFavorite()
{
    nubeska::toggleFavorite(cityId);
    (void)_savePreferences();
    _reload();
}

void MyHomePageState::removeBanner()
{
    adsRemoved = true;
    (void)_savePreferences();
    _reload();
    // The banner carries the run and the grid point: taking it away is one press, so is getting
    // it back.
    m_scaffold->showNotice(QStringLiteral("Полоса с заголовком убрана"), bannerUndoMillis,
                           QStringLiteral("Вернуть"), [this] { restoreBanner(); });
}

void MyHomePageState::restoreBanner()
{
    adsRemoved = false;
    (void)_savePreferences();
    // The chart of this place as it came is still in memory: shown again, with no download.
    const std::optional<DisplayPicture> uncut = m_sequence.uncutChart();
    if (uncut && m_forecastView && m_forecastView->showing() == ForecastView::Showing::Chart &&
        !m_forecastView->isReloading()) {
        m_forecastView->setRun(QtFuture::makeReadyFuture(*uncut));
        m_actions->followState();
        m_controls->build(*_sceenSize, legendBeside());
        return;
    }
    _reload();
}

bool MyHomePageState::legendBeside() const
{
    return isLandscape && !m_legendPutAway;
}

void MyHomePageState::toggleLegend()
{
    // A narrow window has no column for it: the legend opens over the window instead.
    if (!isLandscape) {
        msgLegend();
        return;
    }
    m_legendPutAway = !m_legendPutAway;
    m_body->setLegendVisible(legendBeside());
    m_controls->build(*_sceenSize, legendBeside());
}

void MyHomePageState::stepFavorite(FavoriteStep step)
{
    setState([&] { stepToFavorite(step, [this] { (void)_savePreferences(); }); });
}

void MyHomePageState::_reload()
{
    setState();
}

void MyHomePageState::didChangeAppLifecycleState(Qt::ApplicationState state)
{
    sinceLoadMillis = Clock::nowMillis() - lastLoadMillis;
    if (state == Qt::ApplicationActive && sinceLoadMillis > resumeReloadAfterMillis)
        _reload();
}

ForecastView *MyHomePageState::_forecast()
{
    if (!m_forecastView) {
        m_forecastView = new ForecastView([this] { _reload(); }, m_forecastColumn);
        m_forecastView->setReceivedTimeSource([this] { return lastLoadMillis; });
        m_forecastView->setStoredChartSource([this]() -> std::optional<StoredChart> {
            const auto grid = ChartStore::gridPoint(cityRow, cityCol);
            if (!grid)
                return std::nullopt;
            return m_charts->get(grid->first, grid->second);
        });
        connect(m_forecastView, &ForecastView::chartDoubleTapped, this,
                &MyHomePageState::toggleLegend);
        connect(m_forecastView, &ForecastView::runEnded, this, [this](bool failed) {
            if (m_watch)
                m_watch->runEnded(failed);
        });
        connect(m_forecastView, &ForecastView::chartShownChanged, m_actions,
                &CommandActions::followChart);
        connect(m_forecastView, &ForecastView::contextMenuRequested, m_chartMenu,
                &ChartMenu::openAt);
    }
    if (m_watch)
        m_watch->runStarted();
    m_forecastView->setRun(_getPage());
    return m_forecastView;
}

void MyHomePageState::configDataArrived()
{
    if (m_forecastView && m_forecastView->isChartHeldBack())
        _reload();
}

QFuture<DisplayPicture> MyHomePageState::_getPage()
{
    return m_sequence.getPage();
}

QString MyHomePageState::_getMeteoJSVarS(const QString &page, const QString &name)
{
    return meteopage::scriptVariable(page, name);
}

QString MyHomePageState::_makeURL()
{
    return m_sequence.makeURL();
}

void MyHomePageState::build()
{
    m_legendView->resetTransform();

    const QSize size = this->size();
    isLandscape = size.width() > size.height();
    _sceenSize = QSizeF(size);
    debugPrintEx(QStringLiteral("-> Screen size: %1 x %2")
                     .arg(double(size.width()), 0, 'f', 1)
                     .arg(double(size.height()), 0, 'f', 1));

    m_scaffold->setGeometry(rect());
    m_body->setLegendVisible(legendBeside());
    m_heading->setText(headingText());

    // The forecast area stays when the legend column comes or goes, so that its chart stays on
    // screen while the new run for the same place is under way.
    if (packageInfoLoaded && prefsLoaded)
        _forecast()->show();
    m_body->setForecastArea(m_forecastView);
    m_actions->followState();
    m_actions->followChart(m_forecastView && m_forecastView->isChartShown());
    m_controls->build(*_sceenSize, legendBeside());
    if (!window()->focusWidget())
        m_forecastColumn->setFocus(Qt::OtherFocusReason);
}

void MyHomePageState::showEvent(QShowEvent *event)
{
    BuildableWidget::showEvent(event);
    // The legend column of a wide window is read and scaled on a worker while the window system
    // maps the window and the build runs, instead of before the first frame.
    if (width() > height())
        m_legendPicture->prepare(splitColumns(size(), true).first.size());
}

void MyHomePageState::resizeEvent(QResizeEvent *event)
{
    // The current content follows every step of a resize; the rebuild waits for the size to
    // settle.
    m_scaffold->setGeometry(rect());
    BuildableWidget::resizeEvent(event);
}

} // namespace nubeska
