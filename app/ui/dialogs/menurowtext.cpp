// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "dialogs/menurowtext.h"

#include "base/screenvalues.h"
#include "toolkit/focusring.h"
#include "toolkit/theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace nubeska {

MenuRowText::MenuRowText(const QString &label, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(label);
    // 250 wide where the dialog has room; narrower, with the label shortened (and whole in its
    // tooltip), in a window too narrow for that, so no row runs past the dialog's edge.
    setFixedHeight(sizeHint().height());
    setMinimumWidth(cellWidth / 3);
    setMaximumWidth(cellWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont bold = font();
    bold.setPixelSize(toolkit::theme::bodyFontPx);
    bold.setWeight(QFont::Bold);
    setFont(bold);
    setAccessibleName(label.trimmed());
}

QSize MenuRowText::sizeHint() const
{
    return {cellWidth, int(menuHeight)};
}

void MenuRowText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Feedback in the label's colour: a light wash on hover or focus, a stronger one while down.
    const bool ring = toolkit::showsFocusRing(this);
    int alpha = 0;
    if (isDown())
        alpha = 60;
    else if (ring)
        alpha = 36;
    else if (m_hovered)
        alpha = 20;
    if (alpha > 0) {
        QColor wash = m_color;
        wash.setAlpha(alpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
    // The keyboard focus also shows as a ring, so it is seen whatever the row's colour; both only
    // once the keyboard is in use.
    if (ring) {
        painter.setPen(QPen(m_color, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    painter.setPen(m_color);
    painter.setFont(font());
    const QString label = fontMetrics().elidedText(text(), Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
}

void MenuRowText::focusInEvent(QFocusEvent *event)
{
    if (toolkit::isKeyboardFocusReason(event->reason()))
        toolkit::noteKeyboardUse(this);
    QAbstractButton::focusInEvent(event);
}

void MenuRowText::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Only a shortened label has a tooltip: it shows the whole label.
    const bool shortened = fontMetrics().horizontalAdvance(text()) > width();
    setToolTip(shortened ? text().trimmed() : QString());
}

void MenuRowText::keyPressEvent(QKeyEvent *event)
{
    toolkit::noteKeyboardUse(this);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            click();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Moving through a list belongs to the list that holds the row.
        event->ignore();
        return;
    default:
        break;
    }
    QAbstractButton::keyPressEvent(event);
}

void MenuRowText::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRowText::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace nubeska
