// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "progressring.h"

#include <QPainter>
#include <QVariantAnimation>

namespace toolkit {

// Draws an arc from the current value of an endless animation that runs from 0 to 360 every 1400
// ms. Each new value schedules a repaint; showing the widget starts the animation and hiding it
// stops the repaints.
ProgressRing::ProgressRing(QColor color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("progressIndicator"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1400);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    constexpr qreal stroke = 4.0;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves half the stroke free on each side, so the arc is not clipped.
    const qreal side = std::min(width(), height()) - stroke;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    QPen pen(m_color, stroke);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // The span below is 30 degrees at 0, 270 at 180 and 30 again at 360, so the loop restarts
    // without a jump.
    const qreal angle = m_spin->currentValue().toReal();
    // The arc grows and shrinks as it turns, like the platform's indicator.
    const qreal span = 30.0 + 240.0 * std::abs(std::sin(angle * M_PI / 360.0));
    // drawArc() takes sixteenths of a degree, counter-clockwise; the minus makes the arc turn
    // clockwise.
    painter.drawArc(box, int(-angle * 16), int(span * 16));
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_spin->start();
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_spin->stop();
}

} // namespace toolkit
