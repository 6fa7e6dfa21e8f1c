// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "appfixture.h"
#include "core/citycatalogue.h"
#include "core/placesearch.h"
#include "core/preferencesstore.h"
#include "dialogs/cityselectiondialog.h"
#include "dialogs/menurowtext.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

using namespace nubeska;
using standin::Endpoint;

// Runs the real application and checks how a city, place or grid point is found, chosen and
// remembered. Most tests write a preferences file, start the application on it, wait for the city
// list, open the selection dialog and then act by key or mouse. The outcome is read from the
// globals (cityId, cityName, cityRow, cityCol), the file on disk, the log and the page requests
// the server received. Changes that arrive later are awaited with the QTRY macros; where nothing
// may change, counts and file bytes taken beforehand are compared after settling. The slot on a
// restart without the place table has to stay first.
class CitySelectionTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;

    [[nodiscard]] MyHomePageState *state() const { return m_fx.state(); }

    // Searches the window's children afresh on each call, so null means that the dialog object is
    // gone; one that was merely hidden would still be found. Tests therefore wait for the end of a
    // dialog with QTRY_VERIFY(!openDialog()).
    [[nodiscard]] toolkit::ModalDialog *openDialog() const
    {
        return m_fx.app->findChild<toolkit::ModalDialog *>(QStringLiteral("citySelectionDialog"));
    }

    // Null while no selection is open. The helpers and tests dereference the result directly, so a
    // dialog has to stand open before they use it.
    [[nodiscard]] CitySelectionDialog *content() const
    {
        return m_fx.app->findChild<CitySelectionDialog *>();
    }

    /// Presses `key` where a user's key press would go: the focused widget, else the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        // Looked up on each press, so that a key which moved the focus decides where the next key
        // lands.
        QWidget *target =
            QApplication::focusWidget() ? QApplication::focusWidget() : m_fx.app.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    /// Types `text` key by key into the focused widget (QTest::keyClicks is Latin-1 only).
    static void type(const QString &text)
    {
        for (const QChar c : text) {
            // The key code is the capital letter's code point: "m" gives 0x4D, which is Qt::Key_M,
            // and "г" gives 0x0413. The letter as typed travels separately as the event's text, so
            // its case is kept.
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), key, QString(c),
                                Qt::NoModifier);
            // The focus is asked for again here, since the press may have moved it: a letter typed
            // on a row goes on in the search field.
            QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), key, QString(c),
                                Qt::NoModifier);
        }
    }

    // The names of the city rows left by the filter, in their order. Row texts begin with a blank
    // (" Гусев (РФ)"), which is trimmed so that they compare equal to city names.
    [[nodiscard]] QStringList shownNames() const
    {
        QStringList names;
        for (const MenuRowText *row : content()->shownRows())
            names << row->text().trimmed();
        return names;
    }

    /// Starts on Брест with Черняховск (3) a favourite and opens the selection with Ctrl+L.
    QString startAndOpenWithCtrlL()
    {
        const QString path =
            m_fx.preferencesFile("id=18\ncity=Брест (РБ)\nrow=407\ncol=295\nfavorites=\"[3]\"\n");
        m_fx.start(path);
        // A failed check inside start() returns from start() alone. The path is handed back early,
        // and the caller has to look at currentTestFailed() itself before it goes on.
        if (QTest::currentTestFailed())
            return path;
        // QTRY_VERIFY leaves its function with a plain `return;`, which does not compile in one
        // that returns a QString; the lambda gives it a void function to leave. After a timeout
        // the key below is still pressed, and the caller's currentTestFailed() check ends the
        // test.
        [&] {
            QTRY_VERIFY(hasCityList(citiesData));
        }();
        press(Qt::Key_L, Qt::ControlModifier);
        return path;
    }

    // The raw bytes, so that a rewrite with equal values but another order or spacing counts as a
    // change too. A file that cannot be opened gives an empty array, just as an empty file does.
    [[nodiscard]] QByteArray fileText(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The names of the rows offered besides the listed cities: places of the table and typed
    // coordinates. They are kept apart from shownNames(), which holds city rows, so a test can
    // tell which group a match came from.
    [[nodiscard]] QStringList placeNames() const
    {
        QStringList names;
        for (const MenuRowText *row : content()->placeRows())
            names << row->text().trimmed();
        return names;
    }

    /// The place of the shipped table shown as `name`.
    static std::optional<CityRecord> placeShownAs(const QString &name)
    {
        // Loaded on the first call and kept for the rest of the process, so that the data rows
        // which ask for a place share one table.
        static const std::shared_ptr<const PlaceTable> table = loadPlaceTable();
        for (const Place &place : table->places()) {
            // Rows are described by their index in the table. The distance of `place` from the
            // start of the array is that index, so the loop has to run over the array by
            // reference; a copy of the element would give a meaningless distance. One index goes
            // in, so front() is its text.
            const QString text = placeRowTexts(*table, {&place - table->places().data()}).front();
            // The first place with this text wins. The record is built as a choice is expected to
            // leave it: the id derived from the GeoNames id, and the grid point as text, because
            // cityRow and cityCol are strings.
            if (text == name)
                return CityRecord{placeIdOfGeonameId(place.geonameId),
                                  name,
                                  QString::number(place.point.row),
                                  QString::number(place.point.col),
                                  {}};
        }
        return std::nullopt;
    }

private slots:
    // Qt Test calls init and cleanup around each test function and, in tests with data, around
    // each row. A row therefore starts its own application and does not see the choice made by the
    // row before it.
    void init() { m_fx.init(); }
    void cleanup() { m_fx.cleanup(); }

    // First of all: no dialog of this process has asked for the place table yet.
    void aFavouritePlaceIsSteppedToAfterARestartWithoutTheTable()
    {
        // The current city is a place that is not in the shipped list. Its name and grid point
        // stand in the file under `places`, beside its id among the favourites, and that entry is
        // what the application has to live on here.
        const QString path = m_fx.preferencesFile(
            "id=1003089779\ncity=Оструда (Польша)\nrow=365\ncol=231\n"
            "favorites=\"[3,1003089779]\"\n"
            "places=\"[{\\\"id\\\":1003089779,\\\"name\\\":\\\"Оструда (Польша)\\\",\\\"row\\\":"
            "\\\"365\\\",\\\"col\\\":\\\"231\\\"}]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(hasCityList(citiesData));
        QCOMPARE(cityName, QStringLiteral("Оструда (Польша)"));
        QCOMPARE(cityId, 1003089779);
        QTRY_VERIFY(
            m_fx.server->requests(Endpoint::Page).last().query().contains("row=365&col=231"));
        QTRY_COMPARE(m_fx.app->findChild<QLabel *>(QStringLiteral("heading"))->text(),
                     QStringLiteral("Прогноз на 48 часов для г. Оструда (Польша)"));

        // The favourites are 3 and 1003089779. One step leads from the place to 3 and the next
        // comes round to the place again, which must bring back its name's id and its grid point
        // from the stored entry.
        press(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(cityId, 3);
        press(Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(cityId, 1003089779);
        QCOMPARE(cityRow, QStringLiteral("365"));
        QTRY_VERIFY(
            m_fx.server->requests(Endpoint::Page).last().query().contains("row=365&col=231"));
        // One save for each of the two steps. The entry under `places` must survive both, or the
        // place would be lost at the next start.
        QTRY_COMPARE(m_fx.messages("_savePreferences(): ").size(), 2);
        QCOMPARE(PreferencesStore(path).read().places.size(), 1);
        // Holds only while no earlier test in this process has caused the table to be requested,
        // hence the position of this test.
        QVERIFY(!placeTableRequested());
    }

    void storedIdZeroIsResolvedFromTheStoredGridPointAndSaved()
    {
        // Id 0 together with a known grid point: 407/295 is that of Брест, whose id is 18.
        const QString path =
            m_fx.preferencesFile("id=0\ncity=Брест (РБ)\nrow=407\ncol=295\nfavorites=\"[]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(citiesData.has_value());
        QCOMPARE(cityId, 18);
        // The messages are gathered by three separate prefixes and joined, so this comparison
        // proves their wording and number but not their order. The comparison of line indexes
        // below it proves the order.
        QStringList lines = m_fx.messages("-> _loadPreferences(): ");
        lines << m_fx.messages("-> WARNING: No ID") << m_fx.messages("-> New ID is ");
        QCOMPARE(lines, (QStringList{"-> _loadPreferences(): 0, Брест (РБ), 407, 295, null, []",
                                     "-> WARNING: No ID preferences found...", "-> New ID is 18"}));
        // In this order in the log, the resolution after the read of the preferences.
        QVERIFY(m_fx.log.lines().indexOf(QRegularExpression(".*-> New ID is 18$")) >
                m_fx.log.lines().indexOf(QRegularExpression(".*-> _loadPreferences\\(\\): .*")));

        (void)state()->_savePreferences();
        // The returned value is dropped above, so the log line serves as the sign that the save
        // has run before the file is read back.
        QTRY_VERIFY(!m_fx.messages("_savePreferences(): ").isEmpty());
        QCOMPARE(PreferencesStore(path).read().id, std::optional<qint64>(18));
    }

    void tapOnACityMakesItCurrentSavesItAndLoadsItsChart()
    {
        // Favourites Черняховск (3) and Гусев (7): by name Гусев comes first.
        const QString path = m_fx.preferencesFile("favorites=\"[3,7]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(hasCityList(citiesData));
        // Emptied after the start, so that the plain lines counted below come from opening the
        // dialog alone, one for each row.
        m_fx.log.clear();
        const int builds = state()->buildCount();

        state()->_selectCity();
        QVERIFY(openDialog());
        QVERIFY(openDialog()->isVisible());
        // 81 rows: the two favourites first, in red and sorted by name, then the other 79 in blue.
        // The stored order [3,7] does not decide the order shown, since Гусев (7) stands above
        // Черняховск (3).
        const QList<MenuRowText *> &rows = content()->rows();
        QCOMPARE(rows.size(), 81);
        QCOMPARE(rows[0]->text(), QStringLiteral(" Гусев (РФ)"));
        QCOMPARE(rows[1]->text(), QStringLiteral(" Черняховск (РФ)"));
        QCOMPARE(rows[0]->color(), QColor(0xF44336));
        QCOMPARE(rows[1]->color(), QColor(0xF44336));
        QCOMPARE(rows[0]->font().weight(), QFont::Bold);
        QCOMPARE(rows[2]->color(), QColor(0x2196F3));
        QCOMPARE(rows.last()->color(), QColor(0x2196F3));
        // Starts at 3 because each row is compared with the one before it and row 2 is the first
        // that is not a favourite. The step from the last favourite to row 2 is left out, as the
        // two groups are sorted separately.
        for (qsizetype i = 3; i < rows.size(); ++i)
            QVERIFY2(compareCityNames(rows[i - 1]->text(), rows[i]->text()) <= 0,
                     qPrintable(rows[i]->text()));
        QCOMPARE(rows[2]->size(), QSize(250, 30));

        // The log follows the rows: favourites first, each with its whole record, then the others.
        const QStringList lines = m_fx.plainLines();
        QCOMPARE(lines.size(), 81);
        QCOMPARE(lines[0], QStringLiteral(" Favorite List<dynamic> [...] = {id: 7, name: Гусев "
                                          "(РФ), row: 339, col: 267}"));
        QVERIFY(lines[1].startsWith(QStringLiteral(" Favorite List<dynamic> [...] = {id: 3,")));
        QVERIFY(lines[2].startsWith(QStringLiteral(" Other List<dynamic> [...] = {id: ")));
        QVERIFY(lines.contains(QStringLiteral(" Other List<dynamic> [...] = {id: 1, name: "
                                              "Калининград (РФ), row: 339, col: 241}")));

        MenuRowText *brest = nullptr;
        for (MenuRowText *row : rows)
            if (row->text() == QStringLiteral(" Брест (РБ)"))
                brest = row;
        QVERIFY(brest);
        // Брест lies somewhere down the sorted list, so it is scrolled into the viewport before
        // the click, as a user would have to do.
        content()->scrollView()->ensureWidgetVisible(brest);
        QTest::mouseClick(brest, Qt::LeftButton);

        // Plain comparisons: the globals must hold the new city as soon as the click returns.
        // Closing the dialog, saving and loading may come later and are awaited.
        QCOMPARE(cityName, QStringLiteral("Брест (РБ)"));
        QCOMPARE(cityRow, QStringLiteral("407"));
        QCOMPARE(cityCol, QStringLiteral("295"));
        QCOMPARE(cityId, 18);
        QTRY_VERIFY(!openDialog());
        QTRY_COMPARE(m_fx.messages("_savePreferences(): "),
                     QStringList{"_savePreferences(): Брест (РБ), 407, 295, false, [3, 7]"});
        const StoredPreferences stored = PreferencesStore(path).read();
        QCOMPARE(stored.id, std::optional<qint64>(18));
        QCOMPARE(stored.row, std::optional<QString>(QStringLiteral("407")));
        QCOMPARE(stored.col, std::optional<QString>(QStringLiteral("295")));
        QTRY_VERIFY(
            m_fx.server->requests(Endpoint::Page).last().query().contains("row=407&col=295"));
        // The whole choice costs a single rebuild of the page. The count was taken before the
        // dialog opened, so a rebuild caused by opening it would be noticed as well.
        QCOMPARE(state()->buildCount(), builds + 1);
    }

    void leavingWithoutAChoiceChangesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("tap outside") << "outside";
    }

    void leavingWithoutAChoiceChangesNothing()
    {
        QFETCH(QString, way);
        const QString path =
            m_fx.preferencesFile("id=18\ncity=Брест (РБ)\nrow=407\ncol=295\nfavorites=\"[3]\"\n");
        m_fx.start(path);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(hasCityList(citiesData));
        const QByteArray storedBefore = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The counts are taken once the city list is there and before the dialog opens, so that
        // neither the start nor a late answer to it is blamed on leaving the dialog.
        const auto pageRequests = m_fx.server->requests(Endpoint::Page).size();
        const int builds = state()->buildCount();

        state()->_selectCity();
        toolkit::ModalDialog *dialog = openDialog();
        QVERIFY(dialog);
        if (way == QLatin1String("ok")) {
            QPushButton *ok = content()->okButton();
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            // The OK button stands below the rows inside the scrolled area, so it may be out of
            // view at first.
            content()->scrollView()->ensureWidgetVisible(ok);
            QTest::mouseClick(ok, Qt::LeftButton);
        } else if (way == QLatin1String("escape")) {
            // The focus is put on a row while the search field is empty. In that state a single
            // Escape closes the dialog; with text in the field the first one would only empty it.
            content()->rows()[4]->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            // The click goes to the dialog widget itself. At 5 pixels from its top edge the point
            // is outside the card, which keeps 24 pixels clear there even in a low window.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTRY_VERIFY(!openDialog());
        // Gives queued work the chance to run. Without it the checks below could pass simply
        // because a rebuild, a save or a request had not happened yet.
        QVERIFY(testsupport::settle());
        QCOMPARE(state()->buildCount(), builds);
        QVERIFY(!state()->isBuildPending());
        QCOMPARE(m_fx.server->requests(Endpoint::Page).size(), pageRequests);
        QCOMPARE(cityId, 18);
        QCOMPARE(cityName, QStringLiteral("Брест (РБ)"));
        QCOMPARE(cityRow, QStringLiteral("407"));
        QCOMPARE(cityCol, QStringLiteral("295"));
        QVERIFY(m_fx.messages("_savePreferences(): ").isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), storedBefore);
    }

    void withoutACityListNothingOpens_data()
    {
        QTest::addColumn<QByteArray>("document"); // empty: no file at all
        QTest::newRow("no file") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>");
        QTest::newRow("no cities array") << QByteArray(R"({"towns": []})");
    }

    void withoutACityListNothingOpens()
    {
        QFETCH(QByteArray, document);
        // The path names a file that does not exist yet. For the empty document nothing is
        // written, so the application is started on a missing file.
        const QString citiesFile = m_fx.freshPath(QStringLiteral("cities.json"));
        if (!document.isEmpty())
            testsupport::writeFile(citiesFile, document);
        m_fx.start(m_fx.preferencesFile("favorites=\"[3,7]\"\n"), citiesFile);
        QVERIFY(!QTest::currentTestFailed());
        state()->_selectCity();
        QVERIFY(!openDialog());
        // Without a list there is nothing to step through: although 3 and 7 are stored as
        // favourites, both directions give back the id they were asked about.
        QCOMPARE(nextFavoriteCityId(3), 3);
        QCOMPARE(previousFavoriteCityId(3), 3);
    }

    void typingANameAndEnterMakesThatCityCurrent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("Cyrillic") << "Минск"
                                  << "Минск (РБ)";
        QTest::newRow("Latin") << "minsk"
                               << "Минск (РБ)";
        // The keys of "минск" pressed while the US layout is on: v is м, b is и, y is н, c is с, r
        // is к.
        QTest::newRow("US keys meaning Russian") << "vbycr"
                                                 << "Минск (РБ)";
        // The reverse case: ь, ш, т, ы, л lie on the keys m, i, n, s, k.
        QTest::newRow("Russian keys meaning Latin") << "ьштыл"
                                                    << "Минск (РБ)";
        QTest::newRow("with ё") << "Могилёв"
                                << "Могилёв (РБ)";
        QTest::newRow("without ё") << "могилев"
                                   << "Могилёв (РБ)";
        QTest::newRow("ё as yo") << "mogilyov"
                                 << "Могилёв (РБ)";
        QTest::newRow("ё as e") << "kishinev"
                                << "Кишинёв (Молдова)";
        // Two rules at once: the keys give "Кишинев", which then has to match the name spelt with
        // ё.
        QTest::newRow("US keys, ё as е") << "Rbibytd"
                                         << "Кишинёв (Молдова)";
        QTest::newRow("blank for the hyphen") << "sankt peterburg"
                                              << "Санкт-Петербург (РФ)";
        QTest::newRow("ю as iu") << "vilnius"
                                 << "Вильнюс (Литва)";
        // The full stop is a letter here, as ю lies on that key of the Russian layout. A filter
        // that dropped punctuation before undoing the layout would miss this name.
        QTest::newRow("US keys with ю on .") << "Dbkmy.c"
                                             << "Вильнюс (Литва)";
        // A match may begin at a later word of the name, not just at its start.
        QTest::newRow("second word") << "луки"
                                     << "Великие Луки (РФ)";
    }

    void typingANameAndEnterMakesThatCityCurrent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(openDialog());
        QLineEdit *field = content()->searchField();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->placeholderText(), QStringLiteral("Поиск города"));
        // The expected id and grid point are taken from the list the application has loaded, so
        // the data rows need to give nothing but the name.
        std::optional<CityRecord> city;
        for (const CityRecord &record : cityList(citiesData))
            if (record.name == name)
                city = record;
        QVERIFY(city);
        const int builds = state()->buildCount();
        const qsizetype lines = m_fx.log.lines().size();

        type(typed);
        QCOMPARE(field->text(), typed);
        QVERIFY(!content()->shownRows().isEmpty());
        // Enter in the field takes the first row shown, so the expected city has to be first;
        // others may follow it.
        QCOMPARE(shownNames().front(), name);
        QCOMPARE(m_fx.log.lines().size(), lines); // filtering logs nothing
        press(Qt::Key_Return);

        QTRY_VERIFY(!openDialog());
        QCOMPARE(cityName, name);
        QCOMPARE(cityId, city->id);
        QCOMPARE(cityRow, city->row);
        QCOMPARE(cityCol, city->col);
        QTRY_COMPARE(PreferencesStore(path).read().id, std::optional<qint64>(city->id));
        QTRY_COMPARE(m_fx.app->findChild<QLabel *>(QStringLiteral("heading"))->text(),
                     QStringLiteral("Прогноз на 48 часов для г. ") + name);
        QTRY_VERIFY(m_fx.server->requests(Endpoint::Page)
                        .last()
                        .query()
                        .contains(QStringLiteral("row=%1&col=%2").arg(city->row, city->col)));
        QCOMPARE(state()->buildCount(), builds + 1);
    }

    void escapeEmptiesTheFieldThenClosesWithoutAChange()
    {
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(openDialog());
        const QByteArray storedBefore = fileText(path);
        const auto pageRequests = m_fx.server->requests(Endpoint::Page).size();
        // A copy of the row pointers. Comparing it with shownRows() later proves that the same
        // widgets are back in the same order, not just rows with equal names.
        const QList<MenuRowText *> all = content()->rows();
        QLineEdit *field = content()->searchField();

        type(QStringLiteral("minsk"));
        QCOMPARE(shownNames(), QStringList{"Минск (РБ)"});
        press(Qt::Key_Escape);
        QVERIFY(openDialog());
        QCOMPARE(field->text(), QString());
        QCOMPARE(content()->shownRows(), all);
        for (MenuRowText *row : all)
            QVERIFY(row->isVisible());
        // The description carries the result of a search for a screen reader, and has to go when
        // the search text does.
        QCOMPARE(content()->accessibleDescription(), QString());

        // Escape on a row empties the field as well, and the focus goes back to it.
        type(QStringLiteral("г"));
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), content()->shownRows().front());
        press(Qt::Key_Escape);
        QVERIFY(openDialog());
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::focusWidget(), field);

        // The field is empty now and has the focus, so this Escape is the one that closes the
        // dialog.
        press(Qt::Key_Escape);
        QTRY_VERIFY(!openDialog());
        QVERIFY(testsupport::settle());
        QCOMPARE(cityId, 18);
        QCOMPARE(cityName, QStringLiteral("Брест (РБ)"));
        QVERIFY(m_fx.messages("_savePreferences(): ").isEmpty());
        QCOMPARE(fileText(path), storedBefore);
        QCOMPARE(m_fx.server->requests(Endpoint::Page).size(), pageRequests);
    }

    void textMatchingNothingSaysSoAndEnterDoesNothing()
    {
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(openDialog());
        const QByteArray storedBefore = fileText(path);

        type(QStringLiteral("qqzz"));
        QLabel *nothing = content()->noMatchLabel();
        QVERIFY(nothing->isVisible());
        QCOMPARE(nothing->text(), QStringLiteral("Ничего не найдено"));
        QVERIFY(content()->shownRows().isEmpty());
        // The rows are hidden rather than removed: rows() still lists them while shownRows() is
        // empty.
        for (MenuRowText *row : content()->rows())
            QVERIFY(!row->isVisible());
        QCOMPARE(content()->accessibleDescription(), QStringLiteral("Ничего не найдено"));
        QVERIFY(content()->okButton()->isVisible());

        // Enter in the field, then Down, which has no row to go to, then Enter once more. None of
        // the three may choose a city or close the dialog.
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QVERIFY(testsupport::settle());
        QVERIFY(openDialog());
        QCOMPARE(cityId, 18);
        QVERIFY(m_fx.messages("_savePreferences(): ").isEmpty());
        QCOMPARE(fileText(path), storedBefore);

        // With the field emptied by hand the whole lists are back and Enter still picks nothing.
        for (int i = 0; i < 4; ++i)
            press(Qt::Key_Backspace);
        // Four Backspaces take away the four letters of "qqzz". An empty field shows each row
        // again, but the first of them is no match, so Enter must not take it.
        QVERIFY(!nothing->isVisible());
        QCOMPARE(content()->shownRows(), content()->rows());
        press(Qt::Key_Return);
        QVERIFY(testsupport::settle());
        QVERIFY(openDialog());
        QCOMPARE(cityId, 18);
    }

    void arrowsMoveThroughTheMatchesInTheirOrder()
    {
        // Калининград a favourite: it stays first, in red, though it only contains "гр".
        m_fx.start(m_fx.preferencesFile("favorites=\"[1]\"\n"));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(hasCityList(citiesData));
        press(Qt::Key_L, Qt::ControlModifier);
        QVERIFY(openDialog());
        QLineEdit *field = content()->searchField();
        QCOMPARE(field->accessibleName(), QStringLiteral("Поиск города"));
        const qsizetype lines = m_fx.log.lines().size();

        type(QStringLiteral("гр"));

        // The favourite comes first whatever its match. Then Гродно, which begins with the text,
        // stands before Загреб and Зеленоградск, which merely contain it and follow by name.
        const QStringList expected{"Калининград (РФ)", "Гродно (РБ)", "Загреб (Хорватия)",
                                   "Зеленоградск (РФ)"};
        QCOMPARE(shownNames(), expected);
        const QList<MenuRowText *> shown = content()->shownRows();
        QCOMPARE(shown[0]->color(), QColor(0xF44336));
        for (qsizetype i = 1; i < shown.size(); ++i) {
            QCOMPARE(shown[i]->color(), QColor(0x2196F3));
            // Position on screen is checked too, as the order of the list alone would not show
            // rows that overlap or were laid out in another order.
            QVERIFY(shown[i - 1]->geometry().bottom() < shown[i]->geometry().top());
        }
        // What a screen reader reads on the list.
        QCOMPARE(QAccessible::queryAccessibleInterface(content())->text(QAccessible::Description),
                 QStringLiteral("Найдено городов: 4"));

        // The walk: Down from the field to row 0, two more to row 2, Up to row 1, Tab to row 2.
        // Three times Up then passes rows 1 and 0 and ends in the field.
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), shown[0]);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), shown[2]);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), shown[1]);
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), shown[2]);
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), field);

        // Typing on a row goes on in the field; Ctrl+F brings the focus back to it.
        press(Qt::Key_Down);
        type(QStringLiteral("о"));
        QCOMPARE(field->text(), QStringLiteral("гро"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(shownNames(), QStringList{"Гродно (РБ)"});
        // Takes the text back to "гр", so four rows are shown again, and two steps down from the
        // field reach the second of them.
        press(Qt::Key_Backspace);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), content()->shownRows()[1]);
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        // Ctrl+F also selects the text, so that the next letter typed replaces it.
        QCOMPARE(field->selectedText(), QStringLiteral("гр"));
        QCOMPARE(m_fx.log.lines().size(), lines);

        // From the field two steps lead to row 1, Гродно, and Enter takes the focused row rather
        // than the first match, which would be Калининград.
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        QTRY_VERIFY(!openDialog());
        QCOMPARE(cityName, QStringLiteral("Гродно (РБ)"));
    }

    void aLongListScrollsAndFollowsTheKeyboard()
    {
        // A window only 400 high, so that the 81 rows cannot fit and the list has to scroll.
        m_fx.start(m_fx.preferencesFile("favorites=\"[3]\"\n"), {}, QSize(600, 400));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY(hasCityList(citiesData));
        state()->_selectCity();
        toolkit::ModalDialog *dialog = openDialog();
        QVERIFY(dialog);
        toolkit::ScrollView *view = content()->scrollView();
        QScrollBar *bar = view->verticalScrollBar();
        // Inset 24 from the window's top and bottom, the rest scrolls with the thumb shown.
        QCOMPARE(dialog->card()->height(), 400 - 2 * 24);
        QVERIFY(bar->isVisible());
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        const QList<MenuRowText *> &rows = content()->rows();
        QVERIFY(content()->okButton()->geometry().top() >= rows.last()->geometry().bottom() + 30);

        // Index of the row that has the focus, or -1 when none has it, so that a lost focus fails
        // the comparison instead of looking like row 0.
        const auto focused = [&rows]() -> qsizetype {
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (rows[i]->hasFocus())
                    return i;
            return -1;
        };
        // Hides the member of the same name: keys go straight to the focused widget, without
        // falling back to the window.
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
        };
        // The viewport expressed in the coordinates of the scrolled content: its top is the scroll
        // bar's value. The row's geometry is in those coordinates too, and contains() asks for the
        // whole row, not a part of it.
        const auto inView = [view](QWidget *row) {
            const QRect shown(QPoint(0, view->verticalScrollBar()->value()),
                              view->viewport()->size());
            return shown.contains(row->geometry());
        };

        press(Qt::Key_Down);
        QCOMPARE(focused(), 0);
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        QCOMPARE(focused(), 2);
        press(Qt::Key_Up);
        QCOMPARE(focused(), 1);
        press(Qt::Key_End);
        QCOMPARE(focused(), rows.size() - 1);
        QVERIFY(inView(rows.last()));
        QVERIFY(bar->value() > 0);
        press(Qt::Key_Home);
        QCOMPARE(focused(), 0);
        QCOMPARE(bar->value(), 0);
        press(Qt::Key_PageDown);
        // The page step depends on how many rows fit, so it is measured from row 0 instead of
        // being fixed. The next PageDown must go equally far, to 2 * page, and PageUp must come
        // back to `page`.
        const qsizetype page = focused();
        QVERIFY(page > 1);
        QVERIFY(inView(rows[page]));
        press(Qt::Key_PageDown);
        QCOMPARE(focused(), 2 * page);
        press(Qt::Key_PageUp);
        QCOMPARE(focused(), page);

        // The wheel scrolls the list wherever the pointer stands on it.
        const int before = bar->value();
        // An angle of -120 is one notch of an ordinary wheel turned towards the user, which
        // scrolls down, so the bar's value has to grow.
        QWheelEvent wheel(QPointF(20, 20), view->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QVERIFY(bar->value() > before);

        // Copied before Enter, because the rows go away with the dialog; mid(1) drops the leading
        // blank. The wheel moved the view but not the focus, so Enter still chooses the row at
        // `page`.
        const QString chosen = rows[page]->text().mid(1);
        press(Qt::Key_Return);
        QCOMPARE(cityName, chosen);
        QTRY_VERIFY(!openDialog());
    }
    void typingAPlaceAndEnterMakesItCurrent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("Russian name") << "Оструда"
                                      << "Оструда (Польша)";
        QTest::newRow("own name") << "Ostróda"
                                  << "Оструда (Польша)";
        QTest::newRow("without diacritics") << "ostroda"
                                            << "Оструда (Польша)";
        // The place is shown under its Latin name, yet has to be found when the name is typed in
        // Cyrillic.
        QTest::newRow("Cyrillic for a Latin name") << "Сигулда"
                                                   << "Sigulda (Латвия)";
        QTest::newRow("Latin name") << "Sigulda"
                                    << "Sigulda (Латвия)";
        // The text typed has nothing in common with the name shown: the match comes from another
        // name of the same place, and the row still carries the present one.
        QTest::newRow("former name in Cyrillic") << "Пальмникен"
                                                 << "Янтарный (РФ)";
        // The keys of "янтарный" on the US layout: z is я, y is н, n is т, f is а, h is р, s is ы,
        // q is й.
        QTest::newRow("wrong layout") << "zynfhysq"
                                      << "Янтарный (РФ)";
    }

    void typingAPlaceAndEnterMakesItCurrent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        // Looked up before the application starts, so that a name absent from the table fails here
        // and not as a missing row later.
        const std::optional<CityRecord> place = placeShownAs(name);
        QVERIFY(place);
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        QVERIFY(openDialog());

        type(typed);
        // No shipped city may match, since a city row would be what Enter takes. The place rows
        // are awaited, as they need not be there when the last key returns.
        QVERIFY(content()->shownRows().isEmpty());
        QTRY_VERIFY(!content()->placeRows().isEmpty());
        QCOMPARE(placeNames().front(), name);
        QCOMPARE(content()->findChild<QLabel *>(QStringLiteral("placeGroupHeader"))->text(),
                 QStringLiteral("Другие населённые пункты"));
        QVERIFY(content()->placeRows().size() <= 50);
        press(Qt::Key_Return);

        QTRY_VERIFY(!openDialog());
        QCOMPARE(cityName, name);
        QCOMPARE(cityId, place->id);
        QCOMPARE(cityRow, place->row);
        QCOMPARE(cityCol, place->col);
        QTRY_COMPARE(PreferencesStore(path).read().id, std::optional<qint64>(place->id));
        const StoredPreferences stored = PreferencesStore(path).read();
        QCOMPARE(stored.city, std::optional<QString>(name));
        // Unlike a shipped city, a chosen place is also written under `places` with its grid
        // point. The next start can then show it from the file, as the first test does.
        QCOMPARE(stored.places.size(), 1);
        QCOMPARE(stored.places.front().row, place->row);
        QTRY_COMPARE(m_fx.app->findChild<QLabel *>(QStringLiteral("heading"))->text(),
                     QStringLiteral("Прогноз на 48 часов для г. ") + name);
        QTRY_VERIFY(m_fx.server->requests(Endpoint::Page)
                        .last()
                        .query()
                        .contains(QStringLiteral("row=%1&col=%2").arg(place->row, place->col)));
    }

    void typedCoordinatesMakeTheirGridPointCurrent()
    {
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        // A comma is the decimal mark here, so the semicolon separates latitude from longitude.
        // The row is expected without waiting, unlike the rows from the place table.
        type(QStringLiteral("54,95; 20,22"));
        QCOMPARE(placeNames().front(), QStringLiteral("Точка 54,95° с. ш. 20,22° в. д."));
        press(Qt::Key_Return);
        QTRY_VERIFY(!openDialog());
        // Latitude first, then longitude. The id is derived from the grid point and not from the
        // typed degrees, so coordinates that fall on one grid point share an id.
        const GridPoint point = gridPointOf(54.95, 20.22);
        QCOMPARE(cityId, pointIdOf(point));
        QCOMPARE(cityName, QStringLiteral("Точка 54,95° с. ш. 20,22° в. д."));
        QCOMPARE(cityRow, QString::number(point.row));
        QCOMPARE(cityCol, QString::number(point.col));
        QTRY_COMPARE(PreferencesStore(path).read().id, std::optional<qint64>(cityId));
        QTRY_VERIFY(m_fx.server->requests(Endpoint::Page)
                        .last()
                        .query()
                        .contains(QStringLiteral("row=%1&col=%2").arg(cityRow, cityCol)));
    }

    void aPlaceOutsideTheGridIsGreyedAndCannotBeChosen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("name") << "Мадрид"
                              << "Мадрид (Испания)";
        // Points with letters for the hemispheres are read too, while the row shows commas and "з.
        // д." for west.
        QTest::newRow("coordinates") << "40.4N 3.7W"
                                     << "Точка 40,4° с. ш. 3,7° з. д.";
    }

    void aPlaceOutsideTheGridIsGreyedAndCannotBeChosen()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        const QString path = startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        const QByteArray storedBefore = fileText(path);
        type(typed);
        // Rows outside the grid form a list of their own: visible but disabled, and not among
        // placeRows(), so Enter cannot reach them.
        QTRY_VERIFY(!content()->outsideRows().isEmpty());
        MenuRowText *row = content()->outsideRows().front();
        QCOMPARE(row->text().trimmed(), name);
        QVERIFY(!row->isEnabled());
        QVERIFY(row->isVisible());
        QVERIFY(!placeNames().contains(name));
        // The note is a sibling of the row's text, so it is looked up through their common parent
        // and not below the row itself.
        auto *note = row->parentWidget()->findChild<QLabel *>(QStringLiteral("outsideNote"));
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("вне области модели"));
        QVERIFY(!content()->noMatchLabel()->isVisible());

        QTest::mouseClick(row, Qt::LeftButton);
        // Enter is pressed only when no other place matches; otherwise it would rightly choose the
        // first of those and close the dialog.
        if (content()->placeRows().isEmpty())
            press(Qt::Key_Return);
        QVERIFY(testsupport::settle());
        QVERIFY(openDialog());
        QCOMPARE(cityId, 18);
        QCOMPARE(fileText(path), storedBefore);
    }

    void shippedCitiesAreFoundByTheirOtherNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("Kyiv") << "Kyiv"
                              << "Киев (Украина)";
        QTest::newRow("Vienna") << "Vienna"
                                << "Вена (Австрия)";
        QTest::newRow("St Petersburg") << "St Petersburg"
                                       << "Санкт-Петербург (РФ)";
        QTest::newRow("СПб") << "СПб"
                             << "Санкт-Петербург (РФ)";
    }

    void shippedCitiesAreFoundByTheirOtherNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        startAndOpenWithCtrlL();
        QVERIFY(!QTest::currentTestFailed());
        type(typed);
        // The list must come down to this one city. It is awaited, because the match by another
        // name may arrive after the last key.
        QTRY_COMPARE(shownNames(), QStringList{name});
        // The same town must not be offered a second time among the places, where choosing it
        // would set a different id.
        QVERIFY(!placeNames().contains(name));
        press(Qt::Key_Return);
        QTRY_VERIFY(!openDialog());
        QCOMPARE(cityName, name);
        // Shipped cities have small ids, such as 1 or 18, while a place has one like 1003089779.
        // This proves that the shipped record was chosen and not the table's place of the same
        // name.
        QVERIFY(cityId < 100);
    }
};

// Creates the QApplication that the widgets need and runs the slots in the order of their
// declaration, which is what keeps the first test first. The include after it brings in moc's
// output, needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(CitySelectionTest)
#include "tst_city_selection.moc"
