#include "cityselectiondialog.h"

#include "core/appstate.h"
#include "core/global.h"
#include "home/screenvalues.h"
#include "menurowtext.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace nubeska {

namespace {

constexpr int spacerHeight = 30;

} // namespace

toolkit::ModalDialog *CitySelectionDialog::open(QWidget *window,
                                                const std::optional<CitiesDocument> &document,
                                                const QList<qint64> &favorites, Choose choose)
{
    if (!hasCityList(document))
        return nullptr;
    const QList<CityRecord> cities = cityList(document);
    auto *content = new CitySelectionDialog(sortedByName(filterCities(cities, favorites, true)),
                                            sortedByName(filterCities(cities, favorites, false)));
    content->m_choose = std::move(choose);

    auto *dialog = new toolkit::ModalDialog(window);
    dialog->setObjectName(QStringLiteral("citySelectionDialog"));
    dialog->setAccessibleName(QStringLiteral("Выбор города"));
    dialog->setShape(dlgShape);
    content->m_scrollView = new toolkit::ScrollView(content);
    dialog->setContent(content->m_scrollView);
    content->m_dialog = dialog;
    dialog->open();
    content->setFocus(Qt::OtherFocusReason);
    return dialog;
}

CitySelectionDialog::CitySelectionDialog(const QList<CityRecord> &favoriteCities,
                                         const QList<CityRecord> &otherCities)
{
    setObjectName(QStringLiteral("cityList"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addRows(favoriteCities, QStringLiteral(" Favorite List<dynamic> [...] = "),
            toolkit::theme::red);
    addRows(otherCities, QStringLiteral(" Other List<dynamic> [...] = "), toolkit::theme::blue);
    for (MenuRowText *row : std::as_const(m_rows))
        column->addWidget(row, 0, Qt::AlignLeft);
    column->addSpacing(spacerHeight);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_ok);
    column->addLayout(actions);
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

qsizetype CitySelectionDialog::focusedRow() const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i]->hasFocus())
            return i;
    return -1;
}

void CitySelectionDialog::focusRow(qsizetype index)
{
    if (m_rows.isEmpty())
        return;
    MenuRowText *row = m_rows[std::clamp<qsizetype>(index, 0, m_rows.size() - 1)];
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
        focusRow(m_rows.size() - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace nubeska
