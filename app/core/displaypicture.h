// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

namespace nubeska {

/// The chart as handed to the screen: a picture element made from PNG bytes. It keeps the
/// pixels it was made from, so showing it needs no second decode; the PNG bytes are encoded
/// when first asked for. Copies share one element; `ImageEx::imageAsPng` makes a new one each
/// call.
class DisplayPicture
{
public:
    DisplayPicture() = default;
    explicit DisplayPicture(QImage image);

    [[nodiscard]] bool isNull() const { return !m_data; }
    [[nodiscard]] const QImage &image() const;
    [[nodiscard]] QSize size() const { return image().size(); }
    /// The PNG encoding of the picture.
    [[nodiscard]] QByteArray png() const;

    /// Two handles to the same element.
    [[nodiscard]] bool isSameElement(const DisplayPicture &other) const
    {
        return m_data == other.m_data;
    }

    /// PNG with fast compression: the bytes only feed the display, so any valid PNG of the same
    /// pixels serves.
    [[nodiscard]] static QByteArray encodePng(const QImage &image);

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};

} // namespace nubeska
