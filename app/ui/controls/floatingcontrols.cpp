// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "controls/floatingcontrols.h"

#include "base/accessibility.h"
#include "base/commandactions.h"
#include "base/screenvalues.h"
#include "core/appstate.h"
#include "toolkit/roundbutton.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"

#include <algorithm>
#include <tuple>

namespace nubeska {

namespace {

constexpr int side = toolkit::RoundButton::side;

/// A button that shows only its icon: no fill, no shadow.
void makeBare(toolkit::RoundButton *button)
{
    button->setFill(Qt::transparent);
    button->setElevated(false);
}

/// A bare button whose icon has the body's own colour: a backing keeps it visible on the blue
/// body, on the chart and on the legend.
void makeBareOnBacking(toolkit::RoundButton *button)
{
    makeBare(button);
    button->setBacking(true);
}

} // namespace

FloatingControls::FloatingControls(QWidget *layer, const CommandActions *actions)
    : QObject(layer)
    , m_layer(layer)
    , m_actions(actions)
{
}

FloatingControls::~FloatingControls()
{
    for (const auto &button : std::as_const(m_buttons))
        delete button.data();
}

toolkit::RoundButton *FloatingControls::button(const QString &name) const
{
    for (const auto &button : m_buttons)
        if (button && button->objectName() == name)
            return button;
    return nullptr;
}

toolkit::RoundButton *FloatingControls::add(const QString &name, CommandAction *action,
                                            QPoint topLeft)
{
    auto *button = new toolkit::RoundButton({}, m_layer);
    button->setObjectName(name);
    if (action->isCheckable()) {
        // On or off for assistive technology as on screen (told before the first name, which
        // makes the button's interface); a click still only triggers the action, after which the
        // build makes the button anew.
        accessibility::setToggle(button);
        button->setCheckable(true);
        button->setChecked(action->isChecked());
    }
    const QString toolTip = CommandActions::toolTip(action);
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    // The action is the command: the button only offers it. (The star shows the action's state
    // by its icon; the build after the action makes it anew.)
    connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
    button->move(topLeft);
    button->show();
    button->raise();
    m_buttons.append(button);
    return button;
}

void FloatingControls::build(const QSizeF &screen, bool legendBeside)
{
    // The keyboard focus stays on the same button across rebuilds.
    QString focused;
    for (const auto &button : std::as_const(m_buttons))
        if (button && button->hasFocus())
            focused = button->objectName();
    // Builds run in turns of their own, never inside a button's handler, so the old buttons can
    // go at once.
    for (const auto &button : std::as_const(m_buttons))
        delete button.data();
    m_buttons.clear();
    if (!m_layer || !m_actions)
        return;
    const auto action = [this](KeyCommand command) {
        return m_actions->action(command);
    };

    const int w = qRound(screen.width());
    const int h = qRound(screen.height());

    auto *menu =
        add(QStringLiteral("menuButton"), action(KeyCommand::Menu), {w - 20 - side, h - 20 - side});
    menu->setIcon({QStringLiteral("menu"), 24, toolkit::theme::onPrimaryContainer});
    // The layer is the frame's: while its bottom notice shows, the menu button stands above it.
    if (auto *frame = qobject_cast<toolkit::Scaffold *>(m_layer->parentWidget()))
        frame->liftAboveNotice(menu);

    // The steps are offered while there is somewhere to step to (two favourites or more).
    if (action(KeyCommand::PreviousFavorite)->isEnabled() ||
        action(KeyCommand::NextFavorite)->isEnabled()) {
        const int top = qRound((screen.height() - side) / 2);
        // 30 from the forecast column's left edge: in landscape the legend column lies left of
        // it, and an arrow on the legend would hide its text.
        const int columnLeft = splitColumns(QSize(w, h), legendBeside).second.left();
        auto *previous = add(QStringLiteral("previousFavoriteButton"),
                             action(KeyCommand::PreviousFavorite), {columnLeft + 30, top});
        previous->setIcon({QStringLiteral("arrow_circle_left_outlined"), 50, toolkit::theme::blue});
        makeBareOnBacking(previous);

        auto *next = add(QStringLiteral("nextFavoriteButton"), action(KeyCommand::NextFavorite),
                         {w - side, top});
        next->setIcon({QStringLiteral("arrow_circle_right_outlined"), 50, toolkit::theme::blue});
        makeBareOnBacking(next);
    }

    CommandAction *favorite = action(KeyCommand::Favorite);
    auto *star = add(QStringLiteral("favoriteButton"), favorite,
                     {w - side, adsRemoved ? 45 : qRound(screen.height() / 6 + 40)});
    star->setIcon(favorite->isChecked() ? favIconTrue : favIconFales);
    // The red star on the arrows' backing stands out on the blue, the chart and the legend.
    makeBareOnBacking(star);

    if (action(KeyCommand::RemoveBanner)->isEnabled()) {
        auto *banner = add(QStringLiteral("removeBannerButton"), action(KeyCommand::RemoveBanner),
                           {w - side, qRound(screen.height() / 18 + 20)});
        banner->setIcon({QStringLiteral("delete_forever"), 24, toolkit::theme::white});
        banner->setFill(toolkit::theme::red);
    }

    // Tab walks the buttons in reading order: top to bottom, left to right; the banner removal,
    // which changes every chart, comes last, so that a Tab and an Enter never reach it first.
    QList<toolkit::RoundButton *> order;
    for (const auto &button : std::as_const(m_buttons))
        order << button.data();
    std::stable_sort(order.begin(), order.end(), [](const QWidget *a, const QWidget *b) {
        const bool aLast = a->objectName() == QLatin1String("removeBannerButton");
        const bool bLast = b->objectName() == QLatin1String("removeBannerButton");
        return std::tuple(aLast, a->y(), a->x()) < std::tuple(bLast, b->y(), b->x());
    });
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    if (toolkit::RoundButton *again = button(focused))
        again->setFocus(Qt::TabFocusReason);
}

} // namespace nubeska
