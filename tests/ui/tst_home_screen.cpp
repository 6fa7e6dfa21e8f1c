// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/clock.h"
#include "core/global.h"
#include "forecast/forecastview.h"
#include "home/myhomepage.h"
#include "home/myhomepagestate.h"
#include "myapp.h"
#include "standinserver.h"
#include "testsupport.h"
#include "toolkit/progressring.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QFutureInterface>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nubeska;

namespace {

/// Package information that arrives when the test says so.
class PendingPackageInfo
{
public:
    // Reports the start before handing out the future, so the caller gets a running computation
    // without a result until deliver() is called.
    QFuture<PackageInfo> future()
    {
        m_interface.reportStarted();
        return m_interface.future();
    }
    // The result goes in before the finish is reported, because a finished interface takes no more
    // results and whoever waits for the finish expects to find one.
    void deliver()
    {
        PackageInfo info;
        info.version = QStringLiteral("1.0.0");
        info.buildNumber = QStringLiteral("1");
        m_interface.reportResult(info);
        m_interface.reportFinished();
    }

private:
    QFutureInterface<PackageInfo> m_interface;
};

/// A configuration server that holds every request until the test lets it answer "{}".
class HeldConfigServer
{
public:
    // No port is named, so the system picks a free one. baseUrl() has a usable port only after
    // this has succeeded.
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] QString baseUrl() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    // An open connection counts as a request; its bytes are not read. Both places are checked
    // because answer() moves connections from the server's queue into m_sockets.
    [[nodiscard]] bool hasRequest() const
    {
        return m_server.hasPendingConnections() || !m_sockets.isEmpty();
    }
    // Collects the waiting connections, then writes the same response to every socket held. The
    // sockets are children of m_server, so the plain pointers stay valid as long as it lives and
    // nothing is deleted here. The Content-Length of 2 has to match the body.
    void answer()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            m_sockets << socket;
        for (QTcpSocket *socket : m_sockets)
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 2\r\nConnection: close\r\n\r\n{}");
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};

} // namespace

