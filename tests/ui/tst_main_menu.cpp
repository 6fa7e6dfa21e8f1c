// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/commandactions.h"
#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/global.h"
#include "core/linksettings.h"
#include "dialogs/mainmenu.h"
#include "dialogs/menurowtext.h"
#include "dialogs/menutable.h"
#include "testsupport.h"
#include "toolkit/materialicon.h"
#include "toolkit/modaldialog.h"
#include "toolkit/theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace nubeska;

// Tests the main menu on a bare window, without the home screen: the rows trigger a set of actions
// whose handlers write into m_calls what was asked for. A test first sets the global state, such
// as adsRemoved, cityId or favorites, and then calls openMenu(), which builds the actions, brings
// them in line with that state and opens the menu. After a click or key, m_calls tells what was
// triggered and m_openWhenCalled whether the menu was still open at that moment. Web addresses end
// up in openUrl(), so no browser is started.
class MainMenuTest : public QObject
{
    Q_OBJECT

public slots:
    /// The system handler for web addresses while the tests run.
    void openUrl(const QUrl &url) { m_calls << QStringLiteral("open ") + url.toString(); }

private:
    std::unique_ptr<QWidget> m_window;
    // A guarded pointer, because a closed menu is deleted on its own; the tests read null as
    // closed.
    QPointer<toolkit::ModalDialog> m_menu;
    // What was triggered, in order; a handler may add several entries, one or none.
    QStringList m_calls;
    bool m_openWhenCalled = false; ///< whether the menu was still open at the last hook call

    std::unique_ptr<CommandActions> m_actions;

    /// Actions that record what the rows trigger; the state changes of the favourite and the
    /// banner removal are made as the home screen makes them, then the save and the reload.
    void makeActions()
    {
        // No parent, as the unique_ptr owns the object. A further call replaces it, and the
        // connections made with it as context go with the old one.
        m_actions = std::make_unique<CommandActions>(nullptr);
        const auto record = [this](KeyCommand command, const QStringList &names,
                                   const std::function<void()> &change = {}) {
            // The names and the change are captured by value: the parameters are references to
            // temporaries that are gone once record() returns, long before the action is
            // triggered.
            QObject::connect(m_actions->action(command), &QAction::triggered, m_actions.get(),
                             [this, names, change] {
                                 // Noted first, before the change and the log entry, so it
                                 // describes the menu at the moment the action arrives. A menu
                                 // already deleted counts as closed.
                                 m_openWhenCalled = m_menu && m_menu->isVisible();
                                 if (change)
                                     change();
                                 m_calls << names;
                             });
        };
        // "save" and "reload" are only words in the log here; of the real work just the state
        // change is done.
        record(KeyCommand::RemoveBanner, {"save", "reload"}, [] { adsRemoved = true; });
        record(KeyCommand::Favorite, {"save", "reload"}, [] { toggleFavorite(cityId); });
        record(KeyCommand::SelectCity, {"selectCity"});
        record(KeyCommand::Legend, {"legend"});
        record(KeyCommand::Reload, {"reload"});
        record(KeyCommand::GestureHelp, {"info"});
        record(KeyCommand::About, {"about"});
        const LinkSettings &links = LinkSettings::build();
        // The names are empty for the three links: their entry comes from openUrl(), which writes
        // "open " and the address. The settings are captured as a copy, so the handler does not
        // depend on the local reference.
        record(KeyCommand::StorePage, {}, [links] { (void)openUri(QUrl(links.storePage)); });
        record(KeyCommand::WebVersion, {}, [links] { (void)openUri(QUrl(links.webVersionMenu)); });
        record(KeyCommand::DownloadPage, {},
               [links] { (void)openUri(QUrl(links.downloadPageMenu)); });
    }

