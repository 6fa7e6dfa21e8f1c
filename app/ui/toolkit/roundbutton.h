// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "toolkit/materialicon.h"

#include <QAbstractButton>
#include <QColor>

namespace toolkit {

/// A round floating button: 56×56 with corners of radius 16, an icon in its centre, a fill and
/// an elevation shadow. A transparent fill without elevation shows only the icon (and the press
/// feedback).
class RoundButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int side = 56;

    /// The theme's floating button: primaryContainer fill, elevation on.
    explicit RoundButton(MaterialIcon icon, QWidget *parent = nullptr);

    void setIcon(MaterialIcon icon);
    [[nodiscard]] const MaterialIcon &materialIcon() const { return m_icon; }

    void setFill(const QColor &fill);
    [[nodiscard]] QColor fill() const { return m_fill; }

    void setElevated(bool elevated);
    [[nodiscard]] bool isElevated() const;

    /// A disc behind the icon, for a bare icon over backgrounds of its own colour: light inside a
    /// dark ring, so the button stands out (3:1 at least) on light and dark backgrounds alike.
    void setBacking(bool backing);
    [[nodiscard]] bool hasBacking() const { return m_backing; }
    static const QColor backingFill;
    static const QColor backingRing;

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    /// Enter and Return press the button as Space does.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    MaterialIcon m_icon;
    QColor m_fill;
    bool m_hovered = false;
    bool m_backing = false;
};

} // namespace toolkit
