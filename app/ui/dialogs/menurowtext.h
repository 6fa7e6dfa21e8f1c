// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractButton>
#include <QColor>

namespace nubeska {

/// The text cell of a menu row: a transparent box 250 wide (less in a narrow window, the label
/// then shortened) and `menuHeight` high holding its
/// label left-aligned and vertically centred, bold, in the row's colour, at the size of the
/// dialog's content text. The whole box is the tap target, with the hand pointer and press
/// feedback; it takes the keyboard focus and is pressed with Enter, Return or Space.
class MenuRowText : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int cellWidth = 250;

    MenuRowText(const QString &label, const QColor &color, QWidget *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_color;
    bool m_hovered = false;
};

} // namespace nubeska