    void openMenu()
    {
        // The order matters: followState() needs the actions, and the menu is opened only once
        // they reflect the global state. A test must therefore set that state before calling
        // openMenu().
        makeActions();
        m_actions->followState();
        m_menu = MainMenu::open(m_window.get(), *m_actions);
        QVERIFY(m_menu);
        QVERIFY(m_menu->isVisible());
    }

    [[nodiscard]] QList<MenuRowText *> rows() const
    {
        return m_menu->findChild<MenuTable *>()->textCells();
    }

    [[nodiscard]] MenuRowText *row(const QString &label) const
    {
        // The match is exact, including the leading space that the labels carry, except that of
        // the banner row.
        for (MenuRowText *text : rows())
            if (text->text() == label)
                return text;
        // Null when no row has the label; a test that takes the label from its data table checks
        // for it before clicking.
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // Qt calls the handler by its name, so openUrl has to stay a slot taking a single QUrl.
        // Both schemes are taken over, so a link of either kind stays inside the test.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    void cleanupTestCase()
    {
        // Qt keeps the handler registered until told otherwise, and this object does not outlive
        // the run.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    void init()
    {
        // City, favourites and banner switch are globals, so without the reset one test's changes
        // would show up in the next one's menu.
        resetAppState();
        m_calls.clear();
        m_window = std::make_unique<QWidget>();
        m_window->resize(480, 800);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes first: the menu inside it was opened with a reference to the actions, so
        // they have to live longer than it does.
        m_window.reset();
        m_actions.reset();
    }

    void rowsFollowTheBannerSwitch_data()
    {
        QTest::addColumn<bool>("bannerRemoved");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("icons");
        // The rows in order for a city that is no favourite. The icons below run parallel to them,
        // and each list has nine entries.
        const QStringList labels{
            " Выбрать город",         " Добавить город в избранное", " Показать легенду",
            " Обновить прогноз",      " Справка по жестам",          " Прогноз погоды в RuStore",
            " Прогноз погоды online", " Загрузить прогноз погоды",   " О программе"};
        const QStringList icons{"location_on_outlined",
                                "star_border",
                                "legend_toggle",
                                "refresh",
                                "gesture",
                                "mobile_screen_share",
                                "document_scanner_outlined",
                                "download",
                                "info_outline"};
        // With the banner shown, its removal row comes before the others, making ten rows and
        // shifting the rest down by one.
        QTest::newRow("banner shown") << false << QStringList{"Убрать рекламу"} + labels
                                      << QStringList{"delete_forever_outlined"} + icons;
        QTest::newRow("banner removed") << true << labels << icons;
    }

    void rowsFollowTheBannerSwitch()
    {
        QFETCH(bool, bannerRemoved);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, icons);
        adsRemoved = bannerRemoved;
        cityName = QStringLiteral("Брест (РБ)");
        openMenu();

        auto *title = m_menu->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        QCOMPARE(title->text(), QStringLiteral("Брест (РБ)"));
        // Tested as a flag, since the alignment may also hold a vertical part.
        QVERIFY(title->alignment() & Qt::AlignHCenter);
        QCOMPARE(m_menu->shape().radius, 20.0);
        QCOMPARE(m_menu->shape().lineColor, QColor(0x2196F3));
        QCOMPARE(m_menu->shape().lineWidth, 3.0);

        QStringList shown;
        for (MenuRowText *text : rows()) {
            shown << text->text();
            QCOMPARE(text->size(), QSize(250, 30));
            QCOMPARE(text->font().weight(), QFont::Bold);
            QCOMPARE(text->cursor().shape(), Qt::PointingHandCursor);
        }
        QCOMPARE(shown, labels);
        QStringList iconNames;
        // The icons sit in cells of their own beside the texts, so their order is checked
        // separately from that of the labels.
        for (QWidget *cell : m_menu->findChild<MenuTable *>()->iconCells()) {
            QCOMPARE(cell->height(), 32);
            iconNames << cell->findChild<toolkit::IconView *>()->icon().name;
        }
        QCOMPARE(iconNames, icons);
        // The first row is the red banner removal or, once the banner is gone, the blue choice of
        // a city.
        QCOMPARE(rows().first()->color(), bannerRemoved ? QColor(0x2196F3) : QColor(0xF44336));
        QCOMPARE(row(" Показать легенду")->color(), QColor(0x2196F3));

        auto *ok = m_menu->findChild<QPushButton *>(QStringLiteral("okButton"));
        QCOMPARE(ok->text(), QStringLiteral("ОК")); // Cyrillic О and К
        // A loose check that the button sits to the right: its right edge must lie beyond the
        // middle of the card.
        QVERIFY(ok->geometry().right() > m_menu->card()->width() / 2);
    }

    void favouriteRowFollowsTheCurrentCity_data()
    {
        QTest::addColumn<QList<qint64>>("favourites");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QList<qint64>>("after");
        QTest::newRow("not a favourite") << QList<qint64>{3} << " Добавить город в избранное"
                                         << QColor(0x2196F3) << QList<qint64>{3, 18};
        // Only the first match is taken out: with city 18 current, {18, 3, 18} becomes {3, 18}, so
        // a list that holds the city twice still holds it after one click.
        QTest::newRow("a favourite") << QList<qint64>{18, 3, 18} << " Удалить город из избранного"
                                     << QColor(0xF44336) << QList<qint64>{3, 18};
    }

    void favouriteRowFollowsTheCurrentCity()
    {
        QFETCH(QList<qint64>, favourites);
        QFETCH(QString, label);
        QFETCH(QColor, color);
        QFETCH(QList<qint64>, after);
        cityId = 18;
        favorites = favourites;
        openMenu();
        // With the banner still shown after the reset, row 0 is its removal, row 1 the choice of a
        // city and row 2 the favourite.
        MenuRowText *text = rows()[2];
        QCOMPARE(text->text(), label);
        QCOMPARE(text->color(), color);
        // The icon is the same whether the city is a favourite or not; only the label and its
        // colour change.
        QCOMPARE(m_menu->findChild<MenuTable *>()
                     ->iconCells()[2]
                     ->findChild<toolkit::IconView *>()
                     ->icon()
                     .name,
                 QStringLiteral("star_border"));
        QTest::mouseClick(text, Qt::LeftButton);
        QCOMPARE(favorites, after);
        QCOMPARE(m_calls, (QStringList{"save", "reload"}));
        // The menu must be closed before the action runs, not after it.
        QVERIFY(!m_openWhenCalled);
    }

    void eachRowClosesTheMenuThenActs_data()
    {
        const LinkSettings &links = LinkSettings::build();
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("banner removal") << "Убрать рекламу" << QStringList{"save", "reload"};
        QTest::newRow("city") << " Выбрать город" << QStringList{"selectCity"};
        QTest::newRow("legend") << " Показать легенду" << QStringList{"legend"};
        QTest::newRow("reload") << " Обновить прогноз" << QStringList{"reload"};
        QTest::newRow("gestures") << " Справка по жестам" << QStringList{"info"};
        // The expected addresses come from the same settings the actions use, so this table checks
        // which link a row opens; the form of the links is checked in menuLinksHaveTheMenuForms().
        QTest::newRow("store") << " Прогноз погоды в RuStore"
                               << QStringList{"open " + links.storePage};
        QTest::newRow("web") << " Прогноз погоды online"
                             << QStringList{"open " + links.webVersionMenu};
        QTest::newRow("download") << " Загрузить прогноз погоды"
                                  << QStringList{"open " + links.downloadPageMenu};
        QTest::newRow("about") << " О программе" << QStringList{"about"};
    }

    void eachRowClosesTheMenuThenActs()
    {
        QFETCH(QString, label);
        QFETCH(QStringList, calls);
        openMenu();
        MenuRowText *text = row(label);
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton);
        // Right after the click the menu may be hidden but not yet deleted, so either state
        // passes.
        QVERIFY(!m_menu || !m_menu->isVisible());
        QTRY_COMPARE(m_calls, calls);
        QVERIFY(!m_openWhenCalled);
        // Also the counter-check: no row but the banner's may set the switch.
        QCOMPARE(adsRemoved, label == QStringLiteral("Убрать рекламу"));
    }

