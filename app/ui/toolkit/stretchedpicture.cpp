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
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_image);
}

} // namespace toolkit
