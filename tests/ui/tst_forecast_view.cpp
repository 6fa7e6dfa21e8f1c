// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/appstate.h"
#include "core/global.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/failurenotice.h"
#include "forecast/forecastview.h"
#include "forecast/freshnessline.h"
#include "testsupport.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPromise>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace nubeska;

namespace {

/// A run of the loading sequence that ends when the test says so.
class ControlledRun
{
public:
    // Started at once, so that the future the view receives reads as a run under way until one of
    // the methods below ends it.
    ControlledRun() { m_promise->start(); }
    QFuture<DisplayPicture> future() { return m_promise->future(); }
    // The result goes in before the finish, since a finished promise takes no more results.
    void succeed(const DisplayPicture &picture)
    {
        m_promise->addResult(picture);
        m_promise->finish();
    }
    void fail()
    {
        // The exception is kept in the future's shared state and thrown again where the result is
        // read; the finish then tells the watching side that the run is over.
        m_promise->setException(std::make_exception_ptr(std::runtime_error("no chart")));
        m_promise->finish();
    }
    /// Ends the run without an outcome, as a run whose owner is gone.
    void drop() { m_promise.reset(); }

private:
    // Optional so that drop() can destroy the promise ahead of its owner. A QPromise destroyed
    // before it is finished cancels its future, which then ends with neither a result nor the
    // exception of fail().
    std::optional<QPromise<DisplayPicture>> m_promise{std::in_place};
};

/// A chart of one-pixel black and white columns: blurred to grey wherever it is drawn from
/// fewer pixels than it has.
QImage stripedChart(QSize size)
{
    // This format has four bytes to a pixel, the size of a QRgb, which is what allows a row to be
    // written as an array of them below.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return image;
}

/// The largest difference of grey levels along the middle row of `image`'s `area`.
int contrastAcross(const QImage &image, const QRect &area)
{
    // The limits start the wrong way round, so the first pixel sets both. Sharp stripes give 255 -
    // 0 = 255 and an even grey gives 0. The area must not be empty, or the result would be -255.
    int low = 255;
    int high = 0;
    const int y = area.center().y();
    for (int x = area.left(); x <= area.right(); ++x) {
        const int grey = qGray(image.pixel(x, y));
        low = std::min(low, grey);
        high = std::max(high, grey);
    }
    return high - low;
}

} // namespace

// Tests the forecast view by itself, with loading runs that the test ends by hand. A test makes
// the view, gives it a run through newRun(), ends that run, and reads the outcome from the visible
// parts, from the log lines caught by the observer and from the count of reload calls. Global
// state such as configData, imageWidth, cityCol and adsRemoved steers the view, so it has to be
// set before the step that uses it, and init() resets it between tests.
class ForecastViewTest : public QObject
{
    Q_OBJECT

private:
    // Whole lines as the observer receives them; messages() gives the bare texts. Tests clear it
    // once the chart is built, since a build writes lines of its own.
    QStringList m_log;
    int m_reloads = 0;
    // How long the log was when the view last asked for a reload, or -1 before that. It shows
    // whether the reload came before or after its log line.
    int m_logLinesAtReload = -1;
    std::unique_ptr<ForecastView> m_view;
    // Runs stay here until the test ends, so one that was replaced can still be ended late. Being
    // held by pointer, they keep their address while the vector grows, and the references newRun()
    // returned remain valid.
    std::vector<std::unique_ptr<ControlledRun>> m_runs;

    void makeView(QSize size = QSize(400, 600))
    {
        // The callback stands for the loading that the application would begin. It just takes
        // notes and starts no run, so a test decides by itself when the next one comes.
        m_view = std::make_unique<ForecastView>([this] {
            ++m_reloads;
            m_logLinesAtReload = int(m_log.size());
        });
        m_view->resize(size);
        // The view must be shown: a child of a hidden window does not count as visible, and
        // shown() could then find none of the layouts.
        m_view->show();
    }

