#include "menutable.h"

#include "menurowtext.h"
#include "toolkit/theme.h"

#include <QGridLayout>

namespace nubeska {

MenuTable::MenuTable(QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("menuTable"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
}

MenuRowText *MenuTable::addRow(const QString &iconName, const QString &label, const QColor &color)
{
    const int row = int(m_texts.size());
    auto *cell = new QWidget(this);
    cell->setObjectName(QStringLiteral("menuIconCell"));
    cell->setFixedSize(iconCellWidth, iconCellHeight);
    auto *icon = new toolkit::IconView({iconName, 24, toolkit::theme::onSurface}, cell);
    icon->move(0, (iconCellHeight - icon->height()) / 2);
    auto *text = new MenuRowText(label, color, this);
    text->setObjectName(QStringLiteral("menuRowText"));
    m_grid->addWidget(cell, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(text, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
    m_icons.append(cell);
    m_texts.append(text);
    return text;
}

} // namespace nubeska
