// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "displaypicture.h"

#include <QBuffer>
#include <QImageWriter>

namespace nubeska {

// Keeps an image and its PNG bytes in one block that copies of a handle share, so the encoding
// made by the first png() call serves them all. A handle without a block gives an empty image and
// empty bytes.
struct DisplayPicture::Data
{
    QImage image;
    mutable QByteArray png;
};

DisplayPicture::DisplayPicture(QImage image)
    : m_data(std::make_shared<Data>(Data{std::move(image), {}}))
{
}

const QImage &DisplayPicture::image() const
{
    static const QImage none;
    return m_data ? m_data->image : none;
}

QByteArray DisplayPicture::png() const
{
    if (!m_data)
        return {};
    // A failed encoding leaves the bytes empty, so the next call tries again.
    if (m_data->png.isEmpty())
        m_data->png = encodePng(m_data->image);
    return m_data->png;
}

QByteArray DisplayPicture::encodePng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80); // zlib level 1: several times faster than the default, same pixels
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace nubeska
