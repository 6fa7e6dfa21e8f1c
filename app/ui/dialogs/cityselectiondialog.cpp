// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/cityselectiondialog.h"

#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/global.h"
#include "dialogs/menurowtext.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"

#include <QAccessible>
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

constexpr int spacerHeight = 30;
constexpr int searchSpacing = 12;

QList<CitySearchKey> searchKeys(const QList<CityRecord> &cities)
{
    QList<CitySearchKey> keys;
    keys.reserve(cities.size());
    for (const CityRecord &city : cities)
        keys.append(CitySearchKey(city.name));
    return keys;
}

} // namespace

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
    content->m_favoriteKeys = searchKeys(favoriteCities);
    content->m_otherKeys = searchKeys(otherCities);
    content->m_choose = std::move(choose);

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
    content->setSearchField(field);
    dialog->setContent(panel);
    content->m_dialog = dialog;

    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), dialog);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, field, [field] {
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
    });

    dialog->open();
    field->setFocus(Qt::OtherFocusReason);
    return dialog;
}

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
    addRows(favoriteCities, QStringLiteral(" Favorite List<dynamic> [...] = "),
            toolkit::theme::red);
    addRows(otherCities, QStringLiteral(" Other List<dynamic> [...] = "), toolkit::theme::blue);
    for (MenuRowText *row : std::as_const(m_rows))
        column->addWidget(row, 0, Qt::AlignLeft);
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
            if (m_dialog)
                m_dialog->dismiss();
        });
    }
}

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

void CitySelectionDialog::showMatches(const QString &typed)
{
    const CitySearchQuery query(typed);
    const QList<QList<qsizetype>> found = searchCityLists({m_favoriteKeys, m_otherKeys}, query);
    QList<qsizetype> matches = found.at(0);
    for (const qsizetype i : found.at(1))
        matches.append(m_favoriteKeys.size() + i);

    // The matches go right after the (hidden) no-match line in their order, the rest after
    // them, hidden; Tab follows the order on screen.
    QList<MenuRowText *> shown;
    QList<bool> isShown(m_rows.size(), false);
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
    QWidget::setTabOrder(previous, m_ok);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (isShown[i])
            continue;
        m_rows.at(i)->hide();
        m_column->insertWidget(at++, m_rows.at(i), 0, Qt::AlignLeft);
    }
    m_shown = shown;
    m_noMatch->setVisible(shown.isEmpty());
    if (m_scrollView)
        m_scrollView->verticalScrollBar()->setValue(0);

    QString count;
    if (!query.isEmpty())
        count = shown.isEmpty() ? m_noMatch->text()
                                : QStringLiteral("Найдено городов: %1").arg(shown.size());
    if (count != accessibleDescription()) {
        // Screen readers are told of the new count.
        setAccessibleDescription(count);
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

bool CitySelectionDialog::searchKeyPressed(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With nothing typed Enter picks nothing, as before the field was there.
        if (!CitySearchQuery(m_search->text()).isEmpty() && !m_shown.isEmpty())
            m_shown.constFirst()->click();
        return true;
    case Qt::Key_Down:
        focusRow(0);
        return true;
    case Qt::Key_Escape:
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

qsizetype CitySelectionDialog::focusedRow() const
{
    for (qsizetype i = 0; i < m_shown.size(); ++i)
        if (m_shown.at(i)->hasFocus())
            return i;
    return -1;
}

void CitySelectionDialog::focusRow(qsizetype index)
{
    if (m_shown.isEmpty())
        return;
    MenuRowText *row = m_shown.at(std::clamp<qsizetype>(index, 0, m_shown.size() - 1));
    row->setFocus(Qt::OtherFocusReason);
    if (m_scrollView)
        m_scrollView->ensureWidgetVisible(row, 0, 0);
}

void CitySelectionDialog::keyPressEvent(QKeyEvent *event)
{
    const qsizetype current = focusedRow();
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
        focusRow(current < 0 ? page - 1 : current + page);
        break;
    case Qt::Key_PageUp:
        focusRow(current < 0 ? 0 : current - page);
        break;
    case Qt::Key_Home:
        focusRow(0);
        break;
    case Qt::Key_End:
        focusRow(m_shown.size() - 1);
        break;
    case Qt::Key_Escape:
        if (!m_search || m_search->text().isEmpty()) {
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
        const bool typing = event->key() == Qt::Key_Backspace ||
                            (!event->text().isEmpty() && event->text().front().isPrint());
        if (m_search && !chord && typing) {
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
