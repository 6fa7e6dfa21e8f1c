// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "home/homehooks.h"

class QWidget;

namespace toolkit {
class ModalDialog;
} // namespace toolkit

namespace nubeska {

/// The main menu: `cityName` as its centred title, the command rows (banner removal while the
/// banner is shown, city selection, the favourite toggle of the current city, legend, reload,
/// gesture help, the store page, the web version, the download page, About), and "ОК". A click
/// on a row's text closes the menu, then carries out the row's command; "ОК", Escape and a click
/// outside only close it. The rows follow the state at the moment of opening.
class MainMenu
{
public:
    /// Opens the menu over `window`; the dialogs and the state changes go through `hooks`.
    static toolkit::ModalDialog *open(QWidget *window, const HomeHooks &hooks);
};

} // namespace nubeska
