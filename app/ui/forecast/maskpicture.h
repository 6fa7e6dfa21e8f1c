// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>

namespace nubeska {

/// A mask picture kept as the pieces of it that are not fully transparent. A chart's mask is
/// transparent apart from a few caption rows, and the rest would take most of its memory.
///
/// Each piece is the bounding rectangle of a run of rows with visible pixels, with a fully
/// transparent pixel around it wherever the picture has one: the neighbour that smooth scaling
/// reads beside a piece's edge. Pieces share no row. Everything outside them is fully transparent,
/// so drawing the pieces in place, stretched like the whole, gives what drawing the whole gives.
/// Copies share the pieces.
class MaskPicture
{
public:
    struct Piece
    {
        QPoint origin; ///< in the picture's pixels
        QImage pixels; ///< premultiplied ARGB
        [[nodiscard]] QRect rect() const { return {origin, pixels.size()}; }
    };

    MaskPicture() = default;
    /// `picture` in pieces, in premultiplied ARGB. A picture without an alpha channel, or one that
    /// is mostly visible, is one piece.
    explicit MaskPicture(const QImage &picture);

    [[nodiscard]] bool isNull() const { return !m_data; }
    [[nodiscard]] QSize size() const { return m_data ? m_data->size : QSize(); }
    [[nodiscard]] QRect rect() const { return {QPoint(), size()}; }
    /// Top to bottom; none for a fully transparent picture.
    [[nodiscard]] const QList<Piece> &pieces() const;
    /// The picture's own cache key: the same for every mask made from one picture, different for
    /// every other picture.
    [[nodiscard]] qint64 cacheKey() const { return m_data ? m_data->key : 0; }
    /// The whole picture again, in premultiplied ARGB.
    [[nodiscard]] QImage toImage() const;

private:
    struct Data
    {
        QSize size;
        QList<Piece> pieces;
        qint64 key = 0;
    };
    std::shared_ptr<const Data> m_data;
};

} // namespace nubeska
