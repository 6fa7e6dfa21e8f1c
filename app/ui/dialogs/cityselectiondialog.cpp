// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/cityselectiondialog.h"

#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/global.h"
#include "core/placesearch.h"
#include "dialogs/menurowtext.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"

#include <QAccessible>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace nubeska {

namespace {

// Shows the cities as clickable rows, favourites first, under a search field that filters them as
// the user types. open() sorts both groups, builds the rows and their search keys in the same
// order, and connects the field; from then on each text change runs showMatches(), which reorders
// the rows and adds temporary ones from the place table. Parallel lists share one index: a
// position in the row list, the city list or the joined key lists means the same city. A click
// hands the city to the caller's callback and then dismisses the dialog.
constexpr int spacerHeight = 30;
constexpr int searchSpacing = 12;

// Gives one key per city in the order of `cities`, so an index found among the keys is also the
// index of the city.
QList<CitySearchKey> searchKeys(const QList<CityRecord> &cities)
{
    QList<CitySearchKey> keys;
    keys.reserve(cities.size());
    for (const CityRecord &city : cities)
        keys.append(CitySearchKey(city.name));
    return keys;
}

} // namespace

// Returns nullptr, with nothing created, when there is no city list. The callback is stored before
// the dialog opens, so the first click already finds it.
toolkit::ModalDialog *CitySelectionDialog::open(QWidget *window,
                                                const std::optional<CitiesDocument> &document,
                                                const QList<qint64> &favorites, Choose choose)
{
    if (!hasCityList(document))
        return nullptr;
    const QList<CityRecord> cities = cityList(document);
    const QList<CityRecord> favoriteCities = sortedByName(filterCities(cities, favorites, true));
    const QList<CityRecord> otherCities = sortedByName(filterCities(cities, favorites, false));
    auto *content = new CitySelectionDialog(favoriteCities, otherCities);
    // The keys must come from the same sorted lists that the constructor got: showMatches() uses
    // their indexes to pick rows.
    content->m_favoriteKeys = searchKeys(favoriteCities);
    content->m_otherKeys = searchKeys(otherCities);
    content->m_choose = std::move(choose);
    // The place table, read once per process off the UI thread; the rows follow when it is in.
    const QFuture<std::shared_ptr<const PlaceTable>> table = sharedPlaceTable();
    // A table that is already loaded is only stored here, as no search field is set yet. Otherwise
    // the user can search the shipped cities meanwhile.
    if (table.isFinished()) {
        content->setPlaceTable(table.result());
    } else {
        // As a child of `content` the watcher goes when the content goes, so a load that ends
        // after the dialog is gone calls nothing.
        auto *watcher = new QFutureWatcher<std::shared_ptr<const PlaceTable>>(content);
        connect(watcher, &QFutureWatcherBase::finished, content, [content, watcher] {
            content->setPlaceTable(watcher->result());
            watcher->deleteLater();
        });
        // Set after the connection, so that a load finishing in between is not missed.
        watcher->setFuture(table);
    }

    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("citySelectionDialog"));
    dialog->setAccessibleName(QStringLiteral("Выбор города"));
    dialog->setShape(dlgShape);
    // The field stays above the scrolling lists.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("citySearchPanel"));
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(searchSpacing);
    auto *field = new QLineEdit(panel);
    stack->addWidget(field);
    content->m_scrollView = new toolkit::ScrollView(content);
    stack->addWidget(content->m_scrollView, 1);
    // Called after the scroll view has joined the panel, because Qt sets a tab order only between
    // widgets of the same window.
    content->setSearchField(field);
    dialog->setContent(panel);
    content->m_dialog = dialog;

    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), dialog);
    // Ctrl+F works while the focus is anywhere in this dialog and leaves the rest of the window
    // alone.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, the next key typed replaces it.
        field->selectAll();
    });

    dialog->open();
    field->setFocus(Qt::OtherFocusReason);
    return dialog;
}

