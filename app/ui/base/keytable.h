// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

namespace nubeska {

/// What the user can ask of the home screen: by a key, a floating button or a menu row.
enum class KeyCommand
{
    Reload,
    Copy,
    Save,
    Print,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    FitToWindow,
    WheelZoom,        ///< the chart's own: no action
    ChartDoubleClick, ///< the chart's own: no action
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    PreviousFavorite,
    NextFavorite,
    Favorite,
    Menu,
    ContextMenu, ///< the forecast area's own menu
    SelectCity,
    Legend,
    GestureHelp,
    About,
    RemoveBanner,
    StorePage,
    WebVersion,
    DownloadPage,
    CloseDialog,
    Quit,
};

/// A command's keys: those bound as shortcuts of the window and their name as the keyboard help
/// and the tooltips show it.
struct KeyBinding
{
    KeyCommand command;
    QList<QKeySequence> keys;
    /// Where Qt's own name of the keys reads worse ("Alt+←", not "Alt+Left"); empty: the keys'
    /// native names.
    QString name{};
    /// Whether the key acts while a dialog is open too (the dialog keeps its plain keys otherwise).
    bool evenOverDialogs = false;
    /// Whether a held key repeats (zoom and pan; never the commands).
    bool repeats = false;

    /// The name of the keys as shown: `name`, else the native names of the keys, joined.
    [[nodiscard]] QString shownName() const;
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

/// The window's keys, in the order of the keyboard help. The actions' shortcuts, the help's key
/// block and the key names in the buttons' tooltips are all made from it.
[[nodiscard]] const QList<KeyTableLine> &keyTable();

/// The binding of `command`; null for a command without keys.
[[nodiscard]] const KeyBinding *keyBinding(KeyCommand command);

/// The name of the keys of `command` as a tooltip shows it ("F10": its first key, or the name
/// the table gives); empty for a command without keys of its own.
[[nodiscard]] QString keyName(KeyCommand command);

/// One line of the keyboard help: the keys as shown and what they do.
struct KeyHelp
{
    QString keys;
    QString action;
};

/// The lines of the keyboard help, in the order of the key table.
[[nodiscard]] QList<KeyHelp> keyboardHelp();

/// What the commands are called: the action's text (as the menu's row says it), the short label
/// of a button, and for a command without keys why it has none.
struct CommandInfo
{
    KeyCommand command;
    QString text;
    QString label{};        ///< a floating button's label; empty: `text`
    QString whyNoKey{};     ///< set exactly for the commands without keys
    bool checkable = false; ///< the action shows a state (the favourite star, fit to window)
};

/// Every command that is an action, in a fixed order.
[[nodiscard]] const QList<CommandInfo> &commandTable();

} // namespace nubeska
