// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "base/keytable.h"

#include <QAction>
#include <QList>
#include <QPointer>

#include <map>

class QWidget;

namespace nubeska {

/// An action of the home screen. Its keys are shortcuts of the window it was added to; unless
/// the key table marks them for dialogs too, they wait while a dialog is open there (the dialog
/// keeps its own keys), while a button or menu row triggers the action at any time.
class CommandAction : public QAction
{
    Q_OBJECT
public:
    CommandAction(const CommandInfo &info, QObject *parent);

    [[nodiscard]] KeyCommand command() const { return m_command; }
    /// Why the command has no keys (empty when it has some).
    [[nodiscard]] const QString &whyNoKey() const { return m_whyNoKey; }
    /// The label of a floating button for it ("Избранное").
    [[nodiscard]] const QString &label() const { return m_label; }

protected:
    bool event(QEvent *event) override;

private:
    KeyCommand m_command;
    QString m_label;
    QString m_whyNoKey;
    bool m_evenOverDialogs = false;
};

/// The home screen's commands, one action each, made from the command and key tables: their
/// text, keys and state. Floating buttons, menu rows and keys all trigger these; what an action
/// does is connected by the home screen (tests connect their own).
class CommandActions : public QObject
{
    Q_OBJECT
public:
    /// Every action, its keys bound as shortcuts of `window` (none bound when null).
    explicit CommandActions(QWidget *window, QObject *parent = nullptr);

    /// Brings the actions' state in line with the application state: the steps through the
    /// favourites offered with two favourites or more, the star checked (and its text) for a
    /// favourite, the banner removal offered until it is used, fit to window checked when on.
    void followState();
    /// Copy, save and print are offered only while a chart is shown (a fresh or a stored one).
    void followChart(bool chartShown);

    [[nodiscard]] CommandAction *action(KeyCommand command) const;
    [[nodiscard]] QList<CommandAction *> actions() const;

    /// What a button for `action` tells a pointer's hover: "Меню (F10)", its label and its keys.
    [[nodiscard]] static QString toolTip(const CommandAction *action);

private:
    std::map<KeyCommand, CommandAction *> m_actions;
};

} // namespace nubeska
