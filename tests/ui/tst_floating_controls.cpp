// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "base/screenvalues.h"
#include "controls/floatingcontrols.h"
#include "core/citycatalogue.h"
#include "core/preferencesstore.h"
#include "forecast/forecastview.h"
#include "toolkit/focusring.h"
#include "toolkit/roundbutton.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>

using namespace nubeska;
using toolkit::RoundButton;

// Runs the floating round buttons inside the started application and checks their place, look,
// keyboard behaviour and effect. A test writes a preferences file, starts the application on it
// through the shared fixture, and then compares four things that must agree: the buttons on
// screen, the global state such as favorites, cityId and adsRemoved, the file on disk, and the
// requests the fixture's server received. Pressing a button can rebuild the controls, so buttons
// are looked up by name again after a press instead of being held. Counts of builds, pages and log
// lines are taken before an action and compared after it.
class FloatingControlsTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests and set up afresh around each one by init() and cleanup().
    // bannerRemovalSurvivesARestart() also runs that pair in its middle, to start the application
    // a second time on the same file.
    AppFixture m_fx;

    // Asks the current controls at each call, so the answer follows a rebuild. Null means that the
    // button is not shown, and several tests check absence that way; a caller that needs the
    // button must check for null first.
    [[nodiscard]] RoundButton *button(const char *name) const
    {
        return m_fx.state()->floatingControls()->button(QLatin1String(name));
    }

    /// Clicks `name` and waits for the rebuild that follows.
    void click(const char *name)
    {
        RoundButton *b = button(name);
        // A failed check here returns from click() alone: the calling test is marked as failed,
        // but carries on with its next line.
        QVERIFY2(b, name);
        // Read before the click, so that the rebuild is counted whether it comes during the click
        // or from the event loop afterwards. With 3 builds before, the wait ends when the count
        // reads 4.
        const int builds = m_fx.state()->buildCount();
        QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(m_fx.state()->buildCount(), builds + 1);
    }

    // Reads through a store of its own, so the comparison is with what the file holds and not with
    // what the running application remembers. The application may write after the click returns,
    // which is why callers mostly wrap this in QTRY_COMPARE.
    [[nodiscard]] StoredPreferences stored(const QString &path) const
    {
        return PreferencesStore(path).read();
    }

    /// The contrast ratio of two colours, from their relative luminances (1 to 21).
    static qreal contrast(QColor a, QColor b)
    {
        const auto luminance = [](QColor c) {
            // Undoes the sRGB encoding of one channel: a straight line close to black, a power
            // curve above it. A channel of 0.5 comes out as about 0.214, so averaging the encoded
            // values instead would overrate dark colours.
            const auto linear = [](qreal v) {
                return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            // The three weights add up to 1, which puts white at 1 and black at 0.
            return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) +
                   0.0722 * linear(c.blueF());
        };
        const qreal la = luminance(a);
        const qreal lb = luminance(b);
        // Taking the larger luminance first makes the order of the arguments irrelevant. White
        // against black gives 1.05 / 0.05 = 21 and two equal colours give 1; the added 0.05 also
        // keeps black from causing a division by zero.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

private slots:
    // Qt Test calls this before each test and again before each row of a data-driven one, with
    // cleanup() after it even when a check failed. No row therefore sees the state another one
    // left.
    void init() { m_fx.init(); }
    void cleanup() { m_fx.cleanup(); }

    // The star's place depends on the banner: under the removal button its top follows the
    // window's height, while without the banner it is 45 at both heights. The last row is the one
    // wider than it is high, and so the one that brings the legend column into the sum.
    void placements_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("bannerRemoved");
        QTest::addColumn<int>("bannerTop"); // -1: not shown
        QTest::addColumn<int>("starTop");
        QTest::newRow("H 720") << QSize(480, 720) << false << 60 << 160;
        QTest::newRow("H 900") << QSize(480, 900) << false << 70 << 190;
        QTest::newRow("H 720, banner removed") << QSize(480, 720) << true << -1 << 45;
        QTest::newRow("H 900, banner removed, landscape") << QSize(1200, 900) << true << -1 << 45;
    }

    void placements()
    {
        QFETCH(QSize, window);
        QFETCH(bool, bannerRemoved);
        QFETCH(int, bannerTop);
        QFETCH(int, starTop);
        // Two favourites bring both step buttons on screen, so that their geometry can be read in
        // each row.
        m_fx.start(m_fx.preferencesFile(bannerRemoved ? "adv=true\nfavorites=\"[3,7]\"\n"
                                                      : "favorites=\"[3,7]\"\n"),
                   {}, window);
        // A check that fails inside start() returns from start() alone. Without this line the test
        // would go on with an application that may not be up, and button() could be used on
        // missing state.
        QVERIFY(!QTest::currentTestFailed());
        const int w = window.width();
        const int h = window.height();
        // Centres a button of 56 vertically: 332 in a window 720 high, 422 in one 900 high.
        const int middle = (h - 56) / 2;

        // 76 is the button's 56 and a margin of 20 to the right and bottom edges. In the 480x720
        // window that puts its corner at (404, 644).
        QCOMPARE(button("menuButton")->geometry(), QRect(w - 76, h - 76, 56, 56));
        // 30 from the forecast column, right of the legend column in landscape.
        const int column = w > h ? qRound(w / 4.0) : 0;
        // In the 1200x900 row the legend takes a quarter of the width, 300, so the button starts
        // at 330; in the portrait rows it starts at 30. The other step button has no such margin
        // and ends at the window's right edge.
        QCOMPARE(button("previousFavoriteButton")->geometry(), QRect(column + 30, middle, 56, 56));
        QCOMPARE(button("nextFavoriteButton")->geometry(), QRect(w - 56, middle, 56, 56));
        QCOMPARE(button("favoriteButton")->geometry(), QRect(w - 56, starTop, 56, 56));
        if (bannerTop < 0)
            QVERIFY(!button("removeBannerButton"));
        else
            QCOMPARE(button("removeBannerButton")->geometry(), QRect(w - 56, bannerTop, 56, 56));

        // Stacked in the order of the table: the banner removal button above the star.
        const QObjectList order = button("menuButton")->parentWidget()->children();
        // Qt paints siblings in the order of their parent's child list, the later over the
        // earlier, so a position in this list tells which button would lie on top and take the
        // click where two overlap.
        QVERIFY(order.indexOf(button("menuButton")) < order.indexOf(button("favoriteButton")));
        if (bannerTop >= 0) {
            QVERIFY(order.indexOf(button("favoriteButton")) <
                    order.indexOf(button("removeBannerButton")));
        }
    }

    // With two favourites and the banner in place, the five buttons exist at once. The city at the
    // start is neither 3 nor 7, which is why the star is expected in its outlined form.
    void looks()
    {
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"));
        QVERIFY(!QTest::currentTestFailed());
        // A failed comparison leaves this lambda and not the test, so the remaining buttons are
        // still checked and reported in the same run. In the five calls below a button has either
        // elevation or a backing: the two filled ones are elevated, the three transparent ones are
        // backed.
        const auto check = [this](const char *name, const QString &icon, int size, QColor color,
                                  QColor fill, bool elevated, bool backing, const QString &tip) {
            RoundButton *b = button(name);
            QVERIFY2(b, name);
            QCOMPARE(b->materialIcon().name, icon);
            QCOMPARE(b->materialIcon().size, size);
            QCOMPARE(b->materialIcon().color, color);
            QCOMPARE(b->fill(), fill);
            QCOMPARE(b->isElevated(), elevated);
            QCOMPARE(b->hasBacking(), backing);
            QCOMPARE(b->toolTip(), tip);
        };
        // The promised colours, stated here: a test reading the theme would miss a wrong one.
        const QColor primaryContainer(0xBDE9FF), onPrimaryContainer(0x001F2A), blue(0x2196F3),
            red(0xF44336), white(Qt::white);
        check("menuButton", "menu", 24, onPrimaryContainer, primaryContainer, true, false,
              "Меню (F10)");
        check("previousFavoriteButton", "arrow_circle_left_outlined", 50, blue,
              QColor(Qt::transparent), false, true, "Предыдущий фаворит (Alt+←)");
        check("nextFavoriteButton", "arrow_circle_right_outlined", 50, blue,
              QColor(Qt::transparent), false, true, "Следующий фаворит (Alt+→)");
        check("favoriteButton", "star_border", 25, red, QColor(Qt::transparent), false, true,
              "Избранное (Ctrl+D)");
        check("removeBannerButton", "delete_forever", 24, white, red, true, false,
              "Убрать рекламу");
    }

    // The shape of the window decides what lies behind the arrows: the legend column beside the
    // chart or none, and more or less of the page around the picture.
    void arrowsStandOutWhereverTheyLie_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("landscape, the first window") << QSize(1000, 700);
        QTest::newRow("portrait") << QSize(600, 900);
        QTest::newRow("smallest") << QSize(360, 420);
    }

    // Goes in two stages: first the colour constants are held against the two known backgrounds,
    // then the pixels of a real picture of the window are sampled in and around each arrow.
    void arrowsStandOutWhereverTheyLie()
    {
        QFETCH(QSize, window);
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"), {}, window);
        QVERIFY(!QTest::currentTestFailed());
        // The picture must hold the finished chart, since its pixels are what the arrows are
        // compared with. The limit is raised to ten seconds over the macro's usual five.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx.state()->forecastView()->showing(),
                                  ForecastView::Showing::Chart, 10000);
        const QColor blue(0x2196F3), white(Qt::white);
        // The backing's two colours: each stands out (3:1) on the blue body and the white
        // chart; where one meets a colour like its own, the other does not.
        QVERIFY(contrast(RoundButton::backingRing, blue) >= 3);
        QVERIFY(contrast(RoundButton::backingRing, white) >= 3);
        QVERIFY(contrast(RoundButton::backingFill, blue) >= 3);
        // The ring must differ from the disc as well. Otherwise a surrounding colour close to one
        // would be close to both, and neither would mark the button's edge.
        QVERIFY(contrast(RoundButton::backingFill, RoundButton::backingRing) >= 3);

        // The whole window is drawn into one image, so positions in it are positions in the
        // window; that is why the buttons and the legend are mapped to the application widget
        // below. Logical and image pixels coincide at a device pixel ratio of 1.
        const QImage shot = m_fx.app->grab().toImage();
        const QWidget *legend = m_fx.app->findChild<QWidget *>(QStringLiteral("legendColumn"));
        for (const char *name : {"previousFavoriteButton", "nextFavoriteButton"}) {
            RoundButton *arrow = button(name);
            QVERIFY2(arrow, name);
            const QRect at(arrow->mapTo(m_fx.app.get(), QPoint()), arrow->size());
            // Never on the legend.
            if (legend->isVisible()) {
                const QRect legendAt(legend->mapTo(m_fx.app.get(), QPoint()), legend->size());
                QVERIFY2(!at.intersects(legendAt), name);
            }
            // What is painted: the ring and the disc in the backing's colours, the icon kept.
            const QPoint centre = at.center();
            // Both samples lie straight below the centre, near the lower edge. In a button of 56
            // the centre is row 27, so the ring is read at row 52 and the disc at row 50 of rows 0
            // to 55. A change of the backing's radius or ring width has to move these offsets too.
            const QColor ring = shot.pixelColor(centre + QPoint(0, 25));
            const QColor disc = shot.pixelColor(centre + QPoint(0, 23));
            // A ratio of 1 would be the very same colour. The margin up to 1.2 lets through the
            // slight mixing that smoothed edges leave in a pixel.
            QVERIFY2(contrast(ring, RoundButton::backingRing) < 1.2, name);
            QVERIFY2(contrast(disc, RoundButton::backingFill) < 1.2, name);
            // Whatever lies around the button, the ring or the disc stands out from it.
            for (const QPoint &outside :
                 {QPoint(at.left() - 2, centre.y()), QPoint(at.right() + 2, centre.y()),
                  QPoint(centre.x(), at.top() - 2), QPoint(centre.x(), at.bottom() + 2)}) {
                // The right arrow ends at the window's edge, so the point two pixels further lies
                // outside the picture: in a window 1000 wide the button's last column is 999 and
                // the point would be 1001.
                if (!shot.rect().contains(outside))
                    continue;
                const QColor around = shot.pixelColor(outside);
                // One of the two is enough. On a dark surrounding the lighter part of the backing
                // carries the contrast, on a light one the darker part.
                QVERIFY2(
                    std::max(contrast(ring, around), contrast(disc, around)) >= 3,
                    qPrintable(
                        QStringLiteral("%1 against %2").arg(QLatin1String(name), around.name())));
            }
        }
    }

    void menuButtonStandsAboveTheNotice()
    {
        m_fx.start(m_fx.preferencesFile(""), {}, QSize(480, 720));
        QVERIFY(!QTest::currentTestFailed());
        // Taken before the notice appears, as the base for the later comparisons. In this window
        // it is the rectangle at (404, 644), the same as in placements().
        const QRect resting = button("menuButton")->geometry();
        toolkit::Scaffold *frame = _scaffoldKey;
        QVERIFY(frame);
        // The long duration keeps the notice up through the geometry checks and the rebuild; the
        // second call further down replaces it with one that ends almost at once.
        frame->showNotice(QStringLiteral("Доступна новая версия"), 60000);
        const QWidget *notice = frame->findChild<QWidget *>(QStringLiteral("bottomNotice"));
        QVERIFY(notice->isVisible());
        // The button moves up by exactly the notice's height and not sideways. A notice 48 high
        // would bring its top from 644 to 596.
        QCOMPARE(button("menuButton")->geometry(), resting.translated(0, -notice->height()));
        QVERIFY(button("menuButton")->geometry().bottom() < notice->y());

        // A rebuild while the notice shows places the new button above it too.
        const int builds = m_fx.state()->buildCount();
        // Asks for a build without changing anything else, so a difference in the button's place
        // afterwards could come from the build alone.
        m_fx.state()->markNeedsBuild();
        QTRY_COMPARE(m_fx.state()->buildCount(), builds + 1);
        QCOMPARE(button("menuButton")->geometry(), resting.translated(0, -notice->height()));

        // Back in place when it goes.
        frame->showNotice(QStringLiteral("Доступна новая версия"), 1);
        QTRY_VERIFY(!notice->isVisible());
        QCOMPARE(button("menuButton")->geometry(), resting);
        // The lift must return to zero along with the button, or the next build would place the
        // button too high.
        QCOMPARE(frame->noticeLift(), 0);
    }

    // Focus starts on the forecast column, so the keys that press a button have none to press. The
    // banner button is the one to watch, since pressing it removes something and stores that.
    void aNewUsersFirstKeysPressNoButton()
    {
        m_fx.start(m_fx.preferencesFile(""), {}, QSize(1000, 700));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(button("removeBannerButton"));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("forecastColumn"));
        // The ring belongs to use of the keyboard, so none of the buttons may show it before a
        // navigation key was pressed.
        for (const RoundButton *b : m_fx.state()->findChildren<RoundButton *>())
            QVERIFY2(!toolkit::showsFocusRing(b), qPrintable(b->objectName()));

        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(QApplication::focusWidget(), key);
        QVERIFY(!adsRemoved);
        QVERIFY(button("removeBannerButton"));

        // The keyboard in use: Tab reaches the buttons, and the focused one shows its ring.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The cast gives null when focus went to something other than a round button, which the
        // next check then reports.
        auto *reached = qobject_cast<RoundButton *>(QApplication::focusWidget());
        QVERIFY(reached);
        QVERIFY(toolkit::showsFocusRing(reached));
    }

    // One to three presses of Tab stop short of the banner button, the fourth in the order. The
    // row names come out as "1 Tab", "2 Tab" and "3 Tab".
    void tabsAndEnterFromAFreshStartRemoveNothing_data()
    {
        QTest::addColumn<int>("tabs");
        for (int tabs = 1; tabs <= 3; ++tabs)
            QTest::addRow("%d Tab", tabs) << tabs;
    }

    void tabsAndEnterFromAFreshStartRemoveNothing()
    {
        QFETCH(int, tabs);
        // Two favourites: the arrows are there too, and the banner button is the fourth button.
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"), {}, QSize(1000, 700));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(button("removeBannerButton"));
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Checked before the key is sent, so a changed tab order is reported as such. The Return
        // that follows may do whatever the focused button does, as long as the banner stays.
        QVERIFY(QApplication::focusWidget() != button("removeBannerButton"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!adsRemoved);
    }

    void theBannerComesBackFromItsNoticeWithoutANewDownload()
    {
        const QString prefs = m_fx.preferencesFile("");
        m_fx.start(prefs);
        QVERIFY(!QTest::currentTestFailed());
        ForecastView *view = m_fx.state()->forecastView();
        QTRY_COMPARE(view->showing(), ForecastView::Showing::Chart);
        // The size with the banner still in the picture. Removing the banner cuts 120 rows off, so
        // a picture 900 high becomes 780, and undoing must bring this exact size back.
        const QSize uncut = view->picture().size();

        button("removeBannerButton")->click();
        auto *frame = m_fx.state()->scaffold();
        QTRY_VERIFY(frame->isNoticeVisible());
        QCOMPARE(frame->noticeText(), QStringLiteral("Полоса с заголовком убрана"));
        QPushButton *undo = frame->noticeAction();
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("Вернуть"));
        // At hand for the keyboard at once.
        QCOMPARE(QApplication::focusWidget(), undo);
        QVERIFY(adsRemoved);
        QTRY_COMPARE(view->picture().size(), uncut - QSize(0, 120));
        QTRY_VERIFY(view->isChartShown());
        // Counted after the cut chart is on screen, so requests made by the removal are already
        // included. Undoing must add none, which shows that the full picture was kept and not
        // fetched again.
        const qsizetype charts = m_fx.server->requests(standin::Endpoint::Chart).size();

        QTest::keyClick(undo, Qt::Key_Return);
        QVERIFY(!adsRemoved);
        QVERIFY(!frame->isNoticeVisible());
        QTRY_COMPARE(view->picture().size(), uncut);
        QCOMPARE(view->showing(), ForecastView::Showing::Chart);
        QCOMPARE(m_fx.server->requests(standin::Endpoint::Chart).size(), charts);
        // The file must say false outright. A missing entry would read as an empty optional and
        // fail the comparison, although it too might show the banner.
        QTRY_COMPARE(PreferencesStore(prefs).read().adv, std::optional<bool>(false));
        QTRY_VERIFY(button("removeBannerButton"));
    }

    void theStarTellsScreenReadersWhetherTheCityIsAFavourite()
    {
        m_fx.start(m_fx.preferencesFile(""));
        QVERIFY(!QTest::currentTestFailed());
        // The order of the two values matters: the pass with false presses the star at its end,
        // and that press sets up the state the pass with true expects.
        for (const bool favourite : {false, true}) {
            QCOMPARE(isFavorieCity(cityId), favourite);
            // Queried again in each pass, because the press in the first one can lead to a new
            // button with an accessible interface of its own.
            QAccessibleInterface *face =
                QAccessible::queryAccessibleInterface(button("favoriteButton"));
            QVERIFY(face);
            QCOMPARE(face->role(), QAccessible::Button);
            QVERIFY(face->state().checkable);
            // The state's flags are bit-fields of an integer type; the cast gives QCOMPARE two
            // values of the same type.
            QCOMPARE(bool(face->state().checked), favourite);
            if (!favourite) {
                // Pressed through its accessible action, as a screen reader would.
                face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                // The button is tested for null before its checked state is read, because the wait
                // looks again and again while the controls are being rebuilt.
                QTRY_VERIFY(isFavorieCity(cityId) && button("favoriteButton") &&
                            button("favoriteButton")->isChecked());
            }
        }
    }

    void aDoubleClickOnTheChartPutsTheLegendAwayAndBack()
    {
        m_fx.start(m_fx.preferencesFile(""), {}, QSize(1000, 700));
        QVERIFY(!QTest::currentTestFailed());
        ForecastView *view = m_fx.state()->forecastView();
        QTRY_COMPARE(view->showing(), ForecastView::Showing::Chart);
        auto *legend = m_fx.state()->findChild<QWidget *>(QStringLiteral("legendColumn"));
        QVERIFY(legend->isVisible());
        const int narrow = view->width();
        // The count of page requests before the first double click. It must be the same after the
        // legend went and came back, or the change of layout would have cost a reload.
        const qsizetype pages = m_fx.server->requests(standin::Endpoint::Page).size();
        QWidget *chart = view->chartView();
        QTest::mouseDClick(chart, Qt::LeftButton, {}, chart->rect().center());
        QTRY_VERIFY(!legend->isVisible());
        QCOMPARE(view->width(), m_fx.state()->width());
        QVERIFY(view->width() > narrow);
        // The same chart and legend widgets are used for the second double click, so this test
        // also relies on both outliving the change of layout.
        QTest::mouseDClick(chart, Qt::LeftButton, {}, chart->rect().center());
        QTRY_VERIFY(legend->isVisible());
        QCOMPARE(view->width(), narrow);
        // Only the layout changed: nothing was loaded again.
        QCOMPARE(m_fx.server->requests(standin::Endpoint::Page).size(), pages);
    }

    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    // The star serves as the button because its effect can be read back: the current city is not
    // in [3] at first and is afterwards. A key that pressed twice would take the city out again.
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        m_fx.start(m_fx.preferencesFile("favorites=\"[3]\"\n"));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(!isFavorieCity(cityId));
        button("favoriteButton")->setFocus(Qt::TabFocusReason);
        const int builds = m_fx.state()->buildCount();
        QTest::keyClick(button("favoriteButton"), Qt::Key(key));
        QTRY_COMPARE(m_fx.state()->buildCount(), builds + 1);
        QVERIFY(isFavorieCity(cityId));
    }

    void stepButtonsNeedTwoFavourites_data()
    {
        QTest::addColumn<QByteArray>("favourites");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QByteArray("[]") << false;
        QTest::newRow("one") << QByteArray("[3]") << false;
        QTest::newRow("two") << QByteArray("[3,7]") << true;
    }

    void stepButtonsNeedTwoFavourites()
    {
        QFETCH(QByteArray, favourites);
        QFETCH(bool, shown);
        m_fx.start(m_fx.preferencesFile("favorites=\"" + favourites + "\"\n"));
        QVERIFY(!QTest::currentTestFailed());
        // Turns presence into a bool, so one line serves the rows with and without the buttons.
        // The menu and the star must be there whatever the number of favourites.
        QCOMPARE(button("previousFavoriteButton") != nullptr, shown);
        QCOMPARE(button("nextFavoriteButton") != nullptr, shown);
        QVERIFY(button("menuButton") && button("favoriteButton"));
    }

    void starToggleRoundTripThroughTheStore()
    {
        // One favourite; the star of the current city adds the second, and both steps appear.
        const QString path =
            m_fx.preferencesFile("id=18\ncity=Брест (РБ)\nrow=407\ncol=295\nfavorites=\"[3]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(button("favoriteButton")->materialIcon().name, favIconFales.name);
        QVERIFY(!button("nextFavoriteButton"));
        const auto pages = m_fx.pageQueries().size();

        click("favoriteButton");
        // The new favourite goes to the end of the list, and the second click takes out that entry
        // alone and leaves [3].
        QCOMPARE(favorites, (QList<qint64>{3, 18}));
        QCOMPARE(button("favoriteButton")->materialIcon().name, favIconTrue.name);
        QVERIFY(button("previousFavoriteButton") && button("nextFavoriteButton"));
        // Memory is compared at once, the file and the page request with a wait, because those
        // follow after the click has returned. Each of the two clicks loads the page once more.
        QTRY_COMPARE(stored(path).favorites, (QList<qint64>{3, 18}));
        QTRY_COMPARE(m_fx.pageQueries().size(), pages + 1);

        click("favoriteButton");
        QCOMPARE(favorites, QList<qint64>{3});
        QCOMPARE(button("favoriteButton")->materialIcon().name, favIconFales.name);
        QVERIFY(!button("nextFavoriteButton"));
        QTRY_COMPARE(stored(path).favorites, QList<qint64>{3});
        QTRY_COMPARE(m_fx.pageQueries().size(), pages + 2);
    }

    void aBadFavouriteEntryCostsTheGoodOnesNothing()
    {
        // As a hand edit leaves it: unquoted, one entry that is no id.
        const QString path = m_fx.preferencesFile("favorites=[17,abc,18]\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(favorites, (QList<qint64>{17, 18}));
        // Comparing whole lists demands exactly one warning, naming the dropped entry. A second
        // warning or a missing one fails as well.
        QCOMPARE(m_fx.messages(QStringLiteral("-> WARNING: Stored favourites")),
                 QStringList{PreferencesStore::droppedFavoritesMessage({QStringLiteral("abc")})});
        QCOMPARE(m_fx.messages(QStringLiteral("-> _loadPreferences(): ")),
                 QStringList{"-> _loadPreferences(): null, null, null, null, null, [17, 18]"});

        // The current city, 1, joins the two good entries, and saving writes the list anew.
        // Reading it back finds nothing to drop, so the bad entry is gone from the file.
        click("favoriteButton");
        QTRY_COMPARE(stored(path).favorites, (QList<qint64>{17, 18, 1}));
        QVERIFY(stored(path).droppedFavorites.isEmpty());
    }

    void bannerRemovalSurvivesARestart()
    {
        const QString path = m_fx.preferencesFile("");
        m_fx.start(path, {}, QSize(480, 720));
        QVERIFY(!QTest::currentTestFailed());
        const auto pages = m_fx.pageQueries().size();

        click("removeBannerButton");
        QVERIFY(adsRemoved);
        QVERIFY(!button("removeBannerButton"));
        QCOMPARE(button("favoriteButton")->y(), 45);
        QTRY_COMPARE(stored(path).adv, std::optional<bool>(true));
        QTRY_COMPARE(m_fx.pageQueries().size(), pages + 1);

        // Ends this run and prepares another one. The preferences file has to outlast cleanup(),
        // because the second start reads the same path.
        m_fx.cleanup();
        m_fx.init();
        m_fx.start(path, {}, QSize(480, 720));
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(adsRemoved);
        QVERIFY(!button("removeBannerButton"));
        QCOMPARE(button("favoriteButton")->y(), 45);
    }

    void stepsThroughThreeFavourites()
    {
        // By name: Брест (18), Гусев (7), Черняховск (3). The current city is no favourite.
        const QString path = m_fx.preferencesFile("favorites=\"[3,7,18]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());

        struct Step
        {
            const char *button;
            qint64 id;
            QString line;
            QString query;
        };
        // The steps follow the order of names and not the stored order of ids. From a city outside
        // the list, forward lands on the first name, 18, and then on 7; back gives 18 again; back
        // from the first wraps to the last, 3; forward from the last wraps to 18.
        const Step steps[] = {
            {"nextFavoriteButton", 18, "-> Next favorite city: Брест (РБ), row: 407, col: 295",
             "row=407&col=295"},
            {"nextFavoriteButton", 7, "-> Next favorite city: Гусев (РФ), row: 339, col: 267",
             "row=339&col=267"},
            {"previousFavoriteButton", 18,
             "-> Previous favorite city: Брест (РБ), row: 407, col: 295", "row=407&col=295"},
            {"previousFavoriteButton", 3,
             "-> Previous favorite city: Черняховск (РФ), row: 338, col: 261", "row=338&col=261"},
            {"nextFavoriteButton", 18, "-> Next favorite city: Брест (РБ), row: 407, col: 295",
             "row=407&col=295"},
        };
        for (const Step &step : steps) {
            // Emptied before each step, so that the lines found afterwards are this step's own and
            // a repeated message is not mistaken for an earlier one.
            m_fx.log.clear();
            const auto pages = m_fx.pageQueries().size();
            click(step.button);
            QCOMPARE(cityId, step.id);
            // Lines of both directions go into one list, so a step that logs the wrong direction,
            // or both, fails the comparison with the single expected line.
            QStringList lines = m_fx.messages(QStringLiteral("-> Next favorite city: "));
            lines << m_fx.messages(QStringLiteral("-> Previous favorite city: "));
            QCOMPARE(lines, QStringList{step.line});
            QTRY_COMPARE(m_fx.pageQueries().size(), pages + 1);
            QVERIFY2(m_fx.pageQueries().last().contains(step.query),
                     qPrintable(m_fx.pageQueries().last()));
            // The file is read only after the log reports the save, which is why the next line can
            // compare without waiting.
            QTRY_COMPARE(m_fx.messages(QStringLiteral("_savePreferences(): ")).size(), 1);
            QCOMPARE(stored(path).id, std::optional<qint64>(step.id));
        }
        QCOMPARE(m_fx.state()->findChild<QWidget *>(QStringLiteral("heading"))->property("text"),
                 QVariant(QStringLiteral("Прогноз на 48 часов для г. Брест (РБ)")));
    }

    void aStepWithoutARecordLeavesTheCityAsItIs()
    {
        // From the favourite 99, which has no record, stepping back stays on 99.
        const QString path =
            m_fx.preferencesFile("id=99\ncity=Нигде\nrow=1\ncol=2\nfavorites=\"[3,99]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        m_fx.log.clear();

        // Even a step that finds no record causes one rebuild, and click() depends on it. The
        // city's four values must come through that rebuild untouched.
        click("previousFavoriteButton");
        QCOMPARE(cityId, 99);
        QCOMPARE(cityName, QStringLiteral("Нигде"));
        QCOMPARE(cityRow, QStringLiteral("1"));
        QCOMPARE(cityCol, QStringLiteral("2"));
        // Lets pending work run out first. Looking at once for lines that must not appear would
        // pass even if they were still on their way.
        QVERIFY(testsupport::settle());
        QVERIFY(m_fx.messages(QStringLiteral("-> Previous favorite city: ")).isEmpty());
        QVERIFY(m_fx.messages(QStringLiteral("_savePreferences(): ")).isEmpty());

        // Forward from it lands on the first favourite with a record.
        click("nextFavoriteButton");
        QCOMPARE(cityId, 3);
        QCOMPARE(cityName, QStringLiteral("Черняховск (РФ)"));
    }

    void menuButtonOpensTheMenu()
    {
        m_fx.start(m_fx.preferencesFile(""));
        QVERIFY(!QTest::currentTestFailed());
        // Clicks directly, because click() would wait for a rebuild, and what is expected here is
        // the menu, visible as soon as the click returns.
        QTest::mouseClick(button("menuButton"), Qt::LeftButton);
        auto *menu = m_fx.app->findChild<QWidget *>(QStringLiteral("mainMenu"));
        QVERIFY(menu);
        QVERIFY(menu->isVisible());
    }
};

QTEST_MAIN(FloatingControlsTest)
#include "tst_floating_controls.moc"
