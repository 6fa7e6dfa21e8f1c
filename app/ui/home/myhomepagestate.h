// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/citycatalogue.h"
#include "core/displaypicture.h"
#include "core/imageex.h"
#include "core/loadingsequence.h"
#include "core/packageinfo.h"
#include "toolkit/buildablewidget.h"

#include <QFuture>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace toolkit {
class Scaffold;
class StretchedPicture;
class ZoomPanView;
} // namespace toolkit

namespace nubeska {

class ChartMenu;
class ChartSharing;
class ChartStore;
class CommandActions;
class FloatingControls;
class ForecastView;
class FreshnessWatch;
class HomeBody;
class PreferencesStore;

/// Where the home page's state gets what lies outside the window; tests replace them.
struct HomeServices
{
    QString forecastBaseUrl;     ///< empty: the build setting
    QString preferencesFile;     ///< empty: the user's own preference store
    QString chartStoreDirectory; ///< empty: the user's own cache folder
    std::function<QFuture<PackageInfo>()> packageInfo = PackageInfo::fromPlatform;
};

/// The state of the home page, alive for the whole run: it builds the home screen again and again
/// for the current state (heading line, forecast area, legend column in landscape, floating
/// layer), loads and saves the preferences, and reloads the chart on resume.
class MyHomePageState : public toolkit::BuildableWidget
{
    Q_OBJECT
public:
    explicit MyHomePageState(HomeServices services = {}, QWidget *parent = nullptr);
    ~MyHomePageState() override;

    // Fields, with their initial values.
    ImageEx forecastImage;
    bool isLandscape = false;
    qint64 lastLoadMillis = 0;
    qint64 sinceLoadMillis = 0;
    PackageInfo packageInfo;

    /// The set-up: package information, preferences, lifecycle registration, first frame.
    void initState();

    QFuture<void> _initPackageInfo();
    QFuture<void> _loadPreferences();
    QFuture<void> _savePreferences();

    /// Opens the city selection over the window; a chosen city becomes current and is saved.
    void _selectCity();
    /// The main menu, the About dialog, the gesture help and the legend dialog over the window.
    void _menuMain();
    void _showAbout();
    void _showInfo();
    void msgLegend();

    /// Asks for a rebuild of the home screen, which is the reload.
    void _reload();
    /// The favourite toggle of the star, the menu and the key: the current city's membership
    /// tested at this moment and turned over, the preferences saved, the home screen reloaded.
    void toggleFavorite();
    /// The banner removal of the button and the menu: the switch turned on, the preferences
    /// saved, the home screen reloaded.
    void removeBanner();
    /// Brings the banner back after its removal: saved, and shown from the chart in memory when
    /// there is one, else loaded again.
    void restoreBanner();
    /// The legend column beside the chart comes or goes (a double click on the chart); a narrow
    /// window opens the legend dialog instead.
    void toggleLegend();
    /// A step to the previous or next favourite, saved; the home screen follows.
    void stepFavorite(FavoriteStep step);
    /// Reloads on a resume more than a minute after the last successful load.
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    /// The forecast view of this build, following a new run of the loading sequence: the view
    /// already in place when there is one, so that it can keep the previous run's error on
    /// screen until the new run ends.
    [[nodiscard]] ForecastView *_forecast();
    [[nodiscard]] QFuture<DisplayPicture> _getPage();
    [[nodiscard]] static QString _getMeteoJSVarS(const QString &page, const QString &name);
    [[nodiscard]] QString _makeURL();

    [[nodiscard]] toolkit::Scaffold *scaffold() const { return m_scaffold; }
    [[nodiscard]] FloatingControls *floatingControls() const { return m_controls; }
    /// The home screen's commands: the floating buttons, the menu's rows and the window's keys
    /// trigger these.
    [[nodiscard]] CommandActions *commands() const { return m_actions; }
    [[nodiscard]] ForecastView *forecastView() const;
    [[nodiscard]] FreshnessWatch *freshnessWatch() const;
    [[nodiscard]] ChartStore *chartStore() const { return m_charts.get(); }
    /// Copy, save and print of the chart on screen (tests replace its dialogs).
    [[nodiscard]] ChartSharing *sharing() const { return m_sharing; }
    /// The forecast area's context menu.
    [[nodiscard]] ChartMenu *chartMenu() const { return m_chartMenu; }

    /// Fit to window on or off, remembered with the preferences; the chart on screen follows.
    void setFitToWindow(bool fit);

    /// The remote configuration has been read (and its chart address taken over): a chart that
    /// waited for it is loaded again under the address now in force.
    void configDataArrived();

    /// The resume rule: a resume more than this long after the last load reloads.
    static constexpr qint64 resumeReloadAfterMillis = 60000;
    /// How long the window's size must stay unchanged before a resize rebuilds.
    static constexpr int resizeSettleMillis = 200;
    /// How long the notice of a removed banner offers it back.
    static constexpr int bannerUndoMillis = 10000;
    /// How long the notice of preferences that could not be saved stays.
    static constexpr int saveFailureNoticeMillis = 8000;

Q_SIGNALS:
    /// The set-up lets the first frame be drawn.
    void firstFrameReleased();

protected:
    void build() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    /// What each action does, connected once.
    void connectActions();

    HomeServices m_services;
    std::unique_ptr<PreferencesStore> m_store;
    bool m_toldSaveFailure = false;
    /// The user put the legend column away in this session.
    bool m_legendPutAway = false;
    [[nodiscard]] bool legendBeside() const;
    /// Before the sequence, which writes to it, and after it when torn down.
    std::unique_ptr<ChartStore> m_charts;
    LoadingSequence m_sequence;
    toolkit::Scaffold *m_scaffold;
    HomeBody *m_body;
    toolkit::ZoomPanView *m_legendView;
    toolkit::StretchedPicture *m_legendPicture;
    QWidget *m_forecastColumn;
    QLabel *m_heading;
    QPointer<ForecastView> m_forecastView;
    QPointer<FreshnessWatch> m_watch;
    CommandActions *m_actions;
    ChartSharing *m_sharing;
    ChartMenu *m_chartMenu;
    FloatingControls *m_controls;
};

} // namespace nubeska
