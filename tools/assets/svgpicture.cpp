// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assetpictures.h"

#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

namespace assetpictures {

// Turns SVG files into square pixel images, optionally tinted, or into recorded drawing commands,
// and makes a blank mask. Both SVG functions return an empty result for an invalid file or a size
// of zero or less.
QImage svgPicture(const QString &svgFile, int size, const QColor &tint)
{
    QSvgRenderer renderer(svgFile);
    if (!renderer.isValid() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, size, size));
    if (tint.isValid()) {
        // SourceIn keeps the alpha already painted and takes the colour from the fill, so soft
        // edges stay soft under an opaque tint.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QPicture recordedSvg(const QString &svgFile, int box)
{
    QSvgRenderer renderer(svgFile);
    QPicture picture;
    if (!renderer.isValid() || box <= 0)
        return picture;
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(0, 0, box, box));
    // The recording is complete only once the painter has ended.
    painter.end();
    return picture;
}

QImage transparentMask()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

} // namespace assetpictures
