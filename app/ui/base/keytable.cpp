// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/keytable.h"

#include <QStringList>

namespace nubeska {

// Lists every key, where keyName() gives only the first: Reload reads "F5, Ctrl+R" here but "F5"
// in a tooltip. A binding with a name and no keys, such as WheelZoom, is shown by that name; with
// neither, the result is empty.
QString KeyBinding::shownName() const
{
    if (!name.isEmpty())
        return name;
    QStringList names;
    for (const QKeySequence &key : keys)
        names << key.toString(QKeySequence::NativeText);
    return names.join(QStringLiteral(", "));
}

// The group name replaces the bindings' names altogether, so the four pan bindings read "Стрелки".
// Without one, each binding adds its shown name: the zoom line gives "Ctrl+плюс, Ctrl+минус",
// where the name of ZoomIn stands for all three of its keys.
QString KeyTableLine::keys() const
{
    if (!groupName.isEmpty())
        return groupName;
    QStringList names;
    for (const KeyBinding &binding : bindings)
        names << binding.shownName();
    return names.join(QStringLiteral(", "));
}

// Built on the first call and const from then on, so its elements never move and the pointers
// keyBinding() hands out stay valid. A command belongs in one binding only, because the lookup
// stops at the first match: keys in a second binding would appear in the help but never become
// shortcuts.
const QList<KeyTableLine> &keyTable()
{
    using K = KeyCommand;
    using S = QKeySequence;
    // Fields go by position: command, keys, name, evenOverDialogs, repeats. The pan keys' "{},
    // false, true" thus means native names, waiting while a dialog is open, repeating while held;
    // "{}, true" on Escape and Ctrl+Q means acting over dialogs without repeating.
    static const QList<KeyTableLine> table{
        {{{K::Reload, {S(Qt::Key_F5), S(Qt::CTRL | Qt::Key_R)}}},
         QStringLiteral("обновить прогноз погоды")},
        {{{K::Copy, {S(Qt::CTRL | Qt::Key_C), S(Qt::CTRL | Qt::Key_Insert)}}},
         QStringLiteral("копировать график")},
        {{{K::Save, {S(Qt::CTRL | Qt::Key_S)}}}, QStringLiteral("сохранить график в файл")},
        {{{K::Print, {S(Qt::CTRL | Qt::Key_P)}}}, QStringLiteral("напечатать прогноз")},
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
        {{{K::ZoomReset, {S(Qt::CTRL | Qt::Key_0)}}}, QStringLiteral("вернуть исходный масштаб")},
        {{{K::FitToWindow, {S(Qt::Key_F)}}}, QStringLiteral("график по размеру окна (вкл./выкл.)")},
        {{{K::WheelZoom, {}, QStringLiteral("Ctrl+колесо мыши")}},
         QStringLiteral("увеличить/уменьшить график")},
        {{{K::ChartDoubleClick, {}, QStringLiteral("Двойной щелчок по графику")}},
         QStringLiteral("убрать/показать легенду")},
        {{{K::PanLeft, {S(Qt::Key_Left)}, {}, false, true},
          {K::PanRight, {S(Qt::Key_Right)}, {}, false, true},
          {K::PanUp, {S(Qt::Key_Up)}, {}, false, true},
          {K::PanDown, {S(Qt::Key_Down)}, {}, false, true}},
         QStringLiteral("сдвинуть увеличенный график"),
         QStringLiteral("Стрелки")},
        {{{K::PreviousFavorite, {S(Qt::ALT | Qt::Key_Left)}, QStringLiteral("Alt+←")},
          {K::NextFavorite, {S(Qt::ALT | Qt::Key_Right)}, QStringLiteral("Alt+→")}},
         QStringLiteral("предыдущий/следующий избранный город")},
        {{{K::Favorite, {S(Qt::CTRL | Qt::Key_D)}}},
         QStringLiteral("добавить/убрать город из избранного")},
        {{{K::Menu, {S(Qt::Key_F10)}}}, QStringLiteral("меню")},
        // The desktop's keys of a context menu; the Menu key is "Menu" in Qt's own names.
        {{{K::ContextMenu,
           {S(Qt::SHIFT | Qt::Key_F10), S(Qt::Key_Menu)},
           QStringLiteral("Shift+F10, клавиша меню")}},
         QStringLiteral("контекстное меню графика")},
        // Ctrl+F as a window's "find" elsewhere: the dialog opens with its search field focused.
        {{{K::SelectCity, {S(Qt::CTRL | Qt::Key_L), S(Qt::CTRL | Qt::Key_F)}}},
         QStringLiteral("выбор города")},
        {{{K::GestureHelp, {S(Qt::Key_F1)}}}, QStringLiteral("справка по жестам")},
        {{{K::CloseDialog, {S(Qt::Key_Escape)}, {}, true}}, QStringLiteral("закрыть окно")},
        {{{K::Quit, {S(Qt::CTRL | Qt::Key_Q)}, {}, true}}, QStringLiteral("выход")},
    };
    return table;
}

// A result that is not null may still hold no keys: WheelZoom and ChartDoubleClick have bindings
// with an empty key list, which serve the help. Commands absent from the key table, such as Legend
// and About, give null, and their actions get no shortcuts.
const KeyBinding *keyBinding(KeyCommand command)
{
    for (const KeyTableLine &line : keyTable())
        for (const KeyBinding &binding : line.bindings)
            if (binding.command == command)
                return &binding;
    return nullptr;
}

// The given name wins over the first key, so the tooltip of ZoomIn ends in "(Ctrl+плюс)". On an
// empty result CommandActions::toolTip() shows the label without brackets.
QString keyName(KeyCommand command)
{
    const KeyBinding *binding = keyBinding(command);
    if (!binding)
        return {};
    if (!binding->name.isEmpty())
        return binding->name;
    // first() needs a list that is not empty, so the check has to come before it.
    return binding->keys.isEmpty() ? QString()
                                   : binding->keys.first().toString(QKeySequence::NativeText);
}

// Makes a new list on each call, with one entry for each table line rather than each command:
// ZoomIn and ZoomOut share a single entry.
QList<KeyHelp> keyboardHelp()
{
    QList<KeyHelp> help;
    for (const KeyTableLine &line : keyTable())
        help.append({line.keys(), line.action});
    return help;
}

// CommandActions makes one action from each row, and its action() returns null for a command
// without one. followState() and followChart() use that result unchecked, so the rows of the
// favourite commands, RemoveBanner, FitToWindow, Copy, Save and Print must stay.
const QList<CommandInfo> &commandTable()
{
    using K = KeyCommand;
    const auto link = QStringLiteral("a page in the web browser: nothing to press often");
    // After command and text come label, whyNoKey and checkable by position, so {} skips a field:
    // FitToWindow skips two to reach checkable, StorePage skips the label to give its reason. An
    // empty label makes CommandAction fall back to the text.
    static const QList<CommandInfo> table{
        {K::Reload, QStringLiteral("Обновить прогноз")},
        {K::Copy, QStringLiteral("Копировать график")},
        {K::Save, QStringLiteral("Сохранить прогноз…")},
        {K::Print, QStringLiteral("Печать…")},
        {K::ZoomIn, QStringLiteral("Увеличить график")},
        {K::ZoomOut, QStringLiteral("Уменьшить график")},
        {K::ZoomReset, QStringLiteral("Исходный масштаб")},
        {K::FitToWindow, QStringLiteral("По размеру окна"), {}, {}, true},
        {K::PanLeft, QStringLiteral("Сдвинуть график влево")},
        {K::PanRight, QStringLiteral("Сдвинуть график вправо")},
        {K::PanUp, QStringLiteral("Сдвинуть график вверх")},
        {K::PanDown, QStringLiteral("Сдвинуть график вниз")},
        {K::PreviousFavorite, QStringLiteral("Предыдущий избранный город"),
         QStringLiteral("Предыдущий фаворит")},
        {K::NextFavorite, QStringLiteral("Следующий избранный город"),
         QStringLiteral("Следующий фаворит")},
        {K::Favorite,
         QStringLiteral("Добавить город в избранное"),
         QStringLiteral("Избранное"),
         {},
         true},
        {K::Menu, QStringLiteral("Меню")},
        {K::ContextMenu, QStringLiteral("Контекстное меню графика")},
        {K::SelectCity, QStringLiteral("Выбрать город")},
        {K::Legend,
         QStringLiteral("Показать легенду"),
         {},
         QStringLiteral("wide windows show the legend beside the chart; the menu opens it")},
        {K::GestureHelp, QStringLiteral("Справка по жестам")},
        {K::About,
         QStringLiteral("О программе"),
         {},
         QStringLiteral("opened once in a while, from the menu")},
        {K::RemoveBanner,
         QStringLiteral("Убрать рекламу"),
         {},
         QStringLiteral("changes what every chart shows: only a deliberate click on its button or "
                        "menu row, with an undo")},
        {K::StorePage, QStringLiteral("Прогноз погоды в RuStore"), {}, link},
        {K::WebVersion, QStringLiteral("Прогноз погоды online"), {}, link},
        {K::DownloadPage, QStringLiteral("Загрузить прогноз погоды"), {}, link},
        {K::CloseDialog, QStringLiteral("Закрыть окно")},
        {K::Quit, QStringLiteral("Выход")},
    };
    return table;
}

} // namespace nubeska
