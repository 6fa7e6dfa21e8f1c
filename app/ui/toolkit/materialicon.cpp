// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "materialicon.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPixmapCache>

namespace toolkit {

namespace {

/// The square the outlines were recorded in: the icons' own view box.
constexpr int OutlineBox = 24;

} // namespace

QString MaterialIcon::resourcePath(const QString &name)
{
    static const QString outlinedSuffix = QStringLiteral("_outlined");
    if (name == QLatin1String("info_outline"))
        return QStringLiteral(":/assets/icons/outlined/info.pic");
    if (name.endsWith(outlinedSuffix)) {
        return QStringLiteral(":/assets/icons/outlined/%1.pic")
            .arg(name.chopped(outlinedSuffix.size()));
    }
    return QStringLiteral(":/assets/icons/filled/%1.pic").arg(name);
}

QPixmap MaterialIcon::pixmap(qreal devicePixelRatio) const
{
    // Drawn from the outlines once: buttons over the chart are painted again with every frame of a
    // zoom or pan, and with the frame that brings the chart.
    const QString key = QStringLiteral("toolkit::MaterialIcon %1 %2 %3 %4")
                            .arg(name)
                            .arg(size)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    QPicture outline;
    if (!outline.load(resourcePath(name)))
        return {};
    const int pixels = qRound(size * devicePixelRatio);
    // Drawn on an image: a picture replayed on a screen's pixmap would be scaled by that screen's
    // resolution as well.
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(qreal(pixels) / OutlineBox, qreal(pixels) / OutlineBox);
    painter.drawPicture(0, 0, outline);
    // The outlines are black shapes: keep their coverage, take our colour.
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

IconView::IconView(MaterialIcon icon, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(m_icon.size, m_icon.size);
}

void IconView::setIcon(MaterialIcon icon)
{
    m_icon = std::move(icon);
    setFixedSize(m_icon.size, m_icon.size);
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_icon.pixmap(devicePixelRatioF()));
}

} // namespace toolkit
