// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/shortcuts.h"

#include "controls/floatingcontrols.h"
#include "desktop/keytable.h"
#include "forecast/forecastview.h"
#include "home/myhomepagestate.h"
#include "toolkit/modaldialog.h"
#include "toolkit/roundbutton.h"
#include "toolkit/zoompanview.h"

#include <QCoreApplication>
#include <QShortcut>

#include <map>

namespace nubeska {

// Turns each command into a closure, then walks the key table and binds the closures to the keys
// found there. The shortcuts belong to the window, and this object is its child as well, so
// `window` must not be null.
DesktopShortcuts::DesktopShortcuts(QWidget *window, MyHomePageState *home)
    : QObject(window)
    , m_window(window)
    , m_home(home)
{
    setObjectName(QStringLiteral("desktopShortcuts"));
    // The closures look at m_home when the key is pressed: once the home state is gone, the
    // pointer is null and the key does nothing.
    const auto onHome = [this](void (MyHomePageState::*member)()) {
        return [this, member] {
            if (m_home)
                (m_home->*member)();
        };
    };

    const auto click = [this](const QString &button) {
        return [this, button] {
            clickButton(button);
        };
    };
    // Zooming in passes 1.25 and zooming out 1 / 1.25 = 0.8; their product is 1, so one press of
    // each cancels out.
    const auto zoom = [this](qreal factor) {
        return [this, factor] {
            if (auto *view = chart())
                view->zoomAroundCentre(factor);
        };
    };
    // An arrow moves the view over the chart, so the chart itself moves the other way.
    const auto pan = [this](QPointF delta) {
        // The chart is looked up at every press, so no closure holds on to a view that may have
        // been replaced.
        return [this, delta] {
            if (auto *view = chart())
                view->panBy(delta);
        };
    };
    const std::map<KeyCommand, std::function<void()>> actions{
        {KeyCommand::Reload, onHome(&MyHomePageState::_reload)},
        {KeyCommand::ZoomIn, zoom(zoomStep)},
        {KeyCommand::ZoomOut, zoom(1 / zoomStep)},
        {KeyCommand::ZoomReset,
         [this] {
             if (auto *view = chart())
                 view->resetTransform();
         }},
        {KeyCommand::PanLeft, pan({panStep, 0})},
        {KeyCommand::PanRight, pan({-panStep, 0})},
        {KeyCommand::PanUp, pan({0, panStep})},
        {KeyCommand::PanDown, pan({0, -panStep})},
        {KeyCommand::PreviousFavorite, click(QStringLiteral("previousFavoriteButton"))},
        {KeyCommand::NextFavorite, click(QStringLiteral("nextFavoriteButton"))},
        {KeyCommand::Favorite, click(QStringLiteral("favoriteButton"))},
        {KeyCommand::Menu, click(QStringLiteral("menuButton"))},
        {KeyCommand::SelectCity, onHome(&MyHomePageState::_selectCity)},
        {KeyCommand::GestureHelp, onHome(&MyHomePageState::_showInfo)},
        {KeyCommand::CloseDialog,
         [this] {
             // Only the front dialog is dismissed; with two open, Escape has to be pressed twice.
             if (auto *dialog = topDialog(m_window))
                 dialog->dismiss();
         }},
        // The window closes first, so what is kept at its closing (its place on screen) is kept.
        {KeyCommand::Quit,
         [this] {
             m_window->close();
             QCoreApplication::quit();
         }},
    };
    // Reload, for example, has F5 and Ctrl+R: add makes two shortcuts that run the same action,
    // both only on the home screen and without repeating.
    for (const KeyTableLine &line : keyTable()) {
        for (const KeyBinding &binding : line.bindings) {
            const auto action = actions.find(binding.command);
            if (binding.keys.isEmpty() || action == actions.end())
                continue; // handled where it happens (the wheel over the chart)
            add(binding.keys, binding.evenOverDialogs ? Scope::Always : Scope::HomeScreen,
                action->second, binding.repeats);
        }
    }
}

QList<KeyHelp> DesktopShortcuts::keyboardHelp()
{
    QList<KeyHelp> help;
    // Lines without shortcuts are included too, so the help also tells of the wheel zoom.
    for (const KeyTableLine &line : keyTable())
        help.append({line.keys(), line.action});
    return help;
}

// Looks only at direct children, so a dialog must have `window` itself as its parent to be found.
// Hidden dialogs are passed over, as they may still exist after closing.
toolkit::ModalDialog *DesktopShortcuts::topDialog(QWidget *window)
{
    // Opening raises a dialog, so the last one among the window's children is in front.
    const auto dialogs = window->findChildren<toolkit::ModalDialog *>(Qt::FindDirectChildrenOnly);
    for (auto it = dialogs.crbegin(); it != dialogs.crend(); ++it)
        if ((*it)->isVisible())
            return *it;
    return nullptr;
}

void DesktopShortcuts::add(const QList<QKeySequence> &keys, Scope scope,
                           std::function<void()> action, bool repeats)
{
    for (const QKeySequence &key : keys) {
        auto *shortcut = new QShortcut(key, m_window);
        // The key works whichever widget of the window has the focus.
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(repeats);
        connect(shortcut, &QShortcut::activated, this, [this, scope, action] {
            // Asked at each press, because dialogs come and go while the shortcut stays. Without
            // this test, F5 would reload the forecast behind an open dialog.
            if (scope == Scope::HomeScreen && topDialog(m_window))
                return;
            action();
        });
    }
}

void DesktopShortcuts::clickButton(const QString &name) const
{
    if (!m_home)
        return;
    // The buttons are made anew at every build, so they are looked up by name at the press. With
    // fewer than two favourites there is no previous or next button, and Alt+← does nothing.
    if (toolkit::RoundButton *button = m_home->floatingControls()->button(name))
        button->click();
}

// Null while there is no home state or forecast view; callers test the result, so zoom and arrow
// keys then have no effect.
toolkit::ZoomPanView *DesktopShortcuts::chart() const
{
    if (!m_home || !m_home->forecastView())
        return nullptr;
    return m_home->forecastView()->chartView();
}

} // namespace nubeska
