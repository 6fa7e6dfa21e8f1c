// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "roundbutton.h"

#include "focusring.h"
#include "theme.h"

#include <QFocusEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace toolkit {

namespace {

// Paints a floating button in layers and lets the keyboard press it. paintEvent() stacks the fill,
// an optional disc, a feedback wash, the focus ring and the icon, from state that the setters and
// the enter and leave events change before they ask for a repaint. Enter and Return drive the base
// class's down state and click(), while other keys go to the base class. The shadow is a graphics
// effect, and its presence alone records whether the button is elevated.
constexpr qreal cornerRadius = 16.0;
constexpr qreal backingRadius = 24.0;
constexpr qreal backingRingWidth = 2.0;

} // namespace

RoundButton::RoundButton(MaterialIcon icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(std::move(icon))
    , m_fill(theme::primaryContainer)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setElevated(true);
}

void RoundButton::setIcon(MaterialIcon icon)
{
    m_icon = std::move(icon);
    update();
}

void RoundButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

const QColor RoundButton::backingFill = theme::white;
const QColor RoundButton::backingRing = theme::onPrimaryContainer;

void RoundButton::setBacking(bool backing)
{
    m_backing = backing;
    update();
}

void RoundButton::setElevated(bool elevated)
{
    if (elevated == isElevated())
        return;
    if (elevated) {
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(10);
        shadow->setOffset(0, 3);
        shadow->setColor(QColor(0, 0, 0, 90));
        setGraphicsEffect(shadow);
    } else {
        // Qt deletes the installed effect here, so no pointer to it needs keeping.
        setGraphicsEffect(nullptr);
    }
}

bool RoundButton::isElevated() const
{
    return graphicsEffect() != nullptr;
}

void RoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    face.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    if (m_fill.alpha() > 0)
        painter.fillPath(face, m_fill);
    if (m_backing) {
        painter.setPen(QPen(backingRing, backingRingWidth));
        painter.setBrush(backingFill);
        // The ring is stroked around the disc, not over it: centred on radius 25 with width 2 it
        // covers 24 to 26, inside the 28 from centre to edge.
        const qreal r = backingRadius + backingRingWidth / 2;
        painter.drawEllipse(QRectF(rect()).center(), r, r);
    }
    // Feedback in the icon's colour over the face.
    const bool ring = showsFocusRing(this);
    // The press takes precedence, and hover and focus together are no stronger than either alone.
    const int alpha = isDown() ? 40 : (m_hovered || ring) ? 20 : 0;
    if (alpha > 0) {
        QColor wash = m_icon.color;
        wash.setAlpha(alpha);
        painter.fillPath(face, wash);
    }
    // The keyboard focus shows as a ring inside the edge (clicks do not take the focus), once the
    // keyboard is in use.
    if (ring) {
        painter.setPen(QPen(theme::primary, 2.5));
        painter.setBrush(Qt::NoBrush);
        // The stroke of 2.5, centred 1.5 inside the edge, covers 0.25 to 2.75 and so is not
        // clipped. The radius shrinks by the same 1.5 to stay parallel to the face's corners.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), cornerRadius - 1.5,
                                cornerRadius - 1.5);
    }
    const QPixmap pixmap = m_icon.pixmap(devicePixelRatioF());
    // The pixmap's size is in device pixels: 48 at a ratio of 2 is 24 logical pixels, drawn at (56
    // - 24) / 2 = 16.
    const QSizeF iconSize = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    painter.drawPixmap(
        QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), pixmap);
}

void RoundButton::focusInEvent(QFocusEvent *event)
{
    if (isKeyboardFocusReason(event->reason()))
        noteKeyboardUse(this);
    QAbstractButton::focusInEvent(event);
}

namespace {

bool isEnterKey(const QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so that one is ignored; with any other modifier
    // the key is left to the base class.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

void RoundButton::keyPressEvent(QKeyEvent *event)
{
    noteKeyboardUse(this);
    if (isEnterKey(event)) {
        // Repeats of a held key are swallowed, so holding Enter gives one click.
        if (!event->isAutoRepeat())
            setDown(true);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void RoundButton::keyReleaseEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        event->accept();
        // isDown() ties the click to an earlier press: a release whose press went to another
        // widget does nothing here.
        if (!event->isAutoRepeat() && isDown()) {
            // As Space: down on the key's press, clicked on its release.
            setDown(false);
            click();
        }
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void RoundButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RoundButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace toolkit
