#include "materialicon.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace toolkit {

QString MaterialIcon::resourcePath(const QString &name)
{
    static const QString outlinedSuffix = QStringLiteral("_outlined");
    if (name == QLatin1String("info_outline"))
        return QStringLiteral(":/assets/icons/outlined/info.svg");
    if (name.endsWith(outlinedSuffix)) {
        return QStringLiteral(":/assets/icons/outlined/%1.svg")
            .arg(name.chopped(outlinedSuffix.size()));
    }
    return QStringLiteral(":/assets/icons/filled/%1.svg").arg(name);
}

QPixmap MaterialIcon::pixmap(qreal devicePixelRatio) const
{
    // Drawn from the SVG once: buttons over the chart are painted again with every frame of a
    // zoom or pan, and with the frame that brings the chart.
    const QString key = QStringLiteral("toolkit::MaterialIcon %1 %2 %3 %4")
                            .arg(name)
                            .arg(size)
                            .arg(color.rgba(), 8, 16, QLatin1Char('0'))
                            .arg(devicePixelRatio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid())
        return {};
    const int pixels = qRound(size * devicePixelRatio);
    result = QPixmap(pixels, pixels);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    renderer.render(&painter);
    // The SVGs are black shapes: keep their coverage, take our colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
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
