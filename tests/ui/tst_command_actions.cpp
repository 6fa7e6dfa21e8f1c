// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "base/commandactions.h"
#include "controls/floatingcontrols.h"
#include "dialogs/menurowtext.h"
#include "dialogs/menutable.h"
#include "toolkit/modaldialog.h"
#include "toolkit/roundbutton.h"

#include <QApplication>
#include <QSignalSpy>

#include <map>

using namespace nubeska;

/// Every command is one action: a floating button, a menu row and a key all trigger it, and do
/// the same thing.
class CommandActionsTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;
    /// The state each command left behind, by the first way it was reached.
    std::map<KeyCommand, QStringList> m_firstOutcome;
    /// The page requests before the command.
    qsizetype m_pagesBefore = 0;

    // Looked up afresh on each call and null when no dialog is open, so callers can use it both as
    // a test and as a loop condition.
    [[nodiscard]] toolkit::ModalDialog *dialog() const
    {
        return toolkit::ModalDialog::topDialog(m_fx.app.get());
    }

    [[nodiscard]] CommandAction *action(KeyCommand command) const
    {
        return m_fx.state()->commands()->action(command);
    }

    /// What a command can change, once the home screen has settled after it.
    [[nodiscard]] QStringList outcome() const
    {
        // Each part carries a label, so two outcomes compare as plain string lists and a mismatch
        // shows which part differs. Pages are counted from m_pagesBefore: with 1 request before
        // the command and 2 after it, the last entry reads "pages asked 1".
        QStringList ids;
        for (const qint64 id : std::as_const(favorites))
            ids << QString::number(id);
        return {QStringLiteral("favourites ") + ids.join(QLatin1Char(',')),
                QStringLiteral("city ") + QString::number(cityId),
                QStringLiteral("banner removed ") + QString::number(adsRemoved),
                QStringLiteral("dialog ") + (dialog() ? dialog()->objectName() : QString()),
                QStringLiteral("pages asked ") +
                    QString::number(m_fx.server->requests(standin::Endpoint::Page).size() -
                                    m_pagesBefore)};
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        // Dialogs stack, so this dismisses the top one until none is left. It relies on dismiss()
        // taking the dialog off the top, and must come before the fixture is torn down.
        if (m_fx.app)
            while (auto *open = dialog())
                open->dismiss();
        m_fx.cleanup();
    }

    void everyActionHasKeysOrAReason()
    {
        m_fx.start(m_fx.preferencesFile({}));
        // A failed check inside start() returns only from start(), so the test has to stop itself
        // here.
        QVERIFY(!QTest::currentTestFailed());
        const QList<CommandAction *> actions = m_fx.state()->commands()->actions();
        QCOMPARE(actions.size(), commandTable().size());
        for (const CommandAction *action : actions) {
            QVERIFY2(!action->text().isEmpty(),
                     qPrintable(QString::number(int(action->command()))));
            // Comparing the two isEmpty() results demands exactly one of them: an action with both
            // keys and a reason fails just like one with neither.
            QVERIFY2(action->shortcuts().isEmpty() != action->whyNoKey().isEmpty(),
                     qPrintable(action->text()));
            // The window's keys are the actions' own shortcuts.
            QCOMPARE(m_fx.state()->actions().contains(action), !action->shortcuts().isEmpty());
        }
    }

    // The first row run for a command sets the outcome its later rows are compared with. A row run
    // alone therefore checks only that the action triggers.
    void eachWayTriggersTheSameAction_data()
    {
        QTest::addColumn<KeyCommand>("command");
        QTest::addColumn<QString>("way"); ///< "button <name>", "row <label>", "key" or "renamed"
        const auto rows = [](const char *name, KeyCommand command, const QStringList &ways) {
            for (const QString &way : ways)
                QTest::addRow("%s: %s", name, qPrintable(way)) << command << way;
        };
        // The label is everything after "row ", so the second space belongs to it: the cell text
        // must be " Добавить город в избранное". The banner row has one space and matches "Убрать
        // рекламу".
        rows("favourite", KeyCommand::Favorite,
             {"button favoriteButton", "row  Добавить город в избранное", "key", "renamed"});
        rows("next favourite", KeyCommand::NextFavorite, {"button nextFavoriteButton", "key"});
        rows("previous favourite", KeyCommand::PreviousFavorite,
             {"button previousFavoriteButton", "key"});
        rows("menu", KeyCommand::Menu, {"button menuButton", "key", "renamed"});
        rows("reload", KeyCommand::Reload, {"row  Обновить прогноз", "key"});
        rows("city", KeyCommand::SelectCity, {"row  Выбрать город", "key"});
        rows("gesture help", KeyCommand::GestureHelp, {"row  Справка по жестам", "key"});
        rows("banner", KeyCommand::RemoveBanner,
             {"button removeBannerButton", "row Убрать рекламу"});
    }

    void eachWayTriggersTheSameAction()
    {
        QFETCH(KeyCommand, command);
        QFETCH(QString, way);
        // Two favourites give the next and previous commands a list to step through.
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"), {}, QSize(600, 800));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_COMPARE(m_fx.state()->forecastView()->showing(), ForecastView::Showing::Chart);
        QVERIFY(testsupport::settle());
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        // Taken only after the chart shows and no build is pending, so page requests from start-up
        // don't count towards the command.
        m_pagesBefore = m_fx.server->requests(standin::Endpoint::Page).size();
        QSignalSpy triggered(action(command), &QAction::triggered);

        if (way.startsWith(QLatin1String("button "))) {
            toolkit::RoundButton *button =
                m_fx.state()->floatingControls()->button(way.mid(int(qstrlen("button "))));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (way.startsWith(QLatin1String("row "))) {
            action(KeyCommand::Menu)->trigger();
            QVERIFY(dialog());
            // Drops whatever was recorded while the menu opened, so the count below covers the row
            // click alone.
            triggered.clear();
            MenuRowText *row = nullptr;
            for (MenuRowText *text : dialog()->findChild<MenuTable *>()->textCells())
                if (text->text() == way.mid(int(qstrlen("row "))))
                    row = text;
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
        } else {
            // A button found by its name no longer stands between a key and its command.
            if (way == QLatin1String("renamed")) {
                // Renamed before the key is sent, so a key handler that looked up its button by
                // object name would find nothing and the trigger count would stay 0.
                for (auto *button : m_fx.app->findChildren<toolkit::RoundButton *>())
                    button->setObjectName(QStringLiteral("renamed"));
            }
            const QKeySequence key = action(command)->shortcut();
            QVERIFY(!key.isEmpty());
            // The key goes where a real key press would, to the focused widget, or to the app's
            // window when nothing has focus.
            QWidget *target =
                QApplication::focusWidget() ? QApplication::focusWidget() : m_fx.app.get();
            QTest::keySequence(target, key);
        }
        // Zero means this way never reached the action; two means one gesture ran it twice.
        QCOMPARE(triggered.size(), 1);
        QVERIFY(testsupport::settle());
        QTRY_VERIFY(!m_fx.state()->isBuildPending());
        // The chart is awaited only when no dialog was left open, as a command may end with one on
        // top.
        if (!dialog())
            QTRY_COMPARE(m_fx.state()->forecastView()->showing(), ForecastView::Showing::Chart);

        // The map outlives init() and cleanup() because one test object runs all the rows. For
        // "favourite" the button row stores the outcome, and the menu row, key and renamed rows
        // must then equal it.
        const auto first = m_firstOutcome.find(command);
        if (first == m_firstOutcome.end())
            m_firstOutcome.emplace(command, outcome());
        else
            QCOMPARE(outcome(), first->second);
    }
};

QTEST_MAIN(CommandActionsTest)
#include "tst_command_actions.moc"
