// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

namespace toolkit {

// Focus rings the desktop way: a control shows that it has the keyboard focus only once the
// keyboard is used in its window. Qt marks a window so when Tab moves the focus; a key pressed on
// a control counts too.

/// Whether `widget` draws its focus ring now.
[[nodiscard]] inline bool showsFocusRing(const QWidget *widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

/// Notes that the keyboard is in use in the window of `widget`.
inline void noteKeyboardUse(QWidget *widget)
{
    QWidget *window = widget->window();
    if (window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    if (QWidget *focused = window->focusWidget())
        focused->update();
}

/// Whether a focus change of `reason` comes from the keyboard.
[[nodiscard]] inline bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace toolkit