// Lays out, from the top: the hidden no-match line, the rows, a gap, the OK button and a stretch.
// The no-match line stays in the layout while hidden, since showMatches() uses its position as the
// place where rows are inserted.
CitySelectionDialog::CitySelectionDialog(const QList<CityRecord> &favoriteCities,
                                         const QList<CityRecord> &otherCities)
{
    setObjectName(QStringLiteral("cityList"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_noMatch = new QLabel(QStringLiteral("Ничего не найдено"), this);
    m_noMatch->setObjectName(QStringLiteral("noCityFound"));
    m_noMatch->setFixedHeight(int(menuHeight));
    m_noMatch->setIndent(4); // where the rows' names begin
    m_noMatch->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                                 .arg(toolkit::theme::bodyFontPx)
                                 .arg(toolkit::theme::onSurface.name()));
    m_noMatch->hide();
    column->addWidget(m_noMatch);
    // Favourites before the others, as in the two addRows() calls below, so that m_cities and
    // m_rows keep the same indexes.
    m_cities = favoriteCities + otherCities;
    addRows(favoriteCities, QStringLiteral(" Favorite List<dynamic> [...] = "),
            toolkit::theme::red);
    addRows(otherCities, QStringLiteral(" Other List<dynamic> [...] = "), toolkit::theme::blue);
    for (MenuRowText *row : std::as_const(m_rows))
        column->addWidget(row, 0, Qt::AlignLeft);
    // Until something is typed, each row can be reached with the keys.
    m_shown = m_rows;
    column->addSpacing(spacerHeight);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_ok);
    column->addLayout(actions);
    // A few matches stay together at the top of the view rather than spread over it.
    column->addStretch(1);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_dialog)
            m_dialog->dismiss();
    });
}

// Appends to m_rows but leaves the layout to the caller. Each click handler holds its own copy of
// the city, so the lists passed in need not outlive the call.
void CitySelectionDialog::addRows(const QList<CityRecord> &cities, const QString &debugPrefix,
                                  const QColor &color)
{
    for (const CityRecord &city : cities) {
        debugPrint(debugPrefix + city.text);
        auto *row = new MenuRowText(QStringLiteral(" ") + city.name, color, this);
        row->setObjectName(QStringLiteral("cityRow"));
        m_rows.append(row);
        connect(row, &MenuRowText::clicked, this, [this, city] {
            if (m_choose)
                m_choose(city);
            // Null until open() has set it, hence the test; the callback has already run by the
            // time the dialog is dismissed.
            if (m_dialog)
                m_dialog->dismiss();
        });
    }
}

// A null table is ignored, and the search goes on with the shipped cities alone. If the user typed
// before the table came in, the search is run again so that its place rows appear without another
// key press.
void CitySelectionDialog::setPlaceTable(std::shared_ptr<const PlaceTable> table)
{
    if (!table)
        return;
    m_places = std::move(table);
    if (m_search && !CitySearchQuery(m_search->text()).isEmpty())
        showMatches(m_search->text());
}

// Must run before makePlaceRows() builds the next set, which appends to these lists. An outside
// row is deleted through its enclosing line, and the header is among the widgets too, so the other
// lists only drop their pointers.
void CitySelectionDialog::clearPlaceRows()
{
    for (QWidget *widget : std::as_const(m_placeWidgets)) {
        m_column->removeWidget(widget);
        widget->hide();
        // Deletion waits for the event loop: a key typed on a place row goes on to the search
        // field and ends up here while that row's own key event is still being delivered. Hiding
        // it above takes it off the screen at once.
        widget->deleteLater();
    }
    m_placeWidgets.clear();
    m_placeRows.clear();
    m_outsideRows.clear();
    m_placeHeader = nullptr;
}