    ControlledRun &newRun()
    {
        m_runs.push_back(std::make_unique<ControlledRun>());
        // The new run replaces the one the view was following, which stays unfinished in m_runs
        // unless the test ends it.
        m_view->setRun(m_runs.back()->future());
        return *m_runs.back();
    }

    /// A chart of `size` as the loading sequence leaves it: its sizes recorded, then the picture.
    void completeWithChart(ControlledRun &run, QSize size = QSize(540, 900))
    {
        // Recorded before the run succeeds, because the view can build its chart as soon as the
        // result arrives, and it picks the mask by these values and not by the picture's own size.
        imageWidth = size.width();
        imageHeight = size.height();
        run.succeed(DisplayPicture(stripedChart(size)));
    }

    // The mask is loaded apart from the chart, so this waits with the event loop running, for up
    // to the five seconds qWaitFor allows. It returns false if the overlay is missing or its mask
    // is not ready by then.
    [[nodiscard]] bool maskArrives() const
    {
        return QTest::qWaitFor(
            [this] { return m_view->overlay() && m_view->overlay()->isMaskReady(); });
    }

    /// What the view shows, read from what is visible: L(oading), E(rror) or C(hart).
    QChar shown() const
    {
        // Each bool counts as 0 or 1, so the sum tells whether exactly one layout is visible. None
        // or two at once give "?", which matches no expected letter.
        const bool loading = m_view->findChild<QWidget *>("loadingLayout")->isVisible();
        const bool error = m_view->findChild<QWidget *>("errorIcon")->isVisible();
        const bool chart = m_view->chartView() && m_view->chartView()->isVisible();
        if (loading + error + chart != 1)
            return QLatin1Char('?');
        // A chart under the strip of a failure is the failure layout over a kept chart.
        if (chart && m_view->storedChartStrip()->isVisible())
            return QLatin1Char('S');
        return loading ? QLatin1Char('L') : error ? QLatin1Char('E') : QLatin1Char('C');
    }

    QStringList messages() const
    {
        QStringList found;
        for (const QString &line : m_log)
            found << testsupport::logMessage(line);
        return found;
    }

private slots:
    void init()
    {
        resetAppState();
        // An empty object counts as a configuration that has arrived, so charts are not held back
        // by default. Tests of the waiting state call reset() on it.
        configData = QJsonObject{};
        m_log.clear();
        m_reloads = 0;
        m_logLinesAtReload = -1;
        setLogObserver([this](const QString &line) { m_log << line; });
    }

    void cleanup()
    {
        // The view goes before the runs. Destroying an unfinished run cancels its future, and a
        // view still alive would take that as a run ending without an outcome and change its
        // layout during the teardown.
        m_view.reset();
        m_runs.clear();
        // The observer holds a pointer to this object, so it is taken away again after each test.
        setLogObserver({});
    }

