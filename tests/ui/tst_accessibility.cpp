// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "base/accessibility.h"
#include "base/commandactions.h"
#include "controls/floatingcontrols.h"
#include "dialogs/menurowtext.h"
#include "forecast/freshnessline.h"
#include "toolkit/modaldialog.h"
#include "toolkit/roundbutton.h"
#include "toolkit/zoompanview.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>

using namespace nubeska;

// Drives the whole application through AppFixture and checks what assistive technology and
// keyboard users get from it: names, roles and descriptions, the Tab order, and a visible focus
// mark. The tests that need the window call start(), which reports failure through
// QTest::currentTestFailed() and not by a return value, so that has to be checked before the
// window is used. Dialogs are opened by triggering command actions and found again through
// ModalDialog::topDialog(). The chart description is also tested on its own, with no application
// running.
class AccessibilityTest : public QObject
{
    Q_OBJECT

private:
    // One fixture serves the whole class; init() and cleanup() renew its server and application
    // around each test function and data row.
    AppFixture m_fx;

    /// Every control a user can act on in the window, and every dialog, has a name and a role
    /// that says what it is.
    void checkEveryControlIsNamed(const QString &where)
    {
        // Counted so that a window in which nothing was found fails instead of passing with no
        // checks made.
        int controls = 0;
        const QList<QWidget *> widgets = m_fx.app->findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            if (!widget->isVisible())
                continue;
            // Buttons and modal dialogs are judged, derived classes included; a widget of another
            // kind is skipped, so a new kind of control needs its own branch here.
            QAccessible::Role expected = QAccessible::NoRole;
            if (qobject_cast<QAbstractButton *>(widget))
                expected = QAccessible::Button;
            else if (qobject_cast<toolkit::ModalDialog *>(widget))
                expected = QAccessible::Dialog;
            else
                continue;
            ++controls;
            const QString what = where + QLatin1Char('/') + widget->objectName();
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            // A failing QVERIFY2 returns from this helper alone, not from the test that called it.
            // Callers therefore look at QTest::currentTestFailed() afterwards.
            QVERIFY2(face, qPrintable(what));
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(what));
            QVERIFY2(face->role() == expected, qPrintable(what));
        }
        QVERIFY2(controls > 0, qPrintable(where));
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        // The application is null after a test that never started it, such as chartDescription().
        // Open dialogs are dismissed while their window still exists, topmost first, until
        // topDialog() finds none.
        if (m_fx.app)
            while (auto *open = toolkit::ModalDialog::topDialog(m_fx.app.get()))
                open->dismiss();
        m_fx.cleanup();
    }

    void chartDescription_data()
    {
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("expected");
        // The run is read as year, month, day and hour, two digits each after the four of the
        // year: 2026 12 15 18 becomes 15.12.2026 18:00 UTC.
        QTest::newRow("known run")
            << "2026121518"
            << "Прогноз на 48 часов для г. Гусев (РФ), модель UM, прогон 15.12.2026 18:00 UTC";
        QTest::newRow("no run yet") << ""
                                    << "Прогноз на 48 часов для г. Гусев (РФ), модель UM";
        // Has the right length, but month 13, day 99 and hour xx cannot be read. The description
        // then drops the run, just as for an empty one, and does not show the raw text.
        QTest::newRow("unreadable run") << "20261399xx"
                                        << "Прогноз на 48 часов для г. Гусев (РФ), модель UM";
    }

    void chartDescription()
    {
        QFETCH(QString, run);
        QFETCH(QString, expected);
        QCOMPARE(accessibility::chartDescription(QStringLiteral("Гусев (РФ)"), run), expected);
    }

    void everyButtonRowAndDialogHasANameAndRole()
    {
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"));
        QVERIFY(!QTest::currentTestFailed());
        // start() returns once the first chart has been requested, which may be before it is
        // shown. The description checked below needs the finished chart.
        QTRY_COMPARE(m_fx.state()->forecastView()->showing(), ForecastView::Showing::Chart);
        checkEveryControlIsNamed(QStringLiteral("home screen"));
        if (QTest::currentTestFailed())
            return;

        // The chart view is neither a button nor a dialog, so the helper passes over it and its
        // role and description are checked here.
        toolkit::ZoomPanView *chart = m_fx.state()->forecastView()->chartView();
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(chart);
        QCOMPARE(face->role(), QAccessible::Chart);
        // The heading's words with the run, then the freshness line under the chart.
        QCOMPARE(
            face->text(QAccessible::Description),
            accessibility::chartDescription(cityName, forecastRunDate,
                                            m_fx.state()->forecastView()->freshnessLine()->text()));
        // The comparison above would also hold if the freshness line were empty, since both sides
        // would lack it. Looking for its words literally rules that out.
        QVERIFY(face->text(QAccessible::Description).contains(QString::fromUtf8(" · получен в ")));
        QVERIFY(face->text(QAccessible::Description).contains(QStringLiteral(" UTC")));

        const CommandActions *actions = m_fx.state()->commands();
        // Each entry pairs the object name a dialog must have with the command that opens it; the
        // name also labels a failure.
        const std::pair<const char *, KeyCommand> dialogs[] = {
            {"mainMenu", KeyCommand::Menu},       {"citySelectionDialog", KeyCommand::SelectCity},
            {"aboutDialog", KeyCommand::About},   {"gestureHelpDialog", KeyCommand::GestureHelp},
            {"legendDialog", KeyCommand::Legend},
        };
        for (const auto &[name, command] : dialogs) {
            actions->action(command)->trigger();
            // Read straight after the trigger, without waiting, so the command has to open its
            // dialog synchronously.
            toolkit::ModalDialog *dialog = toolkit::ModalDialog::topDialog(m_fx.app.get());
            QVERIFY2(dialog && dialog->objectName() == QLatin1String(name), name);
            // Searches the whole window again, so buttons still visible behind the dialog are
            // checked along with its own.
            checkEveryControlIsNamed(QLatin1String(name));
            if (QTest::currentTestFailed())
                return;
            dialog->dismiss();
            // Waits until the dialog is gone, or the next round could find this one on top instead
            // of the one it opened.
            QTRY_VERIFY(!toolkit::ModalDialog::topDialog(m_fx.app.get()));
        }
    }

    void tabWalksTheFloatingButtonsInReadingOrder()
    {
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"), {}, QSize(480, 800));
        QVERIFY(!QTest::currentTestFailed());
        const QStringList expected{"removeBannerButton", "favoriteButton", "previousFavoriteButton",
                                   "nextFavoriteButton", "menuButton"};
        QStringList walked;
        // Twelve presses at most, so a button that Tab never reaches ends in a failed comparison
        // and not in an endless loop.
        for (int i = 0; i < 12 && walked.size() < expected.size(); ++i) {
            // With no focus widget yet, the first Tab goes to the window itself.
            QWidget *target =
                QApplication::focusWidget() ? QApplication::focusWidget() : m_fx.app.get();
            QTest::keyClick(target, Qt::Key_Tab);
            auto *button = qobject_cast<toolkit::RoundButton *>(QApplication::focusWidget());
            // Recording begins at the first expected button, wherever the focus started; after
            // that each new round button is added once, in the order reached. An unexpected one is
            // added too and makes the comparison fail.
            if (button && (walked.isEmpty() ? button->objectName() == expected.first()
                                            : !walked.contains(button->objectName())))
                walked << button->objectName();
        }
        QCOMPARE(walked, expected);
    }

    void focusIsSeenAndSurvivesARebuild()
    {
        m_fx.start(m_fx.preferencesFile({}), {}, QSize(480, 800));
        QVERIFY(!QTest::currentTestFailed());
        toolkit::RoundButton *menu = m_fx.state()->floatingControls()->button("menuButton");
        // Taken before the button gets the focus, as the picture to compare the focus mark with.
        const QImage plain = menu->grab().toImage();
        menu->setFocus(Qt::TabFocusReason);
        QVERIFY(menu->hasFocus());
        QVERIFY(menu->grab().toImage() != plain);

        // Ctrl+D rebuilds the buttons; the focus comes back to the new menu button.
        QTest::keyClick(menu, Qt::Key_D, Qt::ControlModifier);
        // The old pointer is now compared only as an address, because the rebuild may have deleted
        // its widget. The current button is looked up afresh each time.
        QTRY_VERIFY(m_fx.state()->floatingControls()->button("menuButton") != menu);
        QTRY_VERIFY(m_fx.state()->floatingControls()->button("menuButton")->hasFocus());
    }

    void focusedMenuRowShowsARing()
    {
        m_fx.start(m_fx.preferencesFile({}));
        QVERIFY(!QTest::currentTestFailed());
        m_fx.state()->commands()->action(KeyCommand::Menu)->trigger();
        auto *row = toolkit::ModalDialog::topDialog(m_fx.app.get())->findChild<MenuRowText *>();
        QVERIFY(row);
        // The row may already have the focus when the menu opens; without this both pictures could
        // show the ring and would not differ.
        row->clearFocus();
        const QImage plain = row->grab().toImage();
        row->setFocus(Qt::TabFocusReason);
        const QImage focused = row->grab().toImage();
        // The ring reaches the row's left edge, where the label never is.
        QVERIFY(plain.pixelColor(0, plain.height() / 2) !=
                focused.pixelColor(0, focused.height() / 2));
    }
};

// Creates the application object that widgets need, so the tests run against a real or offscreen
// platform.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
