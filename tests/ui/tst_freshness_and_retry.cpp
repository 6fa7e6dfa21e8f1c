// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "core/clock.h"
#include "desktop/freshnesswatch.h"
#include "toolkit/materialicon.h"

#include <QTimer>

using namespace nubeska;

class FreshnessAndRetryTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;

    [[nodiscard]] qsizetype pages() const
    {
        return m_fx.server->requests(standin::Endpoint::Page).size();
    }

    [[nodiscard]] FreshnessWatch *watch() const
    {
        return m_fx.state()->findChild<FreshnessWatch *>();
    }

    void waitFor(ForecastView::Showing showing)
    {
        QTRY_COMPARE(m_fx.state()->forecastView()->showing(), showing);
    }

    /// Fixes the clock `millis` after the last load.
    void setClockAfterLoad(qint64 millis)
    {
        // The source yields microseconds, hence the factor 1000. The load time is captured by
        // value, so the clock stands still and a later load that changes lastLoadMillis does not
        // move it.
        Clock::setSource([now = m_fx.state()->lastLoadMillis + millis] { return now * 1000; });
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        m_fx.cleanup();
        Clock::setSource({});
    }

    void errorIconExplainsItselfAndAClickTriesAgain()
    {
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 500});
        m_fx.server->setBehaviour(standin::Endpoint::Chart, {standin::Fault::Status, 500});
        m_fx.start(m_fx.preferencesFile({}));
        // A failed check inside a helper returns only from that helper, so a failure in start()
        // has to be picked up here before the test goes on.
        QVERIFY(!QTest::currentTestFailed());
        waitFor(ForecastView::Showing::Error);
        auto *icon = m_fx.state()->forecastView()->findChild<toolkit::IconView *>(
            QStringLiteral("errorIcon"));
        QVERIFY(icon && icon->isVisible());
        const QString hint =
            QStringLiteral("Не удалось загрузить прогноз. Нажмите, чтобы повторить");
        QCOMPARE(icon->toolTip(), hint);
        QCOMPARE(icon->accessibleDescription(), hint);

        m_fx.server->setBehaviour(standin::Endpoint::Page, {});
        m_fx.server->setBehaviour(standin::Endpoint::Chart, {});
        const auto before = pages();
        m_fx.log.clear();
        QTest::mouseClick(icon, Qt::LeftButton);
        waitFor(ForecastView::Showing::Chart);
        // The count before was taken after the failed load had ended, so one more means that the
        // click alone led to a single page request.
        QCOMPARE(pages(), before + 1);
        // The reload's lines: one build of the screen.
        QCOMPARE(m_fx.messages(QStringLiteral("-> Screen size: ")).size(), 1);
    }

    void chartOnScreenReloadsAfterHalfAnHour_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("reloads");
        const qint64 halfHour = 30 * 60 * 1000;
        QTest::newRow("just loaded") << qint64(0) << "shown" << false;
        // The limit is exclusive: 1,800,000 ms still count as fresh, 1,801,000 ms do not.
        QTest::newRow("exactly half an hour") << halfHour << "shown" << false;
        QTest::newRow("half an hour and a second") << halfHour + 1000 << "shown" << true;
        QTest::newRow("a day") << qint64(86400000) << "shown" << true;
        // Age alone is not enough: a day is 48 times the limit, yet a minimised or hidden window
        // is left as it is.
        QTest::newRow("a day, minimised") << qint64(86400000) << "minimised" << false;
        QTest::newRow("a day, hidden") << qint64(86400000) << "hidden" << false;
    }

    void chartOnScreenReloadsAfterHalfAnHour()
    {
        QFETCH(qint64, age);
        QFETCH(QString, window);
        QFETCH(bool, reloads);
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        waitFor(ForecastView::Showing::Chart);
        QVERIFY(watch());
        QVERIFY(watch()->timer()->isActive());
        QCOMPARE(watch()->timer()->interval(), FreshnessWatch::checkIntervalMillis);
        if (window == QLatin1String("minimised"))
            m_fx.app->showMinimized();
        else if (window == QLatin1String("hidden"))
            m_fx.app->hide();
        const auto before = pages();
        setClockAfterLoad(age);

        QCOMPARE(watch()->check(), reloads);
        // The event loop has not run since check(), so the build must have been requested within
        // that call.
        QCOMPARE(m_fx.state()->isBuildPending(), reloads);
        if (reloads)
            QTRY_COMPARE(pages(), before + 1);
        QVERIFY(testsupport::settle());
        QCOMPARE(pages(), before + (reloads ? 1 : 0));
        if (window != QLatin1String("shown")) {
            m_fx.app->showNormal();
            QVERIFY(QTest::qWaitForWindowExposed(m_fx.app.get()));
        }
    }

    void failedFreshReloadWaitsAnotherHalfHour()
    {
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        waitFor(ForecastView::Showing::Chart);
        const qint64 loaded = m_fx.state()->lastLoadMillis;
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 503});
        m_fx.server->setBehaviour(standin::Endpoint::Chart, {standin::Fault::Status, 503});
        const auto tries = [this] {
            return m_fx.messages(QStringLiteral("-> getPage(")).size();
        };
        const auto before = tries();

        setClockAfterLoad(FreshnessWatch::maxAgeMillis + 1000);
        QVERIFY(watch()->check());
        QTRY_COMPARE(tries(), before + 1);
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        QTRY_VERIFY(m_fx.state()->forecastView()->showing() != ForecastView::Showing::Loading);
        // A failed try leaves the time of the last good load alone, so the clock settings below
        // still count from the first load.
        QCOMPARE(m_fx.state()->lastLoadMillis, loaded);
        // The failed try counts as fresh: no new request every minute.
        setClockAfterLoad(2 * FreshnessWatch::maxAgeMillis);
        // The failed try came at maxAgeMillis + 1000, so it is now maxAgeMillis - 1000 old. Two
        // seconds later it is maxAgeMillis + 1000 old, and the next check asks again.
        QVERIFY(!watch()->check());
        setClockAfterLoad(2 * FreshnessWatch::maxAgeMillis + 2000);
        QVERIFY(watch()->check());
        QTRY_COMPARE(tries(), before + 2);
    }

    void nothingLoadedMeansNoAutomaticReload()
    {
        m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 500});
        m_fx.server->setBehaviour(standin::Endpoint::Chart, {standin::Fault::Status, 500});
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        waitFor(ForecastView::Showing::Error);
        QCOMPARE(m_fx.state()->lastLoadMillis, 0);
        // 4e15 microseconds are 4e12 ms, far beyond the limit when counted from 0. The check must
        // therefore read a lastLoadMillis of 0 as nothing loaded, not as a very old load.
        Clock::setSource([] { return qint64(4e15); });
        QVERIFY(!watch()->check());
    }
};

QTEST_MAIN(FreshnessAndRetryTest)
#include "tst_freshness_and_retry.moc"
