// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMenu>

namespace nubeska {

class CommandActions;

/// The forecast area's context menu: Обновить, Копировать, Сохранить как…, Печать…, По размеру
/// окна, Исходный масштаб, each with its keys. A row triggers the command's own action, so it does
/// what the key does; rows follow the actions' enabled and checked state.
class ChartMenu : public QMenu
{
    Q_OBJECT
public:
    ChartMenu(const CommandActions &commands, QWidget *parent);

    /// Opens at `globalPos` (and returns at once).
    void openAt(QPoint globalPos);

private:
    void follow();
};

} // namespace nubeska
