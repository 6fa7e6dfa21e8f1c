// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/commandactions.h"

#include "core/appstate.h"
#include "toolkit/modaldialog.h"

#include <QEvent>
#include <QWidget>

namespace nubeska {

CommandAction::CommandAction(const CommandInfo &info, QObject *parent)
    : QAction(info.text, parent)
    , m_command(info.command)
    , m_label(info.label.isEmpty() ? info.text : info.label)
    , m_whyNoKey(info.whyNoKey)
{
    setCheckable(info.checkable);
    if (const KeyBinding *binding = keyBinding(info.command)) {
        setShortcuts(binding->keys);
        m_evenOverDialogs = binding->evenOverDialogs;
        // The home screen's keys belong to it: a dialog over it may give the same keys a meaning
        // of its own (Ctrl+F in the city dialog), which two window-wide shortcuts would make
        // ambiguous, so that neither ran.
        setShortcutContext(m_evenOverDialogs ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        // Held keys repeat only for zoom and pan, never for the commands.
        setAutoRepeat(binding->repeats);
    }
    setToolTip(CommandActions::toolTip(this));
}

bool CommandAction::event(QEvent *event)
{
    if (event->type() == QEvent::Shortcut && !m_evenOverDialogs) {
        for (const QObject *object : associatedObjects()) {
            const auto *widget = qobject_cast<const QWidget *>(object);
            if (widget && toolkit::ModalDialog::topDialog(widget->window()))
                return true; // taken, and left for when the dialog has closed
        }
    }
    return QAction::event(event);
}

CommandActions::CommandActions(QWidget *window, QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("commandActions"));
    for (const CommandInfo &info : commandTable()) {
        auto *action = new CommandAction(info, this);
        m_actions.emplace(info.command, action);
        if (window && !action->shortcuts().isEmpty())
            window->addAction(action);
    }
    followChart(false);
}

void CommandActions::followState()
{
    const bool steps = favorites.size() >= 2;
    action(KeyCommand::PreviousFavorite)->setEnabled(steps);
    action(KeyCommand::NextFavorite)->setEnabled(steps);
    const bool favourite = isFavorieCity(cityId);
    CommandAction *star = action(KeyCommand::Favorite);
    star->setChecked(favourite);
    star->setText(favourite ? QStringLiteral("Удалить город из избранного")
                            : QStringLiteral("Добавить город в избранное"));
    action(KeyCommand::RemoveBanner)->setEnabled(!adsRemoved);
    action(KeyCommand::FitToWindow)->setChecked(fitToWindow);
}

void CommandActions::followChart(bool chartShown)
{
    for (const KeyCommand command : {KeyCommand::Copy, KeyCommand::Save, KeyCommand::Print})
        action(command)->setEnabled(chartShown);
}

CommandAction *CommandActions::action(KeyCommand command) const
{
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

QList<CommandAction *> CommandActions::actions() const
{
    QList<CommandAction *> all;
    for (const CommandInfo &info : commandTable())
        all << action(info.command);
    return all;
}

QString CommandActions::toolTip(const CommandAction *action)
{
    const QString keys = keyName(action->command());
    return keys.isEmpty() ? action->label() : QStringLiteral("%1 (%2)").arg(action->label(), keys);
}

} // namespace nubeska
