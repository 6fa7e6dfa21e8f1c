// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/menutable.h"

#include "dialogs/menurowtext.h"
#include "toolkit/focusring.h"
#include "toolkit/theme.h"

#include <QGridLayout>
#include <QKeyEvent>

namespace nubeska {

// Lays out menu rows in a two-column grid and moves keyboard focus between them. addRow puts an
// icon cell and a text cell on the next grid row and records both, so an index in the text list is
// also the grid row. Arrow, Home and End keys arrive here because the focused MenuRowText ignores
// them, while Enter is handled by the row itself.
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

void MenuTable::keyPressEvent(QKeyEvent *event)
{
    toolkit::noteKeyboardUse(this);
    if (m_texts.isEmpty())
        return QWidget::keyPressEvent(event);
    // Stays -1 while no text cell has the focus; Down then starts at the first row and Up at the
    // last.
    qsizetype current = -1;
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        if (m_texts.at(i)->hasFocus())
            current = i;
    const qsizetype last = m_texts.size() - 1;
    qsizetype next = current;
    switch (event->key()) {
    case Qt::Key_Down:
        // Wraps at the ends: with three rows, Down on row 2 goes to 0 and Up on row 0 goes to 2.
        next = current < 0 || current == last ? 0 : current + 1;
        break;
    case Qt::Key_Up:
        next = current <= 0 ? last : current - 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        return QWidget::keyPressEvent(event);
    }
    m_texts.at(next)->setFocus(Qt::OtherFocusReason);
    event->accept();
}

} // namespace nubeska
