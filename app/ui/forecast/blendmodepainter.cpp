#include "blendmodepainter.h"

#include <QRegion>
#include <QTransform>

#include <algorithm>

namespace nubeska {

namespace {

constexpr int tileSize = 16;

/// Device rows per drawing of the mask. Qt's raster engine hands a drawing of more than about 96
/// spans (rows, times the clip's pieces in a row) to a pool of worker threads, which it starts for
/// that (again once they have idled out): more than this mask's few caption rows are worth.
constexpr int bandRows = 16;

bool tileHasAlpha(const QImage &image, const QRect &tile)
{
    for (int y = tile.top(); y <= tile.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = tile.left(); x <= tile.right(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

/// Where `mask` is not fully transparent, as few rectangles: runs of 16-pixel tiles along each
/// row of tiles, runs of the same span in consecutive rows joined, and a margin of one pixel.
QList<QRect> findVisibleParts(const QImage &mask)
{
    if (mask.isNull())
        return {};
    if (!mask.hasAlphaChannel())
        return {mask.rect()};
    const QImage image = mask.format() == QImage::Format_ARGB32_Premultiplied
                             ? mask
                             : mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int columns = (image.width() + tileSize - 1) / tileSize;
    QList<QRect> parts;
    QList<QRect> open; // reaching down to the previous row of tiles
    for (int top = 0; top < image.height(); top += tileSize) {
        QList<QRect> next;
        int runStart = -1;
        // One step past the last tile, to end a run that reaches the right edge.
        for (int column = 0; column <= columns; ++column) {
            const int left = column * tileSize;
            const bool visible =
                column < columns &&
                tileHasAlpha(image, QRect(left, top, tileSize, tileSize) & image.rect());
            if (visible && runStart < 0)
                runStart = left;
            if (visible || runStart < 0)
                continue;
            QRect run = QRect(runStart, top, left - runStart, tileSize) & image.rect();
            runStart = -1;
            const auto above = std::find_if(open.begin(), open.end(), [&](const QRect &r) {
                return r.left() == run.left() && r.right() == run.right();
            });
            if (above != open.end()) {
                run.setTop(above->top());
                open.erase(above);
            }
            next << run;
        }
        parts << open;
        open = next;
    }
    parts << open;

    return grownParts(std::move(parts), image.rect());
}

} // namespace

BlendModePainter::BlendModePainter(MaskPicture mask, QPainter::CompositionMode blendMode,
                                   double verticalAmendment)
    : m_mask(std::move(mask))
    , m_blendMode(blendMode)
    , m_verticalAmendment(verticalAmendment)
{
    auto parts = std::make_shared<QList<QList<QRect>>>();
    for (const MaskPicture::Piece &piece : m_mask.pieces()) {
        QList<QRect> own = findVisibleParts(piece.pixels);
        for (QRect &part : own)
            part.translate(piece.origin);
        *parts << own;
    }
    m_visibleParts = std::move(parts);
    if (m_blendMode != QPainter::CompositionMode_SourceOver)
        m_whole = m_mask.toImage();
}

BlendModePainter::BlendModePainter(const QImage &mask, QPainter::CompositionMode blendMode,
                                   double verticalAmendment)
    : BlendModePainter(MaskPicture(mask), blendMode, verticalAmendment)
{
}

QList<QRect> BlendModePainter::visibleParts() const
{
    QList<QRect> all;
    for (const QList<QRect> &parts : *m_visibleParts)
        all << parts;
    return all;
}

QRectF BlendModePainter::destination(const QSizeF &size, double verticalAmendment)
{
    const qreal top = verticalAmendment > 0 ? size.height() / verticalAmendment : 0.0;
    // A strip as tall as the area (or taller) leaves nothing to cover; the rectangle from (0, T)
    // to (W, H) would be turned upside down.
    if (top >= size.height())
        return {};
    return QRectF(QPointF(0, top), QPointF(size.width(), size.height()));
}

void BlendModePainter::paint(QPainter &canvas, const QSizeF &size) const
{
    const QRectF target = destination(size, m_verticalAmendment);
    if (m_mask.isNull() || target.isEmpty())
        return;
    canvas.save();
    canvas.setCompositionMode(m_blendMode);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QTransform toDevice = canvas.deviceTransform();
    if (!m_whole.isNull()) {
        draw(canvas, target, m_whole, {toDevice.mapRect(target).toAlignedRect()});
        canvas.restore();
        return;
    }
    // Source-over leaves the canvas as it was under fully transparent mask pixels: each piece is
    // drawn in its place, and within it only where its visible parts reach.
    const qreal sx = target.width() / m_mask.size().width();
    const qreal sy = target.height() / m_mask.size().height();
    const auto mapped = [&](const QRect &rect) {
        return QRectF(target.left() + rect.x() * sx, target.top() + rect.y() * sy,
                      rect.width() * sx, rect.height() * sy);
    };
    const QList<MaskPicture::Piece> &pieces = m_mask.pieces();
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const MaskPicture::Piece &piece = pieces.at(i);
        const QList<QRect> &parts = m_visibleParts->at(i);
        if (parts.isEmpty())
            continue;
        const QRectF pieceTarget = mapped(piece.rect());
        canvas.save();
        // Where the piece can change something, in device rows.
        QList<QRect> reach;
        if (parts.size() == 1 && parts.first() == piece.rect()) {
            reach << toDevice.mapRect(pieceTarget).toAlignedRect();
        } else {
            QRegion region;
            for (const QRect &part : parts) {
                // Rounded outward, and a pixel more for the rounding of the canvas's own transform.
                const QRect rounded = mapped(part).toAlignedRect().adjusted(-1, -1, 1, 1);
                region += rounded;
                reach << toDevice.mapRect(QRectF(rounded)).toAlignedRect();
            }
            canvas.setClipRegion(region, Qt::IntersectClip);
        }
        draw(canvas, pieceTarget, piece.pixels, reach);
        canvas.restore();
    }
    canvas.restore();
}

void BlendModePainter::draw(QPainter &canvas, const QRectF &target, const QImage &pixels,
                            const QList<QRect> &reach)
{
    const QTransform toDevice = canvas.deviceTransform();
    if (toDevice.type() > QTransform::TxScale) {
        canvas.drawImage(target, pixels, QRectF(pixels.rect()));
        return;
    }
    QRect bounds;
    for (const QRect &rect : reach)
        bounds |= rect;
    // Bands of whole device rows: each pixel is drawn as it would be in one drawing.
    const QTransform toCanvas = toDevice.inverted();
    for (int top = bounds.top(); top <= bounds.bottom(); top += bandRows) {
        const QRect band(bounds.left(), top, bounds.width(),
                         std::min(bandRows, bounds.bottom() + 1 - top));
        if (std::none_of(reach.begin(), reach.end(),
                         [&](const QRect &rect) { return rect.intersects(band); })) {
            continue;
        }
        canvas.save();
        canvas.setClipRect(toCanvas.mapRect(QRectF(band)), Qt::IntersectClip);
        canvas.drawImage(target, pixels, QRectF(pixels.rect()));
        canvas.restore();
    }
}

bool BlendModePainter::shouldRepaint(const BlendModePainter &old) const
{
    return m_mask.cacheKey() != old.m_mask.cacheKey() || m_blendMode != old.m_blendMode ||
           m_verticalAmendment != old.m_verticalAmendment;
}

} // namespace nubeska
