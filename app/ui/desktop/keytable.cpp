// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/keytable.h"

#include <QStringList>

namespace nubeska {

QString KeyTableLine::keys() const
{
    // A group name replaces the single names. The arrow bindings have no names of their own, so
    // joining them would leave only commas.
    if (!groupName.isEmpty())
        return groupName;
    QStringList names;
    for (const KeyBinding &binding : bindings)
        names << binding.name;
    // The zoom line, for example, becomes "Ctrl+плюс, Ctrl+минус".
    return names.join(QStringLiteral(", "));
}

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference or loop over it directly.
const QList<KeyTableLine> &keyTable()
{
    using K = KeyCommand;
    using S = QKeySequence;
    // The values are given by position: after a binding's name come evenOverDialogs and then
    // repeats. So "false, true" on zoom and pan means that they repeat but rest under a dialog,
    // while the single "true" on Esc and Ctrl+Q means that they work over one. A new command with
    // keys also needs an action in DesktopShortcuts, or the help names it and the key does
    // nothing. A key sequence may stand here only once, since Qt reports one bound twice as
    // ambiguous.
    static const QList<KeyTableLine> table{
        {{{K::Reload, {S(Qt::Key_F5), S(Qt::CTRL | Qt::Key_R)}, QStringLiteral("F5, Ctrl+R")}},
         QStringLiteral("обновить прогноз погоды")},
        // Ctrl++ typed as Ctrl+Shift+= comes as plus with Ctrl and Shift; X11 also offers it as
        // Ctrl+Shift+= and Ctrl++, so a shortcut for Ctrl+Shift+= as well would make the press
        // ambiguous, and Qt runs neither.
        {{{K::ZoomIn,
           {S(Qt::CTRL | Qt::Key_Plus), S(Qt::CTRL | Qt::Key_Equal),
            S(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)},
           QStringLiteral("Ctrl+плюс"),
           false,
           true},
          {K::ZoomOut, {S(Qt::CTRL | Qt::Key_Minus)}, QStringLiteral("Ctrl+минус"), false, true}},
         QStringLiteral("увеличить/уменьшить график")},
        {{{K::ZoomReset, {S(Qt::CTRL | Qt::Key_0)}, QStringLiteral("Ctrl+0")}},
         QStringLiteral("вернуть исходный масштаб")},
        {{{K::WheelZoom, {}, QStringLiteral("Ctrl+колесо мыши")}},
         QStringLiteral("увеличить/уменьшить график")},
        {{{K::PanLeft, {S(Qt::Key_Left)}, {}, false, true},
          {K::PanRight, {S(Qt::Key_Right)}, {}, false, true},
          {K::PanUp, {S(Qt::Key_Up)}, {}, false, true},
          {K::PanDown, {S(Qt::Key_Down)}, {}, false, true}},
         QStringLiteral("сдвинуть увеличенный график"),
         QStringLiteral("Стрелки")},
        {{{K::PreviousFavorite, {S(Qt::ALT | Qt::Key_Left)}, QStringLiteral("Alt+←")},
          {K::NextFavorite, {S(Qt::ALT | Qt::Key_Right)}, QStringLiteral("Alt+→")}},
         QStringLiteral("предыдущий/следующий избранный город")},
        {{{K::Favorite, {S(Qt::CTRL | Qt::Key_D)}, QStringLiteral("Ctrl+D")}},
         QStringLiteral("добавить/убрать город из избранного")},
        {{{K::Menu, {S(Qt::Key_F10), S(Qt::Key_Menu)}, QStringLiteral("F10")}},
         QStringLiteral("меню")},
        {{{K::SelectCity, {S(Qt::CTRL | Qt::Key_L)}, QStringLiteral("Ctrl+L")}},
         QStringLiteral("выбор города")},
        {{{K::GestureHelp, {S(Qt::Key_F1)}, QStringLiteral("F1")}},
         QStringLiteral("справка по жестам")},
        {{{K::CloseDialog, {S(Qt::Key_Escape)}, QStringLiteral("Esc"), true}},
         QStringLiteral("закрыть окно")},
        {{{K::Quit, {S(Qt::CTRL | Qt::Key_Q)}, QStringLiteral("Ctrl+Q"), true}},
         QStringLiteral("выход")},
    };
    return table;
}

QString keyName(KeyCommand command)
{
    // The first binding of the command decides. PanLeft is found but has an empty name, so the
    // caller gets the same answer as for a command that is not in the table.
    for (const KeyTableLine &line : keyTable())
        for (const KeyBinding &binding : line.bindings)
            if (binding.command == command)
                return binding.name;
    return {};
}

} // namespace nubeska
