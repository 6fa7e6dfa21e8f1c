// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "toolkit/materialicon.h"

#include <QList>
#include <QWidget>

class QGridLayout;

namespace nubeska {

class MenuRowText;

/// A two-column table of menu rows. Each row is an icon cell (a box 32 high holding the icon at
/// the default size and colour, which does not react to clicks) beside the text cell of
/// MenuRowText, the row's only tap target. Up, Down, Home and End move the focus through the text
/// cells; Enter or Space on a focused cell clicks it.
class MenuTable : public QWidget
{
    Q_OBJECT
public:
    static constexpr int iconCellWidth = 40;
    static constexpr int iconCellHeight = 32;

    explicit MenuTable(QWidget *parent = nullptr);

    /// Appends a row; connect to the returned cell's clicked() for its action.
    MenuRowText *addRow(const QString &iconName, const QString &label, const QColor &color);

    [[nodiscard]] const QList<MenuRowText *> &textCells() const { return m_texts; }
    [[nodiscard]] const QList<QWidget *> &iconCells() const { return m_icons; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QGridLayout *m_grid;
    QList<MenuRowText *> m_texts;
    QList<QWidget *> m_icons;
};

} // namespace nubeska