// Fills the place lists for one search and may append indexes of shipped cities to `matches`;
// showMatches() then puts the widgets into the layout. A typed point gives a row even while the
// table is still loading.
void CitySelectionDialog::makePlaceRows(const QString &typed, const CitySearchQuery &query,
                                        QList<qsizetype> &matches)
{
    // The shipped cities found by their places' other names ("Kyiv", «СПб») join their group
    // only when no shipped name matches: otherwise they would only crowd the names that do.
    const bool addShipped = matches.isEmpty();
    struct Row
    {
        CityRecord city;
        bool inside = true;
    };
    QList<Row> rows;
    // A typed point comes first in the group. An id of 0 marks it as outside, so it is shown but
    // cannot be chosen.
    if (const std::optional<TypedPoint> point = parseTypedPoint(typed)) {
        rows.append({{point->id, point->name, QString::number(point->point.row),
                      QString::number(point->point.col), QString()},
                     point->id != 0});
    }
    if (m_places && !query.isEmpty()) {
        QList<qsizetype> found;
        for (const PlaceHit &hit : searchPlaces(*m_places, query)) {
            const Place &place = m_places->places()[std::size_t(hit.place)];
            if (place.shippedCityId == 0) {
                found.append(hit.place);
                continue;
            }
            // One of the shipped cities: its own row, with its name and grid point.
            for (qsizetype i = 0; addShipped && i < m_cities.size(); ++i)
                if (m_cities.at(i).id == place.shippedCityId && !matches.contains(i))
                    matches.append(i);
        }
        // The texts are made for all found places in one call, and texts.at(i) belongs to
        // found.at(i).
        const QStringList texts = placeRowTexts(*m_places, found);
        for (qsizetype i = 0; i < found.size(); ++i) {
            const Place &place = m_places->places()[std::size_t(found.at(i))];
            rows.append(
                {{placeIdOfGeonameId(place.geonameId), texts.at(i),
                  QString::number(place.point.row), QString::number(place.point.col), QString()},
                 place.inside});
        }
    }
    // No header without rows: m_placeHeader stays null, which showMatches() reads as "no places
    // found".
    if (rows.isEmpty())
        return;

    m_placeHeader = new QLabel(QStringLiteral("Другие населённые пункты"), this);
    m_placeHeader->setObjectName(QStringLiteral("placeGroupHeader"));
    m_placeHeader->setFixedHeight(int(menuHeight));
    m_placeHeader->setIndent(4);
    // Counts the outside rows and the typed point too: a point and three places give "Найдено: 4".
    // showMatches() reuses this text when no shipped city matches.
    m_placeHeader->setAccessibleDescription(QStringLiteral("Найдено: %1").arg(rows.size()));
    m_placeHeader->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;")
                                     .arg(toolkit::theme::bodyFontPx)
                                     .arg(toolkit::theme::onSurface.name()));
    m_placeWidgets.append(m_placeHeader);
    for (Row &row : rows) {
        // Passing the four values in one arg() call keeps a "%" and digit within a name from being
        // taken for a marker.
        row.city.text =
            QStringLiteral("{id: %1, name: %2, row: %3, col: %4}")
                .arg(QString::number(row.city.id), row.city.name, row.city.row, row.city.col);
        auto *text = new MenuRowText(QStringLiteral(" ") + row.city.name,
                                     row.inside ? toolkit::theme::blue : QColor(Qt::gray));
        text->setObjectName(row.inside ? QStringLiteral("placeRow") : QStringLiteral("outsideRow"));
        if (row.inside) {
            text->setParent(this);
            m_placeRows.append(text);
            m_placeWidgets.append(text);
            // Copied because `rows` ends with this method while the handler stays.
            const CityRecord city = row.city;
            connect(text, &MenuRowText::clicked, this, [this, city] {
                if (m_choose)
                    m_choose(city);
                if (m_dialog)
                    m_dialog->dismiss();
            });
            continue;
        }
        // Shown so that a search for it says why it is missing, but not to be chosen.
        auto *line = new QWidget(this);
        auto *box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        text->setParent(line);
        text->setEnabled(false);
        text->setAccessibleDescription(QStringLiteral("вне области модели"));
        box->addWidget(text);
        auto *note = new QLabel(QStringLiteral("вне области модели"), line);
        note->setObjectName(QStringLiteral("outsideNote"));
        note->setStyleSheet(
            QStringLiteral("font-size: %1px; color: gray;").arg(toolkit::theme::bodyFontPx - 2));
        box->addWidget(note);
        box->addStretch(1);
        // Left out of m_placeRows, which keeps it away from the arrow keys, Enter and the tab
        // order. The enclosing line, not the text, goes into m_placeWidgets, so that both texts
        // are shown and removed together.
        m_outsideRows.append(text);
        m_placeWidgets.append(line);
    }
}