    // Each step is followed by what the view must show: "run" hands the view a new run; "ok N",
    // "fail N" and "drop N" end the N-th run (from 1); "config" makes the remote configuration
    // arrive.
    void stateTable_data()
    {
        // The letters in "shows" pair with the steps one to one. In the first row, "run" must
        // leave L and "ok 1" must give C; the state before the first step is checked apart from
        // the table.
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shows");
        const auto steps = [](const char *text) {
            return QString::fromLatin1(text).split(QLatin1Char(','));
        };
        QTest::newRow("success") << true << steps("run,ok 1") << "LC";
        QTest::newRow("failure") << true << steps("run,fail 1") << "LE";
        QTest::newRow("run ending without an outcome") << true << steps("run,drop 1") << "LE";
        QTest::newRow("an error stays while the next run is under way")
            << true << steps("run,fail 1,run,ok 2") << "LEEC";
        QTest::newRow("an error stays through a failing next run")
            << true << steps("run,fail 1,run,fail 2") << "LEEE";
        // A run for the place on screen keeps its chart; its failure puts the strip over it.
        QTest::newRow("a chart stays while its place loads again")
            << true << steps("run,ok 1,run,ok 2") << "LCCC";
        QTest::newRow("a chart stays through a failing reload, under the strip")
            << true << steps("run,ok 1,run,fail 2,run,ok 3") << "LCCSSC";
        // The step "city" changes nothing on screen by itself, hence the second C. The next run
        // finds a chart of another place and falls back to L, and its failure gives E and not S,
        // because there is no chart of this place to keep.
        QTest::newRow("a chart of another place gives way to the loading layout")
            << true << steps("run,ok 1,city,run,fail 2") << "LCCLE";
        QTest::newRow("the success of a replaced run is ignored")
            << true << steps("run,run,ok 1,ok 2") << "LLLC";
        QTest::newRow("the failure of a replaced run is ignored")
            << true << steps("run,run,fail 1,ok 2") << "LLLC";
        QTest::newRow("a replaced run ending late is ignored")
            << true << steps("run,run,ok 2,fail 1") << "LLCC";
        // Run 2 is already replaced by run 3 when it succeeds, so the error of run 1 stays on
        // screen, and the failure of run 3 leaves it there too.
        QTest::newRow("a replaced run does not clear an error")
            << true << steps("run,fail 1,run,run,ok 2,fail 3") << "LEEEEE";
        QTest::newRow("a chart waits for the configuration")
            << false << steps("run,ok 1,config") << "LLL";
        // The arriving configuration does not bring out the picture that was held back, so L stays
        // through "config" and the next "run". The chart comes with the success of run 2.
        QTest::newRow("the configuration shows a chart of the next run")
            << false << steps("run,ok 1,config,run,ok 2") << "LLLLC";
        QTest::newRow("an error needs no configuration") << false << steps("run,fail 1") << "LE";
    }

