// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/maskpicture.h"

#include <cstring>

namespace nubeska {

namespace {

/// Reads the alpha of the pixels of the formats a decoded mask comes in: a palette picture or
/// 32-bit ARGB, premultiplied or not.
class Pixels
{
public:
    explicit Pixels(const QImage &image)
        : m_image(image)
        , m_indexed(image.format() == QImage::Format_Indexed8)
    {
        if (!m_indexed)
            return;
        // Indices past the colour table read as transparent, as Qt's own conversion has them.
        m_table = image.colorTable();
        m_table.resize(256, 0);
        for (QRgb &colour : m_table)
            colour = qPremultiply(colour);
    }

    [[nodiscard]] static bool canRead(const QImage &image)
    {
        return image.format() == QImage::Format_Indexed8 ||
               image.format() == QImage::Format_ARGB32 ||
               image.format() == QImage::Format_ARGB32_Premultiplied;
    }

    /// Pixel `x` of row `y`, premultiplied.
    [[nodiscard]] QRgb at(int x, int y) const
    {
        const uchar *line = m_image.constScanLine(y);
        if (m_indexed)
            return m_table.at(line[x]);
        const QRgb pixel = reinterpret_cast<const QRgb *>(line)[x];
        return m_image.format() == QImage::Format_ARGB32 ? qPremultiply(pixel) : pixel;
    }

    /// The part `rect` in premultiplied ARGB, converted here row by row: QImage::convertToFormat()
    /// would hand a large picture to a pool of worker threads it starts for that.
    [[nodiscard]] QImage part(const QRect &rect) const
    {
        if (m_image.format() == QImage::Format_ARGB32_Premultiplied)
            return rect == m_image.rect() ? m_image : m_image.copy(rect);
        QImage part(rect.size(), QImage::Format_ARGB32_Premultiplied);
        if (part.isNull())
            return part;
        for (int y = 0; y < rect.height(); ++y) {
            auto *out = reinterpret_cast<QRgb *>(part.scanLine(y));
            for (int x = 0; x < rect.width(); ++x)
                out[x] = at(rect.left() + x, rect.top() + y);
        }
        return part;
    }

private:
    const QImage &m_image;
    bool m_indexed;
    QList<QRgb> m_table;
};

/// `parts` of a picture of `bounds`, each grown by the pixel around it that smooth scaling reads
/// beside its edge (within `bounds`); `bounds` alone when they would cover most of it, where
/// leaving out the rest is not worth a drawing of its own.
QList<QRect> grownParts(QList<QRect> parts, const QRect &bounds)
{
    qint64 area = 0;
    for (QRect &part : parts) {
        part = part.adjusted(-1, -1, 1, 1) & bounds;
        area += qint64(part.width()) * part.height();
    }
    if (area * 4 > qint64(bounds.width()) * bounds.height() * 3)
        return {bounds};
    return parts;
}

} // namespace

MaskPicture::MaskPicture(const QImage &picture)
{
    if (picture.isNull())
        return;
    // Other formats than a decoded mask's are rare enough to be converted whole first.
    const QImage source = Pixels::canRead(picture)
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Pixels pixels(source);

    // The visible pixels' bounds in each run of rows. Runs closer than three rows are one: the
    // transparent row kept on either side of each would otherwise be shared.
    QList<QRect> runs;
    for (int y = 0; y < source.height(); ++y) {
        int left = -1;
        int right = -1;
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(pixels.at(x, y)) == 0)
                continue;
            if (left < 0)
                left = x;
            right = x;
        }
        if (left < 0)
            continue;
        const QRect row(left, y, right - left + 1, 1);
        if (!runs.isEmpty() && y <= runs.last().bottom() + 2)
            runs.last() |= row;
        else
            runs << row;
    }
    runs = grownParts(std::move(runs), source.rect());

    auto data = std::make_shared<Data>();
    data->size = source.size();
    data->key = picture.cacheKey();
    for (const QRect &run : runs) {
        Piece piece{run.topLeft(), pixels.part(run)};
        if (piece.pixels.isNull())
            return; // out of memory: no picture rather than one with holes
        data->pieces << std::move(piece);
    }
    m_data = std::move(data);
}

const QList<MaskPicture::Piece> &MaskPicture::pieces() const
{
    static const QList<Piece> none;
    return m_data ? m_data->pieces : none;
}

QImage MaskPicture::toImage() const
{
    if (!m_data)
        return {};
    const QList<Piece> &parts = m_data->pieces;
    if (parts.size() == 1 && parts.first().rect() == rect())
        return parts.first().pixels;
    QImage whole(size(), QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return whole;
    whole.fill(Qt::transparent);
    for (const Piece &piece : parts) {
        const qsizetype rowBytes = qsizetype(piece.pixels.width()) * sizeof(QRgb);
        for (int y = 0; y < piece.pixels.height(); ++y) {
            std::memcpy(whole.scanLine(piece.origin.y() + y) + piece.origin.x() * sizeof(QRgb),
                        piece.pixels.constScanLine(y), rowBytes);
        }
    }
    return whole;
}

} // namespace nubeska