// Checks how MyHomePageState builds, lays out and reloads the home screen. Builds are requested
// first and run later from the event loop, so the tests wait with the QTRY macros and compare
// buildCount() with an earlier value to see how many requests were merged into one build. Much of
// the state is global, such as configData, cityName, _sceenSize and mgramUrlTemplate, so init()
// resets it before each test. Tests that need a chart call startStandIn() before the state is
// shown; the others use an address where each run fails.
class HomeScreenTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QStringList m_log;
    // Owned by hand: made in init() and deleted in cleanup(), after the state whose package
    // callback reads it.
    PendingPackageInfo *m_info = nullptr;
    // Stays empty in the test that builds a whole MyApp, which has a state of its own.
    std::unique_ptr<MyHomePageState> m_state;

    HomeServices services()
    {
        HomeServices s;
        s.forecastBaseUrl = QStringLiteral("http://127.0.0.1:9"); // nothing answers there
        s.preferencesFile = m_dir.filePath(QStringLiteral("prefs%1.conf").arg(m_log.size()));
        // m_info is read when the callback runs, not when services() returns, so the callback may
        // be used only between init() and cleanup().
        s.packageInfo = [this] {
            return m_info->future();
        };
        return s;
    }

    /// A state shown at `size`, its first build done.
    void showState(QSize size)
    {
        m_state = std::make_unique<MyHomePageState>(services());
        m_state->resize(size);
        m_state->show();
        // Two waits are needed: one build must have taken place and none may be left pending, or a
        // build count taken by the caller could still move. The preference and package reads are
        // not started here, so there is no forecast view yet.
        QTRY_VERIFY(m_state->buildCount() >= 1);
        QTRY_VERIFY(!m_state->isBuildPending());
    }

    // Each build logs one such line with the size it used, so the list serves both as a count of
    // builds and as a record of their sizes. logMessage() reduces a log line to its message before
    // the comparison.
    QStringList screenSizeLines() const
    {
        QStringList lines;
        for (const QString &line : m_log)
            if (testsupport::logMessage(line).startsWith(QStringLiteral("-> Screen size: ")))
                lines << testsupport::logMessage(line);
        return lines;
    }

    // Searches the whole tree below the state and returns null for an unknown name. Most callers
    // use the result unchecked, so renaming one of these widgets breaks them.
    QWidget *child(const char *name) const
    {
        return m_state->findChild<QWidget *>(QLatin1String(name));
    }

    /// An in-process stand-in of the services on a free port, with the chart address on it.
    std::unique_ptr<standin::StandInServer> startStandIn()
    {
        standin::Options options;
        options.port = 0;
        auto server = std::make_unique<standin::StandInServer>(options);
        if (!server->listen())
            return nullptr;
        mgramUrlTemplate = server->baseUrl().toString() +
                           defaultMgramUrlTemplate().mid(
                               defaultMgramUrlTemplate().indexOf(QStringLiteral("/um/")));
        return server;
    }

    /// A state at `size` against `server`, with both reads done and its first run under way.
    void showStateWithForecast(QSize size, const standin::StandInServer *server)
    {
        HomeServices s = services();
        // Without a server the address from services() stays, and every run fails.
        if (server)
            s.forecastBaseUrl = server->baseUrl().toString();
        m_state = std::make_unique<MyHomePageState>(s);
        m_state->resize(size);
        m_state->show();
        (void)m_state->_loadPreferences();
        (void)m_state->_initPackageInfo();
        m_info->deliver();
        // The view is made only by a build that finds both reads done, so its presence shows that
        // the preferences and the package information have arrived.
        QTRY_VERIFY(m_state->forecastView());
    }

    int requests(const standin::StandInServer &server, standin::Endpoint endpoint) const
    {
        return int(server.requests(endpoint).size());
    }

    /// Runs the event loop until everything posted to the state before this call has been
    /// handled: a queued call is delivered after those posted earlier.
    void settle()
    {
        bool reached = false;
        QMetaObject::invokeMethod(
            m_state.get(), [&reached] { reached = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(reached);
    }

    /// The home screen laid out for its present size: in landscape the legend column takes a
    /// quarter of the width on the left, the forecast column the rest; the heading spans the top
    /// of the forecast column, the forecast view fills what lies below it.
    void verifyLayout()
    {
        const QSize size = m_state->size();
        // The comparison is strict, so a square window, including 1 x 1 and 0 x 0, is laid out as
        // portrait.
        const bool landscape = size.width() > size.height();
        QCOMPARE(m_state->isLandscape, landscape);
        // The global size is written by a build, not by the resize itself, so callers must wait
        // for the rebuild before they come here.
        QCOMPARE(*_sceenSize, QSizeF(size));
        const int legendWidth = landscape ? qRound(size.width() / 4.0) : 0;
        QWidget *legend = child("legendColumn");
        // Asks whether the column would be visible within the state, which does not depend on the
        // window itself being on screen.
        QCOMPARE(legend->isVisibleTo(m_state.get()), landscape);
        if (landscape)
            QCOMPARE(legend->geometry(), QRect(0, 0, legendWidth, size.height()));
        const QRect column(legendWidth, 0, size.width() - legendWidth, size.height());
        QCOMPARE(child("forecastColumn")->geometry(), column);
        auto *heading = qobject_cast<QLabel *>(child("heading"));
        // The heading's text wraps, so its height depends on the column's width and has to be
        // worked out from it, not taken as fixed.
        const int headingHeight = heading->heightForWidth(column.width());
        QCOMPARE(heading->geometry(), QRect(0, 0, column.width(), headingHeight));
        if (ForecastView *view = m_state->forecastView()) {
            QCOMPARE(view->parentWidget(), child("forecastColumn"));
            // In a window one pixel high the heading is taller than the column. The rest would be
            // negative, so the view is expected to have height 0.
            QCOMPARE(view->geometry(), QRect(0, headingHeight, column.width(),
                                             std::max(0, column.height() - headingHeight)));
        }
    }

private slots:
    void init()
    {
        resetAppState();
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << line; });
        // Made anew for each test, since a finished future cannot be turned back into a pending
        // one.
        m_info = new PendingPackageInfo;
    }

    void cleanup()
    {
        // The state goes first, while the log observer, the clock source and m_info that it may
        // still use are in place.
        m_state.reset();
        setLogObserver({});
        Clock::setSource({});
        delete m_info;
    }

    void firstScreenShowsTheHeadingForTheDefaultCity()
    {
        showState(QSize(480, 800));
        auto *heading = qobject_cast<QLabel *>(child("heading"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)"));
        QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(0x2196F3));
        QCOMPARE(heading->width(), 480);
        QVERIFY(!m_state->forecastView());
        // Comparing the whole list also proves that showing the window took a single build.
        QCOMPARE(screenSizeLines(), QStringList{"-> Screen size: 480.0 x 800.0"});
    }

    void columns_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("legendWidth");
        QTest::addColumn<int>("forecastWidth");
        QTest::newRow("1000x700") << QSize(1000, 700) << true << 250 << 750;
        QTest::newRow("square") << QSize(700, 700) << false << 0 << 700;
        QTest::newRow("portrait") << QSize(480, 800) << false << 0 << 480;
        // 701 / 4 is 175.25 and rounds to 175; the forecast column gets the remaining 526, so the
        // two always add up to the window's width.
        QTest::newRow("one pixel wider than tall") << QSize(701, 700) << true << 175 << 526;
    }

    void columns()
    {
        QFETCH(QSize, window);
        QFETCH(bool, landscape);
        QFETCH(int, legendWidth);
        QFETCH(int, forecastWidth);
        showState(window);
        QCOMPARE(m_state->isLandscape, landscape);
        QWidget *legend = child("legendColumn");
        QCOMPARE(legend->isVisible(), landscape);
        if (landscape) {
            QCOMPARE(legend->geometry(), QRect(0, 0, legendWidth, window.height()));
        }
        QCOMPARE(child("forecastColumn")->geometry(),
                 QRect(legendWidth, 0, forecastWidth, window.height()));
        QCOMPARE(*_sceenSize, QSizeF(window));
    }

    void forecastAreaNeedsBothReads_data()
    {
        QTest::addColumn<bool>("preferencesFirst");
        QTest::newRow("preferences, then package information") << true;
        QTest::newRow("package information, then preferences") << false;
    }

    void forecastAreaNeedsBothReads()
    {
        QFETCH(bool, preferencesFirst);
        showState(QSize(480, 800));
        const auto readPreferences = [this] {
            (void)m_state->_loadPreferences();
            QTRY_VERIFY(prefsLoaded);
        };
        const auto readPackageInfo = [this] {
            (void)m_state->_initPackageInfo();
            m_info->deliver();
            QTRY_VERIFY(packageInfoLoaded);
        };

        const int builds = m_state->buildCount();
        if (preferencesFirst)
            readPreferences();
        else
            readPackageInfo();
        // The first read alone already causes a rebuild, but that build still leaves the forecast
        // view out. The second read causes one more, and only that one makes the view.
        QTRY_COMPARE(m_state->buildCount(), builds + 1);
        QVERIFY(!m_state->forecastView());

        if (preferencesFirst)
            readPackageInfo();
        else
            readPreferences();
        QTRY_COMPARE(m_state->buildCount(), builds + 2);
        QVERIFY(m_state->forecastView());
        QCOMPARE(m_state->forecastView()->geometry().top(), child("heading")->height());
        QCOMPARE(m_state->packageInfo.version, QStringLiteral("1.0.0"));
    }

    // Five reloads, a state change and fifty resizes follow each other without a return to the
    // event loop, and must end in one build that shows the latest city and size.
    void rebuildsAreCoalesced()
    {
        showState(QSize(480, 800));
        const int builds = m_state->buildCount();
        for (int i = 0; i < 5; ++i)
            m_state->_reload();
        m_state->setState([] { cityName = QStringLiteral("Брест (РБ)"); });
        for (int i = 0; i < 50; ++i)
            m_state->resize(400 + i, 800 - i); // a resize storm
        QTRY_VERIFY(!m_state->isBuildPending());
        // The pending flag drops as soon as one build is done. Running the calls queued up to here
        // gives a surplus build the chance to show in the count.
        settle();
        QCOMPARE(m_state->buildCount(), builds + 1);
        QCOMPARE(qobject_cast<QLabel *>(child("heading"))->text(),
                 QStringLiteral("Прогноз на 48 часов для г. Брест (РБ)"));
        // The last step has i = 49, which gives 400 + 49 = 449 by 800 - 49 = 751. The build uses
        // the size at the time it runs, not at the time it was asked for.
        QCOMPARE(screenSizeLines().last(), QStringLiteral("-> Screen size: 449.0 x 751.0"));
    }

    // One pixel of difference in one direction is enough for a new build.
    void everyResizeRebuilds()
    {
        showState(QSize(480, 800));
        const int builds = m_state->buildCount();
        m_state->resize(481, 800);
        QTRY_COMPARE(m_state->buildCount(), builds + 1);
        QCOMPARE(screenSizeLines().last(), QStringLiteral("-> Screen size: 481.0 x 800.0"));
    }

    // What the forecast area shows at the moment a build hands it a new run.
    void rebuildKeepsTheViewAndItsError()
    {
        showStateWithForecast(QSize(480, 800), nullptr); // nothing answers: every run fails
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Error);
        // A QPointer becomes null when its widget is deleted, so the comparisons below fail if a
        // build replaces the view instead of keeping it.
        QPointer<ForecastView> view = m_state->forecastView();
        QList<ForecastView::Showing> atBuild;
        // The handler is called directly when the build reports itself, before the event loop can
        // bring the new run's answer. Reading the view after the wait could find a later state.
        connect(m_state.get(), &toolkit::BuildableWidget::built, this,
                [&] { atBuild << m_state->forecastView()->showing(); });

        m_state->_reload();
        QTRY_COMPARE(atBuild.size(), 1);
        QCOMPARE(atBuild.last(), ForecastView::Showing::Error); // kept while the run is on
        QCOMPARE(m_state->forecastView(), view.data());

        // Turned to landscape, the legend column comes: the area moves, and keeps what it shows.
        m_state->resize(900, 600);
        QTRY_COMPARE(atBuild.size(), 2);
        QCOMPARE(m_state->forecastView(), view.data());
        QCOMPARE(atBuild.last(), ForecastView::Showing::Error);
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Error);
    }

    void aReloadKeepsTheChartAndAnotherPlaceShowsTheLoadingLayout()
    {
        auto server = startStandIn();
        QVERIFY(server);
        // An empty object counts as a configuration that has arrived. Without any value the chart
        // would be held back and the wait for it below would run out.
        configData = QJsonObject{};
        showStateWithForecast(QSize(480, 800), server.get());
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Chart);
        QList<ForecastView::Showing> atBuild;
        connect(m_state.get(), &toolkit::BuildableWidget::built, this,
                [&] { atBuild << m_state->forecastView()->showing(); });
        ForecastView *view = m_state->forecastView();
        // Remembers the very widget, so the check after the reload tells a chart that was kept
        // from a new one that looks the same.
        const QPointer<QWidget> chart = view->chartView();
        m_state->_reload();
        QTRY_COMPARE(atBuild.size(), 1);
        // The chart stays, with the ring beside its freshness line, until the new one is there.
        QCOMPARE(atBuild.last(), ForecastView::Showing::Chart);
        QVERIFY(view->isReloading());
        QVERIFY(view->chartView() == chart && chart->isVisible());
        QVERIFY(view->reloadRing()->isVisible());
        // toAlignedRect() rounds outwards to whole pixels, so the ring may not touch even a pixel
        // that the chart covers in part.
        QVERIFY(!view->reloadRing()->geometry().intersects(view->chartRect().toAlignedRect()));
        QTRY_VERIFY(!view->isReloading());
        QCOMPARE(view->showing(), ForecastView::Showing::Chart);
        QVERIFY(!view->reloadRing()->isVisible());
        // One request for the first load and one for the reload: keeping the old chart on screen
        // does not spare the new fetch.
        QCOMPARE(requests(*server, standin::Endpoint::Chart), 2);

        // Another place: the loading layout with its name.
        makeCityCurrent(CityRecord{
            7, QStringLiteral("Гусев (РФ)"), QStringLiteral("335"), QStringLiteral("265"), {}});
        m_state->_reload();
        QTRY_COMPARE(atBuild.size(), 2);
        // The old chart belongs to another place, so unlike in the plain reload above it must not
        // stay on screen while the new one is fetched.
        QCOMPARE(atBuild.last(), ForecastView::Showing::Loading);
        QCOMPARE(view->findChild<QLabel *>(QStringLiteral("loadingCity"))->text(),
                 QStringLiteral("Гусев (РФ)"));
        QTRY_COMPARE(view->showing(), ForecastView::Showing::Chart);
    }

    void configurationFreesAHeldChartOnce()
    {
        auto server = startStandIn();
        QVERIFY(server);
        showStateWithForecast(QSize(480, 800), server.get());
        // configData has no value here. The run still fetches its data, but the chart waits for
        // the configuration and the view stays in its loading layout.
        QTRY_VERIFY(m_state->forecastView()->isChartHeldBack());
        QCOMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Loading);
        const int builds = m_state->buildCount();

        // The value has to be set before configDataArrived(), which only tells the state about it.
        configData = QJsonObject{};
        m_state->configDataArrived();
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Chart);
        QCOMPARE(m_state->buildCount(), builds + 1);
        // Two of each: the run whose chart was held back, and a complete new run started by the
        // arrival. The held chart is not simply put on screen.
        QCOMPARE(requests(*server, standin::Endpoint::Page), 2);
        QCOMPARE(requests(*server, standin::Endpoint::Chart), 2);

        // Nothing is held back any more: no further rebuild.
        m_state->configDataArrived();
        QVERIFY(!m_state->isBuildPending());
    }

    void lateConfigurationBringsTheChartWithoutAResize()
    {
        auto server = startStandIn();
        QVERIFY(server);
        HeldConfigServer config;
        QVERIFY(config.listen());
        MyApp::Options options;
        options.configBaseUrl = config.baseUrl();
        options.home.forecastBaseUrl = server->baseUrl().toString();
        options.home.preferencesFile = m_dir.filePath(QStringLiteral("late-config.conf"));
        MyApp app(options);
        app.resize(480, 800);
        app.show();
        MyHomePageState *state = app.homePage()->state();

        QTRY_VERIFY(state->forecastView() && state->forecastView()->isChartHeldBack());
        // The request is there but unanswered, which shows that the chart is waiting for a
        // configuration still on its way.
        QVERIFY(config.hasRequest());
        QCOMPARE(state->forecastView()->showing(), ForecastView::Showing::Loading);

        config.answer();
        QTRY_VERIFY(configData.has_value());
        QTRY_COMPARE(state->forecastView()->showing(), ForecastView::Showing::Chart);
        QCOMPARE(requests(*server, standin::Endpoint::Page), 2);
        // The size is as it was at the start, so it was the configuration and no resize that
        // brought the chart.
        QCOMPARE(app.size(), QSize(480, 800));
    }

    void chartFromTheStandInLogsItsAmendmentAndMask_data()
    {
        QTest::addColumn<QSize>("chart");
        QTest::addColumn<bool>("bannerRemoved");
        QTest::addColumn<QStringList>("lines");
        // The expected amendments are the chart's height divided by 120: 660 gives 5.5 and 900
        // gives 7.5. With the banner removed the amendment is 0, while the mask stays the same.
        QTest::newRow("540x660") << QSize(540, 660) << false
                                 << QStringList{"-> verticalAmendment = 5.5",
                                                "-> Mask: assets/images/mgram_mask_540.png"};
        QTest::newRow("banner removed") << QSize(540, 660) << true
                                        << QStringList{"-> verticalAmendment = 0.0",
                                                       "-> Mask: assets/images/mgram_mask_540.png"};
        QTest::newRow("630x900") << QSize(630, 900) << false
                                 << QStringList{"-> verticalAmendment = 7.5",
                                                "-> Mask: assets/images/mgram_mask_630.png"};
        // This size gets the general mask instead of one named after its width. 800 / 120 has no
        // finite decimal form, so the line also fixes how many digits are logged.
        QTest::newRow("600x800") << QSize(600, 800) << false
                                 << QStringList{"-> verticalAmendment = 6.666666666666667",
                                                "-> Mask: assets/images/transp_mask.png"};
    }

    void chartFromTheStandInLogsItsAmendmentAndMask()
    {
        QFETCH(QSize, chart);
        QFETCH(bool, bannerRemoved);
        QFETCH(QStringList, lines);
        auto server = startStandIn();
        QVERIFY(server);
        server->setChartSize(chart);
        configData = QJsonObject{};
        adsRemoved = bannerRemoved; // the store is empty, so the preference load keeps it
        showStateWithForecast(QSize(480, 800), server.get());
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Chart);
        QStringList logged;
        for (const QString &line : m_log) {
            const QString message = testsupport::logMessage(line);
            if (message.startsWith(QStringLiteral("-> verticalAmendment = ")) ||
                message.startsWith(QStringLiteral("-> Mask: ")))
                logged << message;
        }
        // The whole list is compared, so the order counts too, and a second run that logged the
        // same lines again would fail the test.
        QCOMPARE(logged, lines);
    }

    void dragResizeIsOneRebuild()
    {
        auto server = startStandIn();
        QVERIFY(server);
        configData = QJsonObject{};
        showStateWithForecast(QSize(480, 800), server.get());
        QTRY_COMPARE(m_state->forecastView()->showing(), ForecastView::Showing::Chart);
        const int builds = m_state->buildCount();
        QPointer<ForecastView> view = m_state->forecastView();
        // The drag lasts as long as the test wants: the size settles when the test says so.
        m_state->setResizeSettleTime(3600 * 1000);

        for (int step = 1; step <= 20; ++step) {
            m_state->resize(480 + step * 5, 800 - step * 3);
            // Lets the layout for this step happen. The settle time is an hour, so no rebuild can
            // slip in between.
            QCoreApplication::processEvents();
            // Every step lays out the chart that is on screen.
            QCOMPARE(view->width(), 480 + step * 5);
            QCOMPARE(view->chartView()->width(), 480 + step * 5);
        }
        // Twenty steps have moved the widgets without a single build: following the window's size
        // is separate from building for it.
        QCOMPARE(m_state->buildCount(), builds);
        QCOMPARE(view->showing(), ForecastView::Showing::Chart);

        // Ends the drag: with a settle time of 0 the waiting rebuild becomes due at once.
        m_state->setResizeSettleTime(0);
        QTRY_COMPARE(m_state->buildCount(), builds + 1);
        // The last step, 20, gives 480 + 100 = 580 by 800 - 60 = 740.
        QCOMPARE(screenSizeLines().last(), QStringLiteral("-> Screen size: 580.0 x 740.0"));
        // The chart stayed while the new run went on.
        QCOMPARE(view->showing(), ForecastView::Showing::Chart);
        QTRY_VERIFY(!view->isReloading());
        QCOMPARE(view->showing(), ForecastView::Showing::Chart);
        // The first load and the one rebuild after the drag make two; a run for each step would
        // have made many more.
        QCOMPARE(requests(*server, standin::Endpoint::Page), 2);
        QCOMPARE(requests(*server, standin::Endpoint::Chart), 2);
    }

    void resizeBackToTheBuiltSizeDoesNotRebuild()
    {
        showState(QSize(480, 800));
        const int builds = m_state->buildCount();
        m_state->setResizeSettleTime(3600 * 1000);
        m_state->resize(520, 800);
        m_state->resize(480, 800);
        // The timer is reached by its object name, so the name is part of what this test relies
        // on.
        auto *settle = m_state->findChild<QTimer *>(QStringLiteral("resizeSettleTimer"));
        QVERIFY(settle);
        // The spy has to listen before the settle time drops to 0, or the timeout could pass
        // unseen.
        QSignalSpy settled(settle, &QTimer::timeout);
        m_state->setResizeSettleTime(0);
        QVERIFY(settled.wait());
        // The timer has fired, yet no build was asked for: what decides is whether the settled
        // size differs from the built one, not whether there were resizes in between.
        QVERIFY(!m_state->isBuildPending());
        QCOMPARE(m_state->buildCount(), builds);
    }

    void extremeSizesDoNotBreakTheLayout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("empty") << QSize(0, 0);
        QTest::newRow("one pixel") << QSize(1, 1);
        // Landscape by the rule of width against height: the legend gets 500 pixels, and the
        // single pixel of height leaves nothing for the forecast view below the heading.
        QTest::newRow("flat") << QSize(2000, 1);
        QTest::newRow("huge") << QSize(12000, 9000);
    }

    void extremeSizesDoNotBreakTheLayout()
    {
        QFETCH(QSize, window);
        showState(QSize(480, 800));
        (void)m_state->_loadPreferences();
        (void)m_state->_initPackageInfo();
        m_info->deliver();
        QTRY_VERIFY(m_state->forecastView());
        m_state->resize(window);
        // The rebuild for the new size comes once the size has settled.
        QTRY_COMPARE(*_sceenSize, QSizeF(window));
        QTRY_VERIFY(!m_state->isBuildPending());
        settle();
        // Makes sure that no minimum size of a child kept the window larger; verifyLayout() takes
        // the state's own size and would not notice.
        QCOMPARE(m_state->size(), window);
        verifyLayout();
    }

    void resumeRule_data()
    {
        QTest::addColumn<qint64>("lastLoad");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<Qt::ApplicationState>("lifecycle");
        QTest::addColumn<bool>("reloads");
        const qint64 load = 1797339590000;
        // The limit is exclusive: exactly a minute does not reload, one millisecond more does.
        QTest::newRow("resumed after 60000 ms")
            << load << qint64(60000) << Qt::ApplicationActive << false;
        QTest::newRow("resumed after 60001 ms")
            << load << qint64(60001) << Qt::ApplicationActive << true;
        QTest::newRow("resumed at once") << load << qint64(0) << Qt::ApplicationActive << false;
        QTest::newRow("inactive after an hour")
            << load << qint64(3600000) << Qt::ApplicationInactive << false;
        QTest::newRow("hidden after an hour")
            << load << qint64(3600000) << Qt::ApplicationHidden << false;
        QTest::newRow("suspended after an hour")
            << load << qint64(3600000) << Qt::ApplicationSuspended << false;
        // With no load yet the elapsed time is the clock's whole value, far more than a minute, so
        // resuming does reload here. FreshnessWatch::check() behaves differently and leaves a
        // state without a load alone.
        QTest::newRow("resumed before any load")
            << qint64(0) << load << Qt::ApplicationActive << true;
    }

    void resumeRule()
    {
        QFETCH(qint64, lastLoad);
        QFETCH(qint64, elapsed);
        QFETCH(Qt::ApplicationState, lifecycle);
        QFETCH(bool, reloads);
        showState(QSize(480, 800));
        m_state->lastLoadMillis = lastLoad;
        // The extra 999 microseconds check that the time is cut down to milliseconds and not
        // rounded: 60000.999 ms must count as 60000, or the first row would reload.
        Clock::setSource([now = lastLoad + elapsed] { return now * 1000 + 999; });
        const int builds = m_state->buildCount();

        m_state->didChangeAppLifecycleState(lifecycle);

        // Holds for every row, so the elapsed time is worked out even for states that never lead
        // to a reload.
        QCOMPARE(m_state->sinceLoadMillis, elapsed);
        // Read before the event loop runs again, so the reload must have been requested within the
        // call itself; the count after settle() then shows that it led to one build at most.
        QCOMPARE(m_state->isBuildPending(), reloads);
        settle();
        QCOMPARE(m_state->buildCount(), builds + (reloads ? 1 : 0));
    }
};

// The test class has Q_OBJECT inside a source file, so the generated .moc file has to be included
// after it, or the program does not link.
QTEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