    void menuLinksHaveTheMenuForms()
    {
        const LinkSettings &links = LinkSettings::build();
        QVERIFY(links.webVersionMenu.startsWith(QStringLiteral("http://")));
        QVERIFY(!links.webVersionMenu.mid(7).contains(QLatin1Char('/')));
        QVERIFY(links.downloadPageMenu.startsWith(QStringLiteral("http://")));
        QVERIFY(links.downloadPageMenu.endsWith(QStringLiteral("/nubeska")));
        QVERIFY(links.storePage.endsWith(QStringLiteral("/catalog/app/info.brannik.nubeska")));
    }

    void theKeyboardWalksTheRows()
    {
        // Without the banner row the indexes are 0 for the city, 1 for the favourite and 2 for the
        // legend, which the checks below rely on.
        adsRemoved = true;
        // Widgets get the keyboard focus only in an active window; without this wait focusWidget()
        // could be null at the first press.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        openMenu();
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        // The first Down goes to the first row, and Up from there wraps round to the last.
        press(Qt::Key_Down);
        QVERIFY(rows()[0]->hasFocus());
        press(Qt::Key_Up);
        QVERIFY(rows().last()->hasFocus());
        // Home returns to the first row, so two presses of Down end on index 2, the legend.
        press(Qt::Key_Home);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(rows()[2]->text(), QStringLiteral(" Показать легенду"));
        QVERIFY(rows()[2]->hasFocus());
        press(Qt::Key_Return);
        QVERIFY(!m_menu || !m_menu->isVisible());
        QCOMPARE(m_calls, QStringList{"legend"});
    }

