// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace nubeska {

/// What a key of the window does.
enum class KeyCommand
{
    Reload,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    WheelZoom, ///< the chart's own: no shortcut
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    PreviousFavorite,
    NextFavorite,
    Favorite,
    Menu,
    SelectCity,
    GestureHelp,
    CloseDialog,
    Quit,
};

/// A command's keys: those bound as shortcuts of the window and their name as the keyboard help
/// and the tooltips show it.
struct KeyBinding
{
    KeyCommand command;
    QList<QKeySequence> keys;
    QString name; ///< empty where the help line names its keys as a group
    /// Whether the key acts while a dialog is open too (the dialog keeps its plain keys otherwise).
    bool evenOverDialogs = false;
    /// Whether a held key repeats (zoom and pan; never the commands).
    bool repeats = false;
};

/// One line of the keyboard help with the bindings it tells of.
struct KeyTableLine
{
    QList<KeyBinding> bindings;
    QString action;      ///< what the keys do
    QString groupName{}; ///< the keys as a group ("Стрелки"); else the bindings' names joined

    /// The keys as the help shows them: "Alt+←, Alt+→".
    [[nodiscard]] QString keys() const;
};

/// The window's keys, in the order of the keyboard help. The shortcuts, the help's key block and
/// the key names in the buttons' tooltips are all made from it.
[[nodiscard]] const QList<KeyTableLine> &keyTable();

/// The name of the keys of `command` ("F10"); empty for a command without keys of its own.
[[nodiscard]] QString keyName(KeyCommand command);

} // namespace nubeska
