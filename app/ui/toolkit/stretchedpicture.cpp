#include "stretchedpicture.h"

#include <QPainter>

namespace toolkit {

StretchedPicture::StretchedPicture(QImage image, QWidget *parent)
    : QWidget(parent)
    , m_image(std::move(image))
{
}

void StretchedPicture::paintEvent(QPaintEvent *)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize target = (QSizeF(size()) * dpr).toSize();
    if (m_scaled.size() != target) {
        m_scaled = m_image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(dpr);
    }
    QPainter painter(this);
    // Unzoomed, the painter only translates and this is a plain copy; a zoomed legend is drawn
    // through the zoom's scale, which stays smooth.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint(0, 0), m_scaled);
}

} // namespace toolkit