    void stateTable()
    {
        QFETCH(bool, configured);
        QFETCH(QStringList, steps);
        QFETCH(QString, shows);
        if (!configured)
            configData.reset();
        makeView();
        QCOMPARE(shown(), QLatin1Char('L'));
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const QStringList step = steps[i].split(QLatin1Char(' '));
            // The steps count runs from 1 and the vector from 0, so "ok 2" ends m_runs[1]. at()
            // throws when a row names a run that was not started yet.
            const auto run = [&] {
                return m_runs.at(step.value(1).toInt() - 1).get();
            };
            if (step[0] == QLatin1String("run"))
                newRun();
            else if (step[0] == QLatin1String("ok"))
                completeWithChart(*run());
            else if (step[0] == QLatin1String("fail"))
                run()->fail();
            else if (step[0] == QLatin1String("drop"))
                run()->drop();
            else if (step[0] == QLatin1String("config"))
                configData = QJsonObject{};
            else if (step[0] == QLatin1String("city"))
                cityCol = QString::number(cityCol.toInt() + 1);
            // Compared right after each step, with no event loop in between, so the view has to
            // change while the step itself runs. A row needs as many letters as steps.
            QVERIFY2(shown() == shows[i],
                     qPrintable(QStringLiteral("after \"%1\": %2").arg(steps[i], shown())));
        }
        // The view writes no line of its own about runs; only a chart build logs.
        for (const QString &message : messages())
            QVERIFY2(message.startsWith(QStringLiteral("-> verticalAmendment = ")) ||
                         message.startsWith(QStringLiteral("-> Mask: ")),
                     qPrintable(message));
    }

    void chartHeldBackUntilTheConfigurationIsThere()
    {
        configData.reset();
        makeView();
        completeWithChart(newRun());
        QVERIFY(m_view->isChartHeldBack());
        QVERIFY(messages().isEmpty()); // the chart is not built behind the gate
        configData = QJsonObject{};
        // The arrival alone triggers nothing in the view: the picture stays held back until a new
        // run is set, and that run drops it instead of showing it.
        QVERIFY(m_view->isChartHeldBack()); // still behind the loading layout
        QCOMPARE(m_view->showing(), ForecastView::Showing::Loading);
        newRun();
        QVERIFY(!m_view->isChartHeldBack()); // a new run lets go of the earlier picture
    }

    void chartLogsItsAmendmentAndMask_data()
    {
        // In the rows that keep the banner, the amendment is the chart's height divided by 120:
        // 900 gives 7.5, 660 gives 5.5 and 800 gives 6.67, written with as many digits as it takes
        // to read the same number back. Without the banner it is 0.
        QTest::addColumn<bool>("bannerRemoved");
        QTest::addColumn<QSize>("chart");
        QTest::addColumn<QString>("amendment");
        QTest::addColumn<QString>("mask");
        QTest::newRow("540x900") << false << QSize(540, 900) << "7.5"
                                 << "assets/images/mgram_mask_540.png";
        QTest::newRow("540x660") << false << QSize(540, 660) << "5.5"
                                 << "assets/images/mgram_mask_540.png";
        QTest::newRow("banner removed") << true << QSize(540, 900) << "0.0"
                                        << "assets/images/mgram_mask_540.png";
        QTest::newRow("630x800, a repeating fraction")
            << false << QSize(630, 800) << "6.666666666666667"
            << "assets/images/mgram_mask_630.png";
        // A whole number is still logged with its ".0", which the test has to strip before
        // comparing it with Qt's own shortest form.
        QTest::newRow("whole number") << false << QSize(630, 1200) << "10.0"
                                      << "assets/images/mgram_mask_630.png";
        QTest::newRow("600 wide") << false << QSize(600, 660) << "5.5"
                                  << "assets/images/transp_mask.png";
        // One pixel more than 540 already leads to the transparent mask: the width must match
        // exactly, and no nearest mask is chosen.
        QTest::newRow("541 wide") << false << QSize(541, 660) << "5.5"
                                  << "assets/images/transp_mask.png";
    }

    void chartLogsItsAmendmentAndMask()
    {
        QFETCH(bool, bannerRemoved);
        QFETCH(QSize, chart);
        QFETCH(QString, amendment);
        QFETCH(QString, mask);
        adsRemoved = bannerRemoved;
        makeView();
        completeWithChart(newRun(), chart);
        // Two lines in this order and no others, so a chart that was built twice would be noticed.
        QCOMPARE(messages(),
                 (QStringList{"-> verticalAmendment = " + amendment, "-> Mask: " + mask}));
        QCOMPARE(m_view->overlay()->widget().maskAsset(), mask);
        // Qt's shortest form of 10 is "10" and of 0 is "0", while the logged text is "10.0" and
        // "0.0". The pattern removes a final ".0" and leaves "7.5" as it is.
        QCOMPARE(QString::number(m_view->overlay()->verticalAmendment, 'f',
                                 QLocale::FloatingPointShortest),
                 QString(amendment).remove(QRegularExpression(QStringLiteral("\\.0$"))));
        QVERIFY(maskArrives());
    }

    void noWidthSelectsTheTransparentMask()
    {
        makeView();
        ControlledRun &run = newRun();
        // Set by hand in place of completeWithChart(), which would record 540 and 660. The picture
        // is 540 wide and would match a mask by its own size, so the transparent one proves that
        // the recorded width decides.
        imageWidth = 0;
        imageHeight = 0;
        run.succeed(DisplayPicture(stripedChart(QSize(540, 660))));
        QCOMPARE(messages(), (QStringList{"-> verticalAmendment = 0.0",
                                          "-> Mask: assets/images/transp_mask.png"}));
    }

    void chartIsFittedUnderItsMaskInTheZoomView()
    {
        makeView(QSize(400, 600));
        completeWithChart(newRun(), QSize(540, 900));
        toolkit::ZoomPanView *zoom = m_view->chartView();
        QCOMPARE(zoom->geometry(), m_view->rect());
        QCOMPARE(zoom->maxScale(), 5.0);
        QCOMPARE(zoom->minScale(), toolkit::ZoomTransform::defaultMinScale);
        // Scaled down to the area's height above the freshness line's row, centred across; the
        // overlay covers just the chart.
        const int reserve = m_view->freshnessLine()->reservedHeight();
        // The height is the tighter limit here. If the row took 20, the area would be 400x580, the
        // chart would come out as 348x580, and its left edge would be at (400 - 348) / 2 = 26.
        const QSize fitted = QSize(540, 900).scaled(QSize(400, 600 - reserve), Qt::KeepAspectRatio);
        QCOMPARE(m_view->chartRect(),
                 QRectF((400 - fitted.width()) / 2, 0, fitted.width(), fitted.height()));
        QVERIFY(
            !m_view->freshnessLine()->geometry().intersects(m_view->chartRect().toAlignedRect()));
        QVERIFY(maskArrives());
        QCOMPARE(m_view->overlay()->painter()->verticalAmendment(), 7.5);
        QCOMPARE(m_view->overlay()->painter()->blendMode(), QPainter::CompositionMode_SourceOver);

        // A small chart is shown at its own size, never enlarged.
        completeWithChart(newRun(), QSize(200, 300));
        // Placed in the middle of the whole view: (400 - 200) / 2 = 100 across and (600 - 300) / 2
        // = 150 down. The 150 left below has room for the freshness line, so nothing needs to move
        // up.
        QCOMPARE(m_view->chartRect(), QRectF(100, 150, 200, 300));
    }

    void aReloadKeepsTheZoomAndAnotherPlaceStartsUnzoomed()
    {
        makeView();
        completeWithChart(newRun());
        const QRectF unzoomed = m_view->chartRect();
        toolkit::ZoomTransform zoomed = m_view->chartView()->transformState();
        // Zooms about the centre of the 400x600 view. The chart's rectangle has to follow, which
        // the width of three times the unzoomed one confirms.
        zoomed.zoomBy(3, QPointF(200, 300));
        m_view->chartView()->setTransformState(zoomed);
        QCOMPARE(m_view->chartView()->transformState().scale(), 3.0);
        QCOMPARE(m_view->chartRect().width(), 3 * unzoomed.width());

        completeWithChart(newRun());
        QCOMPARE(m_view->chartView()->transformState().scale(), 3.0);

        // Another column of the grid makes it another place for the view. The chart that arrives
        // then starts at scale 1 and in its first position.
        cityCol = QString::number(cityCol.toInt() + 1);
        completeWithChart(newRun());
        QCOMPARE(m_view->chartView()->transformState().scale(), 1.0);
        QCOMPARE(m_view->chartRect(), unzoomed);
    }

    void theFreshnessLineNeverCoversTheChartAtRest_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("chart");
        // The rows differ in what limits the chart: the height in the first two, a spare 20 pixels
        // between chart and window in the third, and the width in the last, where plenty of room
        // stays below.
        QTest::newRow("fills the height") << QSize(700, 600) << QSize(540, 660);
        QTest::newRow("smallest window") << QSize(360, 330) << QSize(540, 540);
        QTest::newRow("just taller than the chart") << QSize(600, 680) << QSize(540, 660);
        QTest::newRow("fills the width") << QSize(400, 900) << QSize(540, 540);
    }

    void theFreshnessLineNeverCoversTheChartAtRest()
    {
        QFETCH(QSize, area);
        QFETCH(QSize, chart);
        makeView(area);
        completeWithChart(newRun(), chart);
        // A hidden line could not cover anything, and the check below would then prove nothing.
        QVERIFY(m_view->freshnessLine()->isVisible());
        const QRect line = m_view->freshnessLine()->geometry();
        // Rounded outwards to whole pixels, so that a chart ending on a fraction of a pixel counts
        // as covering that pixel.
        const QRect shown = m_view->chartRect().toAlignedRect();
        QVERIFY2(!line.intersects(shown), qPrintable(QStringLiteral("%1,%2 %3x%4 over %5,%6 %7x%8")
                                                         .arg(line.x())
                                                         .arg(line.y())
                                                         .arg(line.width())
                                                         .arg(line.height())
                                                         .arg(shown.x())
                                                         .arg(shown.y())
                                                         .arg(shown.width())
                                                         .arg(shown.height())));
        // The line must not avoid the chart by sliding out of the view either.
        QVERIFY(m_view->rect().contains(line));
    }

    void swipeRules_data()
    {
        // The rows set out one rule: exactly two fingers at some moment and a scale velocity other
        // than 0 log a swipe, and a downward speed strictly above 1000 makes it a reload. So
        // 1000.001 reloads and 1000 does not; the sideways part is ignored, and a negative scale
        // velocity counts as well.
        QTest::addColumn<int>("startPointers");
        QTest::addColumn<QList<int>>("updatePointers");
        QTest::addColumn<QPointF>("focalVelocity");
        QTest::addColumn<qreal>("scaleVelocity");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("reloads");
        const QString reload = QStringLiteral(">>> Swipe Down (Reload) <<<");
        const QString swipe = QStringLiteral(">>> Swipe Down <<<");
        QTest::newRow("two fingers, fast down")
            << 2 << QList<int>{2, 2} << QPointF(0, 1500) << 0.2 << reload << true;
        QTest::newRow("two fingers, just over 1000 down")
            << 2 << QList<int>{2} << QPointF(-40, 1000.001) << -0.1 << reload << true;
        QTest::newRow("two fingers, exactly 1000 down")
            << 2 << QList<int>{2} << QPointF(0, 1000) << 0.2 << swipe << false;
        QTest::newRow("two fingers, fast up")
            << 2 << QList<int>{2} << QPointF(0, -3000) << 0.2 << swipe << false;
        QTest::newRow("two fingers, sideways")
            << 2 << QList<int>{2} << QPointF(3000, 0) << 0.2 << swipe << false;
        QTest::newRow("two fingers, scale velocity exactly 0")
            << 2 << QList<int>{2} << QPointF(0, 5000) << 0.0 << QString() << false;
        QTest::newRow("one finger, however fast")
            << 1 << QList<int>{1, 1} << QPointF(0, 9000) << 0.2 << QString() << false;
        // Seeing two fingers once is enough for the rest of the gesture: the update back to one
        // finger does not take it back.
        QTest::newRow("a second finger joins at an update")
            << 1 << QList<int>{1, 2, 1} << QPointF(0, 1500) << 0.2 << reload << true;
        QTest::newRow("three fingers")
            << 3 << QList<int>{3} << QPointF(0, 1500) << 0.2 << QString() << false;
        // The start alone can set the flag, so a gesture that ends without an update is still
        // judged.
        QTest::newRow("no update")
            << 2 << QList<int>{} << QPointF(0, 1500) << 0.2 << reload << true;
    }

    void swipeRules()
    {
        QFETCH(int, startPointers);
        QFETCH(QList<int>, updatePointers);
        QFETCH(QPointF, focalVelocity);
        QFETCH(qreal, scaleVelocity);
        QFETCH(QString, logged);
        QFETCH(bool, reloads);
        makeView();
        completeWithChart(newRun());
        m_log.clear();

        // The handlers are called directly, which allows exact velocities such as 1000 that real
        // events would hardly produce.
        m_view->onScaleStart(startPointers);
        for (int pointers : updatePointers)
            m_view->onScaleUpdate(pointers);
        m_view->onScaleEnd(focalVelocity, scaleVelocity);

        QCOMPARE(messages(), logged.isEmpty() ? QStringList() : QStringList{logged});
        // A swipe that is merely logged must not call back, and a reload must call back just once.
        QCOMPARE(m_reloads, reloads ? 1 : 0);
        if (reloads)
            QCOMPARE(m_logLinesAtReload, 0); // the reload comes before its log line
        QVERIFY(!m_view->twoFingers());

        // The flag ends with its gesture: a one-finger gesture after it does nothing.
        m_log.clear();
        m_view->onScaleStart(1);
        // Fast enough for a reload if the flag had been left set by the gesture before.
        m_view->onScaleEnd(QPointF(0, 5000), 1.0);
        QVERIFY(messages().isEmpty());
    }

    void aNewContentStartsWithoutTwoFingers()
    {
        makeView();
        completeWithChart(newRun());
        m_view->onScaleStart(2);
        QVERIFY(m_view->twoFingers());
        // A new chart arrives in the middle of the gesture and clears the flag, so the end that
        // follows belongs to no two-finger gesture and must not cause another load.
        completeWithChart(newRun());
        QVERIFY(!m_view->twoFingers());
        m_view->onScaleEnd(QPointF(0, 5000), 1.0);
        QVERIFY(!messages().contains(QStringLiteral(">>> Swipe Down (Reload) <<<")));
        QCOMPARE(m_reloads, 0);
    }

    void mouseDragOnlyPans()
    {
        makeView();
        completeWithChart(newRun());
        QWidget *zoom = m_view->chartView();
        toolkit::ZoomTransform zoomed = m_view->chartView()->transformState();
        // At three times its size the chart reaches beyond the view at the top as well, so
        // dragging down has something to bring in.
        zoomed.zoomBy(3, QPointF(200, 300));
        m_view->chartView()->setTransformState(zoomed);
        m_log.clear();
        const QPointF before = m_view->chartView()->transformState().offset();

        // A fast downward drag: 400 px in 40 ms.
        const auto send = [zoom](QEvent::Type type, QPointF pos, quint64 time) {
            // Follows Qt's rules for mouse events: a move names no button of its own but lists the
            // left one as held, and a release names the left one but lists none as held.
            QMouseEvent event(type, pos, zoom->mapToGlobal(pos),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            // The time is set by hand, so the speed does not depend on how fast the test runs. 400
            // pixels in 40 ms are 10000 a second, ten times what a two-finger swipe needs for a
            // reload.
            event.setTimestamp(time);
            QApplication::sendEvent(zoom, &event);
        };
        send(QEvent::MouseButtonPress, QPointF(200, 100), 1000);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, QPointF(200, 100 + i * 100), 1000 + i * 10);
        send(QEvent::MouseButtonRelease, QPointF(200, 500), 1040);

        QVERIFY(m_view->chartView()->transformState().offset().y() > before.y());
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_reloads, 0);
    }

    void nativePinchTakesTheSwipeRoad()
    {
        makeView();
        completeWithChart(newRun());
        QWidget *zoom = m_view->chartView();
        m_log.clear();
        const auto send = [zoom](Qt::NativeGestureType type, qreal value, quint64 time) {
            const QPointF pos(200, 300);
            // A trackpad gesture made with two fingers. Its position is the same in each event, so
            // the focal point has no speed, while the four steps of 0.05 change the scale.
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, pos, pos,
                                      zoom->mapToGlobal(pos), value, QPointF());
            event.setTimestamp(time);
            QApplication::sendEvent(zoom, &event);
        };
        send(Qt::BeginNativeGesture, 0, 1000);
        for (int i = 1; i <= 4; ++i)
            send(Qt::ZoomNativeGesture, 0.05, 1000 + i * 10);
        send(Qt::EndNativeGesture, 0, 1045);
        // A pinch on the spot: two fingers, a changing scale, no downward speed.
        QCOMPARE(messages(), QStringList{">>> Swipe Down <<<"});
        QCOMPARE(m_reloads, 0);
        QVERIFY(m_view->chartView()->transformState().scale() > 1.0);
    }

    void doubleTapDoesNothing()
    {
        makeView();
        completeWithChart(newRun());
        // Waiting for the mask first keeps its arrival out of the period in which nothing may
        // happen.
        QVERIFY(maskArrives());
        m_log.clear();
        QWidget *zoom = m_view->chartView();
        BlendModeWidgetState *overlay = m_view->overlay();
        QTest::mouseDClick(zoom, Qt::LeftButton, {}, QPoint(200, 300));
        QVERIFY(testsupport::settle());
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_reloads, 0);
        // The same overlay object shows that the chart was not built again.
        QCOMPARE(m_view->overlay(), overlay);
        QCOMPARE(m_view->chartView()->transformState().scale(), 1.0);
    }

    // Zoomed, the chart is drawn from its own pixels at the zoomed scale (and at the device
    // pixel ratio): the one-pixel columns, blurred to grey when the chart is shown at half its
    // size, come out black and white again.
    void chartStaysSharpWhenZoomed_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<qreal>("pixelRatio");
        QTest::addColumn<bool>("sharp");
        // What counts is the number of drawn pixels for each pixel of the chart, which is shown at
        // half size: 0.5 in this row, then 2.5, 1 and 5. From 1 upwards a column has a pixel of
        // its own; below that, black and white share one.
        QTest::newRow("unzoomed") << 1.0 << 1.0 << false;
        QTest::newRow("zoomed 5x") << 5.0 << 1.0 << true;
        QTest::newRow("unzoomed at pixel ratio 2") << 1.0 << 2.0 << true;
        QTest::newRow("zoomed 5x at pixel ratio 2") << 5.0 << 2.0 << true;
    }

    void chartStaysSharpWhenZoomed()
    {
        QFETCH(qreal, zoom);
        QFETCH(qreal, pixelRatio);
        QFETCH(bool, sharp);
        imageWidth = 0; // the transparent mask: only the chart's pixels count
        // Made once at this size to learn how high the freshness line's row is. The resize then
        // adds that height, so the area left for the chart is 270x450, exactly half of 540x900.
        makeView(QSize(270, 450));
        // Exactly half the chart's size above the freshness line's row.
        m_view->resize(270, 450 + m_view->freshnessLine()->reservedHeight());
        completeWithChart(newRun(), QSize(540, 900));
        QVERIFY(maskArrives());
        toolkit::ZoomTransform transform = m_view->chartView()->transformState();
        transform.zoomBy(zoom, QPointF(135, 225));
        m_view->chartView()->setTransformState(transform);

        // The image has the view's size in device pixels, and its ratio makes render() scale the
        // drawing to match: at ratio 2 a width of 270 becomes 540 pixels, one for each column of
        // the chart.
        QImage frame(m_view->size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(pixelRatio);
        frame.fill(Qt::red);
        m_view->render(&frame);
        // Zoomed five times, the chart is 1350 wide and reaches beyond the view, so the part
        // inside is cut out first; reading pixels outside the image would be invalid.
        const QRect chart = m_view->chartRect().toAlignedRect() & m_view->rect();
        const QRect inPixels(chart.topLeft() * pixelRatio, chart.size() * pixelRatio);
        // Four pixels are left off at each side, so that the chart's edge, where it meets the
        // background, does not add a contrast of its own.
        const int contrast = contrastAcross(frame, inPixels.adjusted(4, 4, -4, -4));
        // Pure stripes differ by 255 and fully mixed ones by close to 0. The gap between the two
        // limits makes a half-blurred chart fail in either case.
        if (sharp)
            QVERIFY2(contrast > 200, qPrintable(QString::number(contrast)));
        else
            QVERIFY2(contrast < 120, qPrintable(QString::number(contrast)));
    }
};

QTEST_MAIN(ForecastViewTest)
#include "tst_forecast_view.moc"