// Needs the rows and the OK button from the constructor. The event filter sees keys before the
// field does, and textChanged covers clear() as well, so clearing the field also renews the list.
void CitySelectionDialog::setSearchField(QLineEdit *field)
{
    m_search = field;
    field->setObjectName(QStringLiteral("citySearchField"));
    field->setPlaceholderText(QStringLiteral("Поиск города"));
    field->setAccessibleName(QStringLiteral("Поиск города"));
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, &CitySelectionDialog::showMatches);
    QWidget::setTabOrder(field,
                         m_rows.isEmpty() ? static_cast<QWidget *>(m_ok) : m_rows.constFirst());
}

// Runs on each text change, and again when the place table comes in. It rebuilds the order in the
// layout, the tab order and the list of reachable rows together, so that the keys follow what is
// on screen.
void CitySelectionDialog::showMatches(const QString &typed)
{
    const CitySearchQuery query(typed);
    const QList<QList<qsizetype>> found = searchCityLists({m_favoriteKeys, m_otherKeys}, query);
    QList<qsizetype> matches = found.at(0);
    // Indexes of the second group are shifted past the favourites: with 3 favourites, index 1
    // among the others is row 4.
    for (const qsizetype i : found.at(1))
        matches.append(m_favoriteKeys.size() + i);
    clearPlaceRows();
    makePlaceRows(typed, query, matches);

    // The matches go right after the (hidden) no-match line in their order, the rest after
    // them, hidden; Tab follows the order on screen.
    QList<MenuRowText *> shown;
    QList<bool> isShown(m_rows.size(), false);
    // All rows leave the layout first, so that the insert position below is counted without them.
    // With five rows and matches 3 and 1, the order becomes 3, 1, the place widgets, then 0, 2 and
    // 4 hidden.
    for (MenuRowText *row : std::as_const(m_rows))
        m_column->removeWidget(row);
    int at = m_column->indexOf(m_noMatch) + 1;
    QWidget *previous = m_search;
    for (const qsizetype i : std::as_const(matches)) {
        MenuRowText *row = m_rows.at(i);
        isShown[i] = true;
        shown.append(row);
        m_column->insertWidget(at++, row, 0, Qt::AlignLeft);
        row->show();
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    for (QWidget *widget : std::as_const(m_placeWidgets)) {
        // The header and the outside lines are no MenuRowText, so they get no alignment and may
        // take the full width.
        const bool isRow = qobject_cast<MenuRowText *>(widget) != nullptr;
        m_column->insertWidget(at++, widget, 0, isRow ? Qt::AlignLeft : Qt::Alignment());
        widget->show();
    }
    for (MenuRowText *row : std::as_const(m_placeRows)) {
        QWidget::setTabOrder(previous, row);
        previous = row;
    }
    // Ends the chain at the OK button; the outside rows and the hidden rows are not linked into
    // it.
    QWidget::setTabOrder(previous, m_ok);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (isShown[i])
            continue;
        m_rows.at(i)->hide();
        m_column->insertWidget(at++, m_rows.at(i), 0, Qt::AlignLeft);
    }
    m_shown = shown;
    // An outside row counts as a result, so the no-match line stays away when only such rows were
    // found.
    m_noMatch->setVisible(shown.isEmpty() && m_placeWidgets.isEmpty());
    if (m_scrollView)
        m_scrollView->verticalScrollBar()->setValue(0);

    // Shipped cities take precedence in the spoken count: 2 cities and 4 places are told as 2
    // cities. The place count is used only when no city matches, and an empty query leaves the
    // text empty.
    QString count;
    if (!query.isEmpty() && !shown.isEmpty())
        count = QStringLiteral("Найдено городов: %1").arg(shown.size());
    else if (!query.isEmpty() && m_placeHeader)
        count = m_placeHeader->accessibleDescription();
    else if (!query.isEmpty())
        count = m_noMatch->text();
    if (count != accessibleDescription()) {
        // Screen readers are told of the new count.
        setAccessibleDescription(count);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Returns true for keys the list handles itself, which eventFilter() then keeps from the field;
// other keys go on to normal editing.
bool CitySelectionDialog::searchKeyPressed(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing typed Enter picks nothing, as before the field was there.
        if (!CitySearchQuery(m_search->text()).isEmpty() && !navigableRows().isEmpty())
            navigableRows().constFirst()->click();
        return true;
    case Qt::Key_Down:
        focusRow(0);
        return true;
    case Qt::Key_Escape:
        // The first Escape clears the text, and the next one closes the dialog.
        if (!m_search->text().isEmpty())
            m_search->clear();
        else if (m_dialog)
            m_dialog->dismiss();
        return true;
    default:
        return false;
    }
}

bool CitySelectionDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress &&
        searchKeyPressed(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The rows the keys can reach, in screen order: shipped cities, then places that may be chosen.
QList<MenuRowText *> CitySelectionDialog::navigableRows() const
{
    return m_shown + m_placeRows;
}

// Returns -1 when no reachable row has the focus, for example when the OK button has it.
qsizetype CitySelectionDialog::focusedRow() const
{
    const QList<MenuRowText *> rows = navigableRows();
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i)->hasFocus())
            return i;
    return -1;
}