    void waysOutWithoutAnAction_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("icon cell") << "icon";
        QTest::newRow("OK") << "ok";
        QTest::newRow("tap outside") << "outside";
        QTest::newRow("Escape") << "escape";
    }

    void waysOutWithoutAnAction()
    {
        QFETCH(QString, way);
        // Gives the favourites a known content, so a toggle set off by mistake would show in the
        // last comparison.
        favorites = {3};
        openMenu();
        if (way == QLatin1String("icon")) {
            // Each icon cell is clicked in turn with the menu left open, so one cell that reacted
            // would close it or leave an entry in m_calls.
            for (QWidget *cell : m_menu->findChild<MenuTable *>()->iconCells())
                QTest::mouseClick(cell, Qt::LeftButton);
            QVERIFY(m_menu && m_menu->isVisible()); // the icon cells do not react
        } else if (way == QLatin1String("ok")) {
            QTest::mouseClick(m_menu->findChild<QPushButton *>(QStringLiteral("okButton")),
                              Qt::LeftButton);
            QTRY_VERIFY(!m_menu);
        } else if (way == QLatin1String("outside")) {
            // A point near the top left corner of the menu widget, which extends beyond its card;
            // the click falls on the area around the card.
            QTest::mouseClick(m_menu, Qt::LeftButton, {}, QPoint(3, 3));
            QTRY_VERIFY(!m_menu);
        } else {
            QTest::keyClick(m_menu, Qt::Key_Escape);
            QTRY_VERIFY(!m_menu);
        }
        // Gives a late action time to arrive before the calls are checked to be empty.
        QVERIFY(testsupport::settle());
        QVERIFY(m_calls.isEmpty());
        QVERIFY(!adsRemoved);
        QCOMPARE(favorites, QList<qint64>{3});
    }
};

QTEST_MAIN(MainMenuTest)
#include "tst_main_menu.moc"
