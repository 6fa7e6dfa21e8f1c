// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sharing/chartmenu.h"

#include "base/commandactions.h"

namespace nubeska {

namespace {

struct Row
{
    KeyCommand command;
    const char *text;
    const char *objectName;
};

// The menu's own, shorter words for the commands (the chart is what it is about).
const Row rows[] = {
    {KeyCommand::Reload, "Обновить", "chartMenuReload"},
    {KeyCommand::Copy, "Копировать", "chartMenuCopy"},
    {KeyCommand::Save, "Сохранить как…", "chartMenuSave"},
    {KeyCommand::Print, "Печать…", "chartMenuPrint"},
    {KeyCommand::FitToWindow, "По размеру окна", "chartMenuFit"},
    {KeyCommand::ZoomReset, "Исходный масштаб", "chartMenuZoomReset"},
};

const char commandProperty[] = "nubeskaCommand";

} // namespace

ChartMenu::ChartMenu(const CommandActions &commands, QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("chartMenu"));
    setAccessibleName(QStringLiteral("Меню графика"));
    for (const Row &row : rows) {
        CommandAction *command = commands.action(row.command);
        if (row.command == KeyCommand::FitToWindow)
            addSeparator();
        // A row of its own, since the menu's words differ from the action's. It shows the
        // command's keys, which also reach it while the menu has the focus (the window's
        // shortcuts wait then).
        auto *item = addAction(QString::fromUtf8(row.text));
        item->setShortcuts(command->shortcuts());
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setObjectName(QString::fromLatin1(row.objectName));
        item->setCheckable(command->isCheckable());
        item->setProperty(commandProperty, QVariant::fromValue<QObject *>(command));
        connect(item, &QAction::triggered, command, [command] { command->trigger(); });
        connect(command, &QAction::changed, this, &ChartMenu::follow);
    }
    follow();
}

void ChartMenu::openAt(QPoint globalPos)
{
    follow();
    popup(globalPos);
}

void ChartMenu::follow()
{
    for (QAction *item : actions()) {
        const auto *command =
            qobject_cast<QAction *>(item->property(commandProperty).value<QObject *>());
        if (!command)
            continue;
        item->setEnabled(command->isEnabled());
        item->setChecked(command->isChecked());
    }
}

} // namespace nubeska