// Brings any index into range, so callers may step past either end: with 10 rows, -7 goes to row 0
// and 13 to row 9. An empty list leaves the focus where it is.
void CitySelectionDialog::focusRow(qsizetype index)
{
    const QList<MenuRowText *> rows = navigableRows();
    if (rows.isEmpty())
        return;
    MenuRowText *row = rows.at(std::clamp<qsizetype>(index, 0, rows.size() - 1));
    row->setFocus(Qt::OtherFocusReason);
    if (m_scrollView)
        m_scrollView->ensureWidgetVisible(row, 0, 0);
}

void CitySelectionDialog::keyPressEvent(QKeyEvent *event)
{
    // The index counts within navigableRows(), so it changes its meaning with each search.
    const qsizetype current = focusedRow();
    // At least 1, so that the page keys still move in a view lower than one row.
    const qsizetype page =
        m_scrollView ? std::max<qsizetype>(1, m_scrollView->viewport()->height() / menuHeight) : 1;
    switch (event->key()) {
    case Qt::Key_Down:
        focusRow(current < 0 ? 0 : current + 1);
        break;
    case Qt::Key_Up:
        // Up from the first row goes back to the search field.
        if (current == 0 && m_search)
            m_search->setFocus(Qt::OtherFocusReason);
        else
            focusRow(current < 0 ? 0 : current - 1);
        break;
    case Qt::Key_PageDown:
        // With no row focused this goes to the last row of the first page: a page of 8 rows gives
        // index 7.
        focusRow(current < 0 ? page - 1 : current + page);
        break;
    case Qt::Key_PageUp:
        focusRow(current < 0 ? 0 : current - page);
        break;
    case Qt::Key_Home:
        focusRow(0);
        break;
    case Qt::Key_End:
        // With no rows this passes -1, which focusRow() never uses because it returns first.
        focusRow(navigableRows().size() - 1);
        break;
    case Qt::Key_Escape:
        if (!m_search || m_search->text().isEmpty()) {
            // With nothing to clear, the base class leaves the key unaccepted and it can go on to
            // the parents; the early return skips the accept() at the end.
            QWidget::keyPressEvent(event);
            return;
        }
        m_search->clear();
        m_search->setFocus(Qt::OtherFocusReason);
        break;
    default: {
        // Typing on a row goes on in the search field.
        const bool chord =
            event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Backspace is named separately because its text is a control character and not printable.
        const bool typing = event->key() == Qt::Key_Backspace ||
                            (!event->text().isEmpty() && event->text().front().isPrint());
        if (m_search && !chord && typing) {
            // This focus reason does not make a line edit select its text, so the key sent next
            // adds to what was typed and does not replace it.
            m_search->setFocus(Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_search, event);
            return;
        }
        QWidget::keyPressEvent(event);
        return;
    }
    }
    event->accept();
}

} // namespace nubeska
