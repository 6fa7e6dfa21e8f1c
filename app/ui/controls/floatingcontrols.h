// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSizeF>

class QWidget;

namespace toolkit {
class RoundButton;
} // namespace toolkit

namespace nubeska {

class CommandAction;
class CommandActions;

/// The round buttons floating over the home screen, made anew at every build from the
/// application state, later ones above earlier ones:
///   menu (always), bottom right, 20 from both edges;
///   previous and next favourite (two favourites or more), on a backing, centred vertically, 30
///   from the forecast column's left edge (right of the legend in landscape) and against the
///   right edge;
///   the favourite star (always), against the right edge, its top 45 below the top with the
///   banner removed and H / 6 + 40 below it otherwise;
///   banner removal (while the banner is shown), against the right edge, its top at H / 18 + 20.
class FloatingControls : public QObject
{
    Q_OBJECT
public:
    /// Buttons go on `layer`; each triggers its action of `actions`, shows its tooltip and
    /// follows its state (a disabled action has no button; the star shows whether it is checked).
    FloatingControls(QWidget *layer, const CommandActions *actions);
    ~FloatingControls() override;

    /// Replaces the buttons for the current state; `screen` is the size the build recorded.
    /// `legendBeside`: the legend column stands left of the forecast column (a wide window
    /// where the user has not put it away).
    void build(const QSizeF &screen, bool legendBeside);

    /// The current buttons by name ("menuButton", "previousFavoriteButton",
    /// "nextFavoriteButton", "favoriteButton", "removeBannerButton"); null when not shown.
    [[nodiscard]] toolkit::RoundButton *button(const QString &name) const;

private:
    toolkit::RoundButton *add(const QString &name, CommandAction *action, QPoint topLeft);

    QPointer<QWidget> m_layer;
    QPointer<const CommandActions> m_actions;
    QList<QPointer<toolkit::RoundButton>> m_buttons;
};

} // namespace nubeska
