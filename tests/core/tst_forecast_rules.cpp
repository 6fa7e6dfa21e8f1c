// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/forecastlayout.h"
#include "core/retryschedule.h"

#include <QTest>

using namespace nubeska;

// Lets both enums serve as test columns, which store their values in a QVariant. The layout test
// needs no more than that: it passes an outcome and two flags to forecastLayout and compares the
// result. The retry test instead drives one RetrySchedule through a written sequence of runs,
// where the order of the calls matters.
Q_DECLARE_METATYPE(nubeska::RunOutcome)
Q_DECLARE_METATYPE(nubeska::ForecastShowing)

/// The rules the forecast area and its retries follow, apart from any widget.
class ForecastRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // A stored chart matters only after a failure. It then takes the place of the error icon, so
    // in these rows no layout has both the stored chart and the icon.
    void layoutFollowsTheOutcome_data()
    {
        QTest::addColumn<RunOutcome>("outcome");
        QTest::addColumn<bool>("configArrived");
        QTest::addColumn<bool>("storedReady");
        QTest::addColumn<ForecastShowing>("showing");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("errorIcon");
        QTest::addColumn<bool>("chart");
        using O = RunOutcome;
        using S = ForecastShowing;
        // While a run is under way the area shows loading, even with a stored chart ready.
        QTest::newRow("under way")
            << O::None << true << true << S::Loading << false << false << false;
        QTest::newRow("chart") << O::Picture << true << false << S::Chart << false << false << true;
        // A finished picture is held back until the configuration has arrived.
        QTest::newRow("chart waits for the configuration")
            << O::Picture << false << false << S::Loading << false << false << false;
        QTest::newRow("chart, a stored one at hand too")
            << O::Picture << true << true << S::Chart << false << false << true;
        QTest::newRow("failure") << O::Error << true << false << S::Error << false << true << false;
        QTest::newRow("failure with a stored chart")
            << O::Error << true << true << S::Error << true << false << true;
        // A stored chart does not wait for the configuration, unlike a fresh one.
        QTest::newRow("failure with a stored chart, no configuration yet")
            << O::Error << false << true << S::Error << true << false << true;
        QTest::newRow("failure, no configuration")
            << O::Error << false << false << S::Error << false << true << false;
    }

    void layoutFollowsTheOutcome()
    {
        QFETCH(RunOutcome, outcome);
        QFETCH(bool, configArrived);
        QFETCH(bool, storedReady);
        QFETCH(ForecastShowing, showing);
        QFETCH(bool, stored);
        QFETCH(bool, errorIcon);
        QFETCH(bool, chart);
        const ForecastLayout layout = forecastLayout(outcome, configArrived, storedReady);
        QCOMPARE(layout.showing, showing);
        QCOMPARE(layout.storedChart, stored);
        QCOMPARE(layout.errorIcon(), errorIcon);
        QCOMPARE(layout.chart(), chart);
    }

    void retriesWaitLongerAndStartOver_data()
    {
        // Each step: 't' a try is asked and its run starts, 'r' any other run starts; then
        // the run ends: 'F' failed, 'C' with a chart. The expected wait after each end.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<int>>("waits"); ///< -1: nothing planned
        // The waits grow through 15, 30, 60, 120 and 300 seconds, and 300 repeats from then on.
        QTest::newRow("tries move the schedule on, the last wait repeats")
            << "rF tF tF tF tF tF tF" << QList<int>{15, 30, 60, 120, 300, 300, 300};
        QTest::newRow("another run starts it over")
            << "rF tF tF rF tF" << QList<int>{15, 30, 60, 15, 30};
        QTest::newRow("a chart ends it; the next failure starts over")
            << "rF tF tC rF tF" << QList<int>{15, 30, -1, 15, 30};
        // The try never ends by itself: 'r' starts a new run before any end, so the failure is
        // that run's and waits 15 again, not 30.
        QTest::newRow("a try replaced by another run counts as that run")
            << "rF t rF tF" << QList<int>{15, 15, 30};
    }

    // One schedule lives through the whole row, as each wait depends on the runs before it. Blanks
    // only group the steps for reading.
    void retriesWaitLongerAndStartOver()
    {
        QFETCH(QString, steps);
        QFETCH(QList<int>, waits);
        RetrySchedule schedule;
        QList<int> planned;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            for (const QChar c : step) {
                if (c == QLatin1Char('t')) {
                    // The try is announced before its run starts; that is what sets it apart from
                    // any other run, which would start the waits over.
                    schedule.tryAsked();
                    schedule.runStarted();
                } else if (c == QLatin1Char('r')) {
                    schedule.runStarted();
                } else {
                    QVERIFY(schedule.isRunUnderWay());
                    const bool failed = c == QLatin1Char('F');
                    // A run that ends with a chart plans no wait, and -1 stands for that in the
                    // list.
                    planned << schedule.runEnded(failed).value_or(-1);
                    QCOMPARE(schedule.isFailureOnScreen(), failed);
                    QVERIFY(!schedule.isRunUnderWay());
                    // The delay can also be read afterwards and must agree with the one just
                    // returned.
                    if (failed)
                        QCOMPARE(schedule.nextDelaySeconds(), planned.last());
                }
            }
        }
        QCOMPARE(planned, waits);
    }
};

// No application object is created, so nothing here may rely on timers or an event loop; the
// schedule only works out seconds.
QTEST_APPLESS_MAIN(ForecastRulesTest)
#include "tst_forecast_rules.moc"
