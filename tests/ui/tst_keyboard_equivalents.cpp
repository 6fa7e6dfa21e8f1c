// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "base/commandactions.h"
#include "base/keytable.h"
#include "controls/floatingcontrols.h"
#include "core/preferencesstore.h"
#include "dialogs/menurowtext.h"
#include "dialogs/menutable.h"
#include "toolkit/modaldialog.h"
#include "toolkit/roundbutton.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QWheelEvent>

using namespace nubeska;

class KeyboardEquivalentsTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;

    /// Presses `key` where a user's key press would go: the focused widget, else the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up anew at each press, so once a dialog has taken the focus the
        // next key goes to the dialog without the test saying so.
        QWidget *target =
            QApplication::focusWidget() ? QApplication::focusWidget() : m_fx.app.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    [[nodiscard]] toolkit::ModalDialog *dialog() const
    {
        // Gives null when no dialog is open; the loop in cleanup() ends on that.
        return toolkit::ModalDialog::topDialog(m_fx.app.get());
    }

    [[nodiscard]] toolkit::ZoomPanView *chart() const
    {
        // The tests use the result without a null check, so call this only after startWithChart()
        // has seen the chart shown.
        return m_fx.state()->forecastView()->chartView();
    }

    void startWithChart(const QByteArray &ini = {})
    {
        // The fixed window size keeps the geometry the zoom and pan tests work on the same from
        // run to run.
        m_fx.start(m_fx.preferencesFile(ini), {}, QSize(600, 800));
        // A check that fails inside start() ends only start(); without this return the wait below
        // would go on with an application that may not have come up.
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(m_fx.state()->forecastView()->showing(), ForecastView::Showing::Chart);
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        // Runs after a failed test too, when the application may not exist. Each pass relies on
        // dismiss() taking the dialog off the top before it returns, otherwise topDialog() would
        // give the same one again and the loop would not end.
        if (m_fx.app)
            while (auto *open = dialog())
                open->dismiss();
        m_fx.cleanup();
    }

    void reloadKeysMakeOnePageAndChartRequest_data()
    {
        // The key travels through the table as a plain int, and press() turns it back into a
        // Qt::Key.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void reloadKeysMakeOnePageAndChartRequest()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        // Loading the first chart has already made requests, so the counts are noted here and the
        // checks below are relative to them.
        const auto pages = m_fx.server->requests(standin::Endpoint::Page).size();
        const auto charts = m_fx.server->requests(standin::Endpoint::Chart).size();
        // Emptied so that the one "Screen size" line counted at the end can come only from this
        // reload.
        m_fx.log.clear();

        press(key, modifiers);
        // The chart request is waited for first. The page count is then compared once, without
        // waiting, so a surplus page request made in the meantime shows as pages + 2.
        QTRY_COMPARE(m_fx.server->requests(standin::Endpoint::Chart).size(), charts + 1);
        QTRY_COMPARE(m_fx.state()->forecastView()->showing(), ForecastView::Showing::Chart);
        QCOMPARE(m_fx.server->requests(standin::Endpoint::Page).size(), pages + 1);
        // The reload's own lines, not the swipe's.
        QVERIFY(m_fx.messages(QStringLiteral(">>> Swipe")).isEmpty());
        QCOMPARE(m_fx.messages(QStringLiteral("-> Screen size: ")).size(), 1);
    }

    void zoomKeysStayWithinTheViewsLimits()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        const auto scale = [this] {
            return chart()->transformState().scale();
        };
        // The centre is taken in floating point because QRect::center() rounds: for 600 by 800 at
        // the origin it gives (299, 399), while QRectF gives (300, 400).
        const QPointF centre = QRectF(chart()->rect()).center();
        // The content point under the centre has to be read before zooming; mapped back after the
        // zoom, it must land on the same spot of the view.
        const QPointF centreInContent = chart()->transformState().mapToContent(centre);

        press(Qt::Key_Equal, Qt::ControlModifier);
        // One key step multiplies the scale by 1.25. The key event is delivered before press()
        // returns, so no waiting is needed.
        QCOMPARE(scale(), 1.25);
        // Around the centre: the content point there stays there.
        QVERIFY(QLineF(chart()->transformState().mapToView(centreInContent), centre).length() <
                0.5);
        press(Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(scale(), 1.25 * 1.25);
        // Ctrl++ typed on a keyboard whose plus is the shifted equals key.
        press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        // Three steps in make 1.953125, and the two steps out that follow divide by 1.25 each,
        // back through 1.5625 to 1.25.
        QCOMPARE(scale(), 1.25 * 1.25 * 1.25);
        press(Qt::Key_Minus, Qt::ControlModifier);
        press(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(scale(), 1.25);
        // More presses than needed: from 1.25 the seventh would already pass the limit, as 1.25 to
        // the eighth power is about 5.96. The rest show that the scale stays at 5 once it is
        // there.
        for (int i = 0; i < 20; ++i)
            press(Qt::Key_Equal, Qt::ControlModifier);
        QCOMPARE(scale(), 5.0);
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(scale(), 1.0);
        // Twenty steps out from 1 would give about 0.01 without a lower limit. That limit is asked
        // of the view instead of being written here as a number.
        for (int i = 0; i < 20; ++i)
            press(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(scale(), chart()->minScale());
        // The zoom is the view's own: it survives no rebuild and makes no request.
        QCOMPARE(m_fx.server->requests(standin::Endpoint::Page).size(), 1);
    }

    void ctrlWheelZoomsAsTheWheelDoes()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        const QPointF at = QRectF(chart()->rect()).center();
        // A trackpad's scroll with Ctrl held zooms like a wheel notch instead of panning.
        QWheelEvent wheel(at, chart()->mapToGlobal(at), QPoint(0, 120), QPoint(0, 120),
                          Qt::NoButton, Qt::ControlModifier, Qt::ScrollUpdate, false);
        // sendEvent() delivers the event before it returns, so the scale can be read on the next
        // line.
        QApplication::sendEvent(chart(), &wheel);
        // An angle delta of 120 is one wheel notch and gives a factor of 1.2, not the 1.25 of a
        // key step. The tolerance allows for rounding in the computed factor.
        QVERIFY(qAbs(chart()->transformState().scale() - 1.2) < 1e-9);
    }

    void arrowsPanAZoomedChart()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        const auto offset = [this] {
            return chart()->transformState().offset();
        };
        press(Qt::Key_Right);
        QCOMPARE(offset(), QPointF()); // nothing to pan at scale 1

        // Two steps bring the scale to 1.5625, which makes the chart larger than its view and
        // leaves room for a pan step of 50 both ways.
        press(Qt::Key_Equal, Qt::ControlModifier);
        press(Qt::Key_Equal, Qt::ControlModifier);
        // Zooming around the centre has already moved the chart, so the pan steps are measured
        // from this offset and not from zero.
        const QPointF zoomed = offset();
        press(Qt::Key_Right);
        // The arrow names the direction of looking: Right shows what lies further right, so the
        // content moves left and the offset falls by 50.
        QCOMPARE(offset(), zoomed + QPointF(-50, 0));
        press(Qt::Key_Down);
        QCOMPARE(offset(), zoomed + QPointF(-50, -50));
        // The opposite keys must lead back to exactly the starting offset, which they would not if
        // one of the steps had been cut short at an edge.
        press(Qt::Key_Left);
        press(Qt::Key_Up);
        QCOMPARE(offset(), zoomed);
    }

    void altArrowsStepThroughFavouritesOnlyWhenTheButtonsAreShown()
    {
        startWithChart("favorites=\"[3,7,18]\"\n");
        QVERIFY(!QTest::currentTestFailed());
        press(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(cityId, qint64(18));
        // The whole list of lines is compared, so the press must have logged a single step,
        // straight to 18 and not by way of 7.
        QCOMPARE(
            m_fx.messages(QStringLiteral("-> Next favorite city: ")),
            QStringList{QStringLiteral("-> Next favorite city: Брест (РБ), row: 407, col: 295")});
        // The change of city starts a build; the next key is sent only once that is done, so that
        // it acts on a settled screen.
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        press(Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(cityId, qint64(3));
        // The second half needs other preferences, so the fixture is ended and set up again by
        // hand. The cleanup() that Qt Test runs afterwards then belongs to this second start.
        m_fx.cleanup();

        m_fx.init();
        startWithChart("favorites=\"[3]\"\n");
        QVERIFY(!QTest::currentTestFailed());
        const qint64 before = cityId;
        // A step could rebuild the screen and still leave the city as it was, so the number of
        // builds is compared as well as the city.
        const int builds = m_fx.state()->buildCount();
        press(Qt::Key_Right, Qt::AltModifier);
        press(Qt::Key_Left, Qt::AltModifier);
        // There is no event to wait for when nothing should happen; what the keys may have queued
        // gets its chance to run before the values are compared.
        QVERIFY(testsupport::settle());
        QCOMPARE(cityId, before);
        QCOMPARE(m_fx.state()->buildCount(), builds);
    }

    void ctrlDTogglesTheFavourite()
    {
        // Makes city 18 the current one with no favourites given, so the first toggle yields {18}
        // and the second an empty list.
        const QString path = m_fx.preferencesFile("id=18\ncity=Брест (РБ)\nrow=407\ncol=295\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(favorites, QList<qint64>{18});
        // The list in memory changes with the key press, the file only some time later. Hence the
        // plain comparison above and the waiting one here, which reads the file through a store of
        // its own.
        QTRY_COMPARE(PreferencesStore(path).read().favorites, QList<qint64>{18});
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        press(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(favorites, QList<qint64>{});
    }

    void dialogKeysOpenAndEscapeCloses_data()
    {
        // The third column is the object name of the dialog the key must open; Ctrl+L and Ctrl+F
        // lead to the same one.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("F10") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << "mainMenu";
        QTest::newRow("Ctrl+L") << int(Qt::Key_L) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << "citySelectionDialog";
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                << "citySelectionDialog";
        QTest::newRow("F1") << int(Qt::Key_F1) << Qt::KeyboardModifiers() << "gestureHelpDialog";
    }

    void dialogKeysOpenAndEscapeCloses()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, dialog);
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        press(key, modifiers);
        // The fetched variable hides the method of the same name, so the method has to be called
        // through this.
        QVERIFY(this->dialog());
        QCOMPARE(this->dialog()->objectName(), dialog);
        // With the focus in the search field, the presses below go to a text field first, which
        // makes this the harder case for keeping the home screen's keys quiet.
        if (dialog == QLatin1String("citySelectionDialog"))
            QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("citySearchField"));

        // While it is open the home screen's keys wait: no second dialog, no reload.
        press(Qt::Key_F10);
        press(Qt::Key_F1);
        press(Qt::Key_F5);
        QVERIFY(testsupport::settle());
        QCOMPARE(m_fx.app->findChildren<toolkit::ModalDialog *>(Qt::FindDirectChildrenOnly).size(),
                 1);
        // The one page request is that of the start, so F5 has made none.
        QCOMPARE(m_fx.server->requests(standin::Endpoint::Page).size(), 1);

        // The pointer becomes null when the dialog is deleted, so the wait below covers its
        // destruction and not only its hiding.
        QPointer<toolkit::ModalDialog> open = this->dialog();
        press(Qt::Key_Escape);
        QTRY_VERIFY(!open);
        QVERIFY(!this->dialog());
    }

    void arrowsInTheMenuMoveItsFocusNotTheChart()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        // At scale 1 the arrows do not move the chart at all, and an unchanged offset would prove
        // nothing; so it is zoomed first.
        press(Qt::Key_Equal, Qt::ControlModifier);
        press(Qt::Key_Equal, Qt::ControlModifier);
        const QPointF offset = chart()->transformState().offset();
        press(Qt::Key_F10);
        QVERIFY(dialog());
        const QList<MenuRowText *> rows = dialog()->findChild<MenuTable *>()->textCells();
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        // The cast gives null when the focus is not on a row, and indexOf() then gives -1. Above 0
        // therefore means a row, and one past the first.
        QVERIFY(rows.indexOf(qobject_cast<MenuRowText *>(QApplication::focusWidget())) > 0);
        QCOMPARE(chart()->transformState().offset(), offset);
    }

    void tabStaysInsideAnOpenDialog()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        press(Qt::Key_F10);
        toolkit::ModalDialog *menu = dialog();
        QVERIFY(menu);
        // Thirty presses are well above the number of menu rows and the OK button, so the step
        // from the last stop back to the first is covered too.
        for (int i = 0; i < 30; ++i) {
            press(Qt::Key_Tab);
            QVERIFY(menu->isAncestorOf(QApplication::focusWidget()));
        }
    }

    void ctrlQClosesTheWindow()
    {
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        press(Qt::Key_F1);
        QVERIFY(dialog());
        // Even over a dialog.
        press(Qt::Key_Q, Qt::ControlModifier);
        // Closing is waited for, as the window need not be gone by the time the key press returns.
        QTRY_VERIFY(!m_fx.app->isVisible());
    }

    void everyKeyOfTheTableIsBoundAndInTheHelp()
    {
        m_fx.start(m_fx.preferencesFile({}), {}, QSize(600, 800));
        QVERIFY(!QTest::currentTestFailed());
        QStringList bound;
        // One side of the comparison comes from the live actions, the other from the table, so a
        // key missing on either side makes the lists differ.
        for (const QAction *action : m_fx.state()->commands()->actions())
            for (const QKeySequence &key : action->shortcuts())
                bound << key.toString();
        QStringList listed;
        QStringList helpKeys;
        for (const KeyTableLine &line : keyTable()) {
            for (const KeyBinding &binding : line.bindings)
                for (const QKeySequence &key : binding.keys)
                    listed << key.toString();
            // One text for each line of the table, in table order. This list is not sorted, so the
            // help must show its lines in the same order.
            helpKeys << line.keys();
        }
        // Actions and table may list their keys in different orders, so both are sorted. They stay
        // lists and not sets, so a key bound twice but listed once still fails.
        bound.sort();
        listed.sort();
        QCOMPARE(bound, listed);
        QStringList shown;
        for (const KeyHelp &help : keyboardHelp())
            shown << help.keys;
        QCOMPARE(shown, helpKeys);
        // The keys of one line are joined with a comma. The literals here and below pin the
        // wording, which the comparison of two computed lists cannot do.
        QCOMPARE(shown.first(), QStringLiteral("F5, Ctrl+R"));
        QVERIFY(shown.contains(QStringLiteral("Ctrl+плюс, Ctrl+минус")));
        QVERIFY(shown.contains(QStringLiteral("Стрелки")));
        QCOMPARE(keyName(KeyCommand::WheelZoom), QStringLiteral("Ctrl+колесо мыши"));
    }
};

QTEST_MAIN(KeyboardEquivalentsTest)
#include "tst_keyboard_equivalents.moc"
