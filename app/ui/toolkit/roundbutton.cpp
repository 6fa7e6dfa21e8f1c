#include "roundbutton.h"

#include "theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace toolkit {

namespace {

constexpr qreal cornerRadius = 16.0;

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
    // Feedback in the icon's colour over the face.
    const int alpha = isDown() ? 40 : (m_hovered || hasFocus()) ? 20 : 0;
    if (alpha > 0) {
        QColor wash = m_icon.color;
        wash.setAlpha(alpha);
        painter.fillPath(face, wash);
    }
    const QPixmap pixmap = m_icon.pixmap(devicePixelRatioF());
    const QSizeF iconSize = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
    painter.drawPixmap(
        QPointF((width() - iconSize.width()) / 2, (height() - iconSize.height()) / 2), pixmap);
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
