// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "controls/floatingcontrols.h"
#include "core/chartfreshness.h"
#include "core/chartstore.h"
#include "core/clock.h"
#include "core/imageex.h"
#include "core/myhttpoverrides.h"
#include "desktop/freshnesswatch.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/failurenotice.h"
#include "forecast/freshnessline.h"
#include "toolkit/materialicon.h"
#include "toolkit/zoompanview.h"

#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

using namespace nubeska;

class OfflineChartTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;
    // Written by storeOnce() and used again by later starts, so that the second run asks for the
    // same city as the stored chart.
    QString m_prefs;
    /// The run of the chart stored by storeOnce().
    QString m_storedRun;

    // Reached through the fixture at each call, since a test may end the application and start
    // another; a pointer kept from the first run would dangle.
    [[nodiscard]] ForecastView *view() const { return m_fx.state()->forecastView(); }
    [[nodiscard]] FreshnessWatch *watch() const { return m_fx.state()->freshnessWatch(); }
    [[nodiscard]] qsizetype tries() const
    {
        return m_fx.messages(QStringLiteral("-> getPage(")).size();
    }
    [[nodiscard]] QStringList retryLines() const
    {
        // Each planned wait leaves one line with its seconds, so the number of lines is the number
        // of plans and the last line the current wait.
        return m_fx.messages(QStringLiteral("-> Retry in "));
    }

    /// A local address where nothing listens: connections to it are refused.
    static QUrl refusingUrl(quint16 *port = nullptr)
    {
        // The system picks a free port for the probe. The probe closes when the function returns,
        // and from then on nothing listens there.
        QTcpServer probe;
        // An empty address tells that no port could be had; startUnreachable() checks for it.
        if (!probe.listen(QHostAddress::LocalHost))
            return {};
        // For a caller that later wants to bring a service up on this very address.
        if (port)
            *port = probe.serverPort();
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    }

    /// Runs the application once against the working stand-in, until its chart is shown, and
    /// quits it: the chart of the default city is then in the store.
    void storeOnce()
    {
        m_prefs = m_fx.preferencesFile({});
        m_fx.start(m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        // Kept here because the reset below clears the global it comes from.
        m_storedRun = forecastRunDate;
        m_fx.app.reset(); // waits for the store's write
        // The next start should look like a new process: no lines of this run in the log, and no
        // state of it in the globals. What remains is the preferences file and the store.
        m_fx.log.clear();
        resetAppState();
    }

    /// Starts again with the service unreachable in the way `fault` says.
    void startUnreachable(const QString &fault, const QString &prefs)
    {
        if (fault == QLatin1String("refused")) {
            m_fx.serviceUrl = refusingUrl();
            QVERIFY(!m_fx.serviceUrl.isEmpty());
        } else if (fault == QLatin1String("503")) {
            // Here the page request itself is answered, with an error status.
            m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 503});
        } else if (fault == QLatin1String("no picture")) {
            // The page is served as usual and the chart request returns HTML, so the failure comes
            // only at the second step.
            m_fx.server->setBehaviour(standin::Endpoint::Chart, {standin::Fault::HtmlBody});
        } else {
            // Silence ends a request to the hanging service soon; nothing else meets this bound.
            m_fx.limits.emplace(testsupport::NetworkLimits::silenceAfter(1000));
            m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Hang});
            // The configuration hangs too, so that no part of the service answers.
            m_fx.server->setBehaviour(standin::Endpoint::Config, {standin::Fault::Hang});
        }
        // The application starts loading here, so address, faults and limits have to be in place
        // before this line.
        m_fx.start(prefs);
    }

    void waitForStoredChart()
    {
        QTRY_VERIFY_WITH_TIMEOUT(view()->storedChart().has_value(), 10000);
        // The view counts as failed even while a stored chart is visible, so Showing::Error alone
        // does not mean an empty screen.
        QCOMPARE(view()->showing(), ForecastView::Showing::Error);
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        m_fx.cleanup();
        // A source set by a test would otherwise go on giving its shifted time to the tests after
        // it.
        Clock::setSource({});
    }

    void freshChartTellsItsRunAndReceiptAndLeavesTheMenuButtonFree()
    {
        m_fx.start(m_fx.preferencesFile({}), {}, QSize(360, 640));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        FreshnessLine *line = view()->freshnessLine();
        QVERIFY(line->isVisible());
        // The expected text is built from the run and load time of this very start, so the test
        // needs no fixed date. The two checks that follow pin the wording, including the absolute
        // time of receipt.
        const QString expected =
            chartfreshness::line(forecastRunDate, m_fx.state()->lastLoadMillis, 0, false);
        QVERIFY(expected.startsWith(QString::fromUtf8("Прогон ")));
        QVERIFY(expected.contains(QString::fromUtf8(" UTC · получен в ")));
        QCOMPARE(line->text(), expected);
        QVERIFY(
            view()->chartView()->accessibleDescription().endsWith(QStringLiteral(". ") + expected));
        // Bottom-left, above the chart, clear of the menu button.
        const QRect onWindow(line->mapTo(m_fx.app.get(), QPoint()), line->size());
        // Line and button may have different parents, so both rectangles are mapped to the window
        // before they are compared.
        auto *menu = m_fx.app->findChild<QWidget *>(QStringLiteral("menuButton"));
        QVERIFY(menu);
        const QRect menuOnWindow(menu->mapTo(m_fx.app.get(), QPoint()), menu->size());
        QVERIFY(!onWindow.intersects(menuOnWindow));
        QCOMPARE(onWindow.left(), view()->mapTo(m_fx.app.get(), QPoint()).x() + 8);
        // QRect::bottom() is the last row inside the rectangle, hence the extra 1: with a margin
        // of 8 and a window 640 high, the line ends at row 631.
        QCOMPARE(onWindow.bottom(), m_fx.app->height() - 1 - 8);
        QVERIFY(!line->timer()->isActive()); // nothing of it changes with the clock
        QVERIFY(view()->storedChart() == std::nullopt);
    }

    void storedChartShownWhenServiceIsUnreachable_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause"); // the strip's first words
        // Two causes are told apart: no answer at all, whether refused or silent, and an answer
        // that is of no use, such as a 503 or a chart that is no picture.
        const QString unreachable = QStringLiteral("Нет связи с сервисом прогнозов");
        const QString answered = QStringLiteral("Сервис прогнозов ответил ошибкой");
        QTest::newRow("refused") << "refused" << unreachable;
        QTest::newRow("hanging") << "hanging" << unreachable;
        QTest::newRow("page answered 503") << "503" << answered;
        QTest::newRow("chart that is no picture") << "no picture" << answered;
    }

    void storedChartShownWhenServiceIsUnreachable()
    {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        startUnreachable(fault, m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        waitForStoredChart();

        // The run must be that of the first start, which proves that the picture came from the
        // store; the exact list also means it was taken from there once.
        QCOMPARE(
            m_fx.messages(QStringLiteral("-> Stored chart")),
            QStringList{QStringLiteral("-> Stored chart: row 339, col 241, run ") + m_storedRun});
        QVERIFY(view()->chartView() && view()->chartView()->isVisible());
        // The large icon and the caption belong to an empty screen. With a stored chart the strip,
        // with its own icon and button, takes their place.
        QVERIFY(!view()->findChild<QWidget *>(QStringLiteral("errorIcon"))->isVisible());
        QVERIFY(!view()->failureCaption()->isVisible());
        FailureNotice *strip = view()->storedChartStrip();
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->geometry().top(), 0);
        QVERIFY(
            strip->findChild<toolkit::IconView *>(QStringLiteral("stripErrorIcon"))->isVisible());
        QCOMPARE(strip->retryButton()->text(), QString::fromUtf8("Повторить"));

        // Three hours later, without any request, the age on screen has moved on.
        const qint64 received = view()->storedChart()->receivedMillis;
        const qint64 before = tries();
        // The source gives microseconds: 3 h are 10,800,000 ms, added to the time of receipt in
        // ms, and the sum is multiplied by 1000.
        Clock::setSource([received] { return (received + 3 * 3600 * 1000) * 1000; });
        // Called by hand, as the timer of the line has had no time to fire since the clock was
        // moved.
        view()->refreshFreshness();
        const std::optional<QString> run = chartfreshness::runText(m_storedRun);
        // The text is optional, so it is checked before it is dereferenced below.
        QVERIFY(run);
        QCOMPARE(strip->text(), cause + QString::fromUtf8(". Показан прогноз от ") + *run +
                                    QString::fromUtf8(", получен 3 ч назад."));
        const QString line =
            QString::fromUtf8("Прогон ") + *run + QString::fromUtf8(" · получен 3 ч назад");
        QCOMPARE(view()->freshnessLine()->text(), line);
        QVERIFY(view()->freshnessLine()->isVisible());
        // A relative age grows out of date by itself, so the timer has to run here, unlike for a
        // fresh chart with its absolute time.
        QVERIFY(view()->freshnessLine()->timer()->isActive());
        QVERIFY(view()->chartView()->accessibleDescription().endsWith(line));
        // Bringing the age up to date must not cause a request; the count moves only with the
        // button below.
        QCOMPARE(tries(), before);

        // The button tries again.
        QTest::mouseClick(strip->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(tries(), before + 1);
    }

    void storedChartFollowsTheBannerSetting()
    {
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        // Read straight from the store's directory while no application is running, to have the
        // size of the picture as it was saved.
        const QSize uncropped = ChartStore(m_fx.chartStoreDirectory).get(339, 241)->image.size();
        m_fx.serviceUrl = refusingUrl();
        m_fx.start(m_fx.preferencesFile("adv=true\n"));
        QVERIFY(!QTest::currentTestFailed());
        waitForStoredChart();
        // The stored picture stays whole in memory; the banner's rows are left out only when it is
        // shown.
        QCOMPARE(view()->storedChart()->image.size(), uncropped);
        QTRY_VERIFY(view()->overlay());
        // Shown without the banner's rows: the aspect of the cut picture.
        const QSize shown = view()->overlay()->size();
        // The shown picture is scaled, so proportions are compared and not sizes: the full height
        // less the banner's rows, over the width. The tolerance allows for rounding to whole
        // pixels.
        QVERIFY(qAbs(double(shown.height()) / shown.width() -
                     double(uncropped.height() - ImageEx::bannerRows) / uncropped.width()) < 0.01);
    }

    void otherCityWithNothingStoredShowsWordsAndButton()
    {
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        m_fx.serviceUrl = refusingUrl();
        // Another grid point, 407 and 295, while the store holds only the chart for 339 and 241.
        m_fx.start(m_fx.preferencesFile("id=5\ncity=Брест (РБ)\nrow=407\ncol=295\n"));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Error, 10000);

        // A stored chart is used only for its own grid point, so this city gets none: no chart, no
        // strip and no line about age.
        QVERIFY(!view()->storedChart());
        QVERIFY(!view()->chartView());
        QVERIFY(view()->findChild<QWidget *>(QStringLiteral("errorIcon"))->isVisible());
        QVERIFY(!view()->storedChartStrip()->isVisible());
        QVERIFY(!view()->freshnessLine()->isVisible());
        FailureNotice *caption = view()->failureCaption();
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->text(), QString::fromUtf8("Не удалось загрузить прогноз"));
        QCOMPARE(caption->retryButton()->text(), QString::fromUtf8("Повторить"));
        // The caption stands below the icon without overlapping it.
        QVERIFY(caption->geometry().top() >
                view()->findChild<QWidget *>(QStringLiteral("errorIcon"))->geometry().bottom());
        QVERIFY(m_fx.messages(QStringLiteral("-> Stored chart")).isEmpty());

        const qint64 before = tries();
        QTest::mouseClick(caption->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(tries(), before + 1);
    }

    void retriesByThemselvesUntilTheServiceIsBack()
    {
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        quint16 port = 0;
        // The port is kept, because the service has to come back on the address the running
        // application already uses.
        m_fx.serviceUrl = refusingUrl(&port);
        m_fx.start(m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        waitForStoredChart();

        // Each due retry is one reload that fails again and plans the next, longer wait.
        const QList<int> schedule{15, 30, 60, 120, 300, 300};
        // At each pass the wait has just been planned: the first failure plans 15 s, then each due
        // retry fails and plans the next, doubling up to 120 s and staying at 300 s from then on.
        for (qsizetype i = 0; i < schedule.size(); ++i) {
            QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), i + 1, 10000);
            QCOMPARE(retryLines().last(), QStringLiteral("-> Retry in %1 s").arg(schedule[i]));
            QVERIFY(watch()->retryTimer()->isActive());
            QCOMPARE(watch()->retryTimer()->interval(), schedule[i] * 1000);
            // The last wait is left pending; it is the one that finds the service working again
            // further down.
            if (i + 1 < schedule.size()) {
                const qint64 before = tries();
                // Stands in for the timer running out; true means that a reload was started.
                QVERIFY(watch()->retryDue());
                QTRY_COMPARE(tries(), before + 1);
            }
        }
        QVERIFY(view()->storedChart());
        // Five more failures did not fetch the picture from the store again.
        QCOMPARE(m_fx.messages(QStringLiteral("-> Stored chart")).size(), 1); // kept on screen

        // The service comes back on its address; the next due retry brings a fresh chart.
        standin::Options options;
        // The application keeps the address it was started with, so only a server on this same
        // port can be reached.
        options.port = port;
        m_fx.server = std::make_unique<standin::StandInServer>(options);
        QVERIFY(m_fx.server->listen());
        QVERIFY(watch()->retryDue());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        QVERIFY(!view()->storedChart());
        QVERIFY(!view()->storedChartStrip()->isVisible());
        QVERIFY(view()->freshnessLine()->text().contains(QString::fromUtf8("получен в ")));
        // A success ends the sequence: no timer is left running, and the number of planned retries
        // has not grown.
        QVERIFY(!watch()->retryTimer()->isActive());
        QCOMPARE(retryLines().size(), schedule.size());
    }

    void pressAndNetworkRestartTheRetries()
    {
        // Nothing was stored before, so the screen shows the caption, and its button is the one
        // pressed below.
        m_fx.serviceUrl = refusingUrl();
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), 1, 10000);
        // The first failure planned 15 s; the two due retries add the lines for 30 s and 60 s,
        // which makes three.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(watch()->retryDue());
            QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), i + 2, 10000);
        }
        QCOMPARE(retryLines().last(), QStringLiteral("-> Retry in 60 s"));

        // A press starts the sequence over.
        QTest::mouseClick(view()->failureCaption()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), 4, 10000);
        QCOMPARE(retryLines().last(), QStringLiteral("-> Retry in 15 s"));

        // The network coming back tries at once; going away does not.
        qint64 before = tries();
        // The change is handed to the watch directly, so the test does not depend on the real
        // network of the machine.
        watch()->reachabilityChanged(QNetworkInformation::Reachability::Disconnected);
        QVERIFY(testsupport::settle());
        QCOMPARE(tries(), before);
        watch()->reachabilityChanged(QNetworkInformation::Reachability::Online);
        QTRY_COMPARE(tries(), before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), 5, 10000);
        // This attempt does not start the sequence over as a press does: the wait after the 15 s
        // of the press is 30 s.
        QCOMPARE(retryLines().last(), QStringLiteral("-> Retry in 30 s"));
    }

    void noRetryWhileHiddenAndAtOnceWhenShownAgain_data()
    {
        QTest::addColumn<QString>("away");
        QTest::newRow("minimised") << "minimised";
        QTest::newRow("hidden") << "hidden";
    }

    void noRetryWhileHiddenAndAtOnceWhenShownAgain()
    {
        QFETCH(QString, away);
        m_fx.serviceUrl = refusingUrl();
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), 1, 10000);

        if (away == QLatin1String("minimised"))
            m_fx.app->showMinimized();
        else
            m_fx.app->hide();
        QTRY_VERIFY(m_fx.app->isMinimized() || !m_fx.app->isVisible());
        const qint64 before = tries();
        // False means that the due retry was dropped because the window is away; the count of
        // tries confirms it.
        QVERIFY(!watch()->retryDue());
        QVERIFY(testsupport::settle());
        QCOMPARE(tries(), before);

        m_fx.app->showNormal();
        QVERIFY(QTest::qWaitForWindowExposed(m_fx.app.get()));
        // (A resume may ask for the same reload; both make one build.)
        QTRY_VERIFY(tries() > before);
        // The attempt made on return fails as well and plans the next wait, so retries go on once
        // the window is visible.
        QTRY_COMPARE_WITH_TIMEOUT(retryLines().size(), 2, 10000);
    }

    void endsWhileARunIsUnderWayForACityWithAStoredChart()
    {
        // The sequence torn down with the application ends its run as a failure, which would
        // show the stored chart in a screen being torn down.
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        // The page request gets no answer, so the run is still going when the application is
        // ended.
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Hang});
        m_fx.start(m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(view()->showing(), ForecastView::Showing::Loading);
        // Destroys the application in the middle of the run; the log belongs to the fixture and
        // can still be read afterwards.
        m_fx.app.reset();
        QVERIFY(m_fx.messages(QStringLiteral("-> Stored chart")).isEmpty());
    }

    void pageWithAnotherStatusKeepsTheChartInMemory()
    {
        // A chart of this session answers for a page with another status, as before; the store
        // is not asked.
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        m_fx.start(m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 503});
        m_fx.state()->_reload();
        // The view showed a chart before the reload too, so the build has to be over before the
        // check below says anything about it.
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        QVERIFY(!view()->storedChart());
        QVERIFY(m_fx.messages(QStringLiteral("-> Stored chart")).isEmpty());
        // With a chart on screen the run does not count as failed, so no retry is planned.
        QVERIFY(retryLines().isEmpty());
    }

    void chartInMemoryKeepsItsOwnMaskAfterAStoredChartOfAnotherWidth()
    {
        storeOnce();
        QVERIFY(!QTest::currentTestFailed());
        m_fx.start(m_prefs);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        QCOMPARE(m_fx.messages(QStringLiteral("-> Mask: ")).last(),
                 QStringLiteral("-> Mask: assets/images/mgram_mask_540.png"));

        // The stored chart of the grid point is one of the service's wider charts.
        m_fx.state()->chartStore()->waitForWrites();
        // A width of 630 calls for another mask than the chart in memory, so a mix-up of the two
        // would show in the log.
        QImage wide(630, 760, QImage::Format_RGB32);
        wide.fill(Qt::white);
        // Stored under the same grid point as the current city, so the next failed run finds this
        // picture.
        QVERIFY(m_fx.state()->chartStore()->put(
            {339, 241, QStringLiteral("2026121500"), Clock::nowMillis(), wide, {}}));
        // A page that cannot be read fails the run and leaves the chart in memory alone.
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::BadCharset});
        m_fx.state()->_reload();
        waitForStoredChart();
        QTRY_VERIFY(view()->overlay());
        QCOMPARE(m_fx.messages(QStringLiteral("-> Mask: ")).last(),
                 QStringLiteral("-> Mask: assets/images/mgram_mask_630.png"));

        // A page with another status shows the chart in memory again, under its own mask.
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 404});
        m_fx.state()->_reload();
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), ForecastView::Showing::Chart, 10000);
        // The picture in memory is still the one of 540, untouched by the wider one shown in
        // between, and the mask has to follow it back.
        QCOMPARE(view()->picture().size().width(), 540);
        QCOMPARE(m_fx.messages(QStringLiteral("-> Mask: ")).last(),
                 QStringLiteral("-> Mask: assets/images/mgram_mask_540.png"));
    }
};

// The class is declared in a source file, so the moc output has to be included after it for its
// slots to be known.
QTEST_MAIN(OfflineChartTest)
#include "tst_offline_chart.moc"
