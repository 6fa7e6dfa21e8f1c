// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

namespace toolkit {
class ModalDialog;
} // namespace toolkit

namespace nubeska {

class CommandActions;

/// The main menu: `cityName` as its centred title, the command rows (banner removal while the
/// banner is shown, city selection, the favourite toggle of the current city, legend, reload,
/// gesture help, the store page, the web version, the download page, About), and "ОК". A click
/// on a row's text closes the menu, then triggers the row's action; "ОК", Escape and a click
/// outside only close it. The rows follow the actions' state at the moment of opening.
class MainMenu
{
public:
    /// Opens the menu over `window`, its rows offering `actions`.
    static toolkit::ModalDialog *open(QWidget *window, const CommandActions &actions);
};

} // namespace nubeska
