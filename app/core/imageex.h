// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "displaypicture.h"
#include "httpclient.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace nubeska {

/// A failure of the image container: no picture to work on, or a download without a
/// content type.
class ImageExError : public std::runtime_error
{
public:
    explicit ImageExError(const char *message)
        : std::runtime_error(message)
    {
    }
};

/// The image container: the bytes of the last download exactly as they came, and the picture
/// decoded from them by content (possibly cropped since).
class ImageEx
{
public:
    ImageEx() = default;
    ImageEx(const ImageEx &) = delete;
    ImageEx &operator=(const ImageEx &) = delete;

    std::optional<QByteArray> bytes;
    std::optional<QImage> image;

    static constexpr int bannerRows = 120;

    /// Downloads and decodes: true when a status 200 answer was stored and decoded (the picture
    /// is absent when the bytes are not one), false for another status. Fails for a URL that
    /// does not parse, a request without an answer, an answer without a content type, and (with
    /// HttpError, as a failed download) a PNG, JPEG or GIF picture cut short. The request
    /// belongs to `requests`, which can cancel it.
    [[nodiscard]] QFuture<bool> loadNetworkImage(const QString &url,
                                                 const RequestGroup &requests = {});
    /// The download step alone: stores the body, does not decode.
    [[nodiscard]] QFuture<bool> _loadNetworkImage(const QString &url,
                                                  const RequestGroup &requests = {});

    /// Replaces the picture by the rectangle that starts at row 120, `width` by `height`,
    /// clamped to the picture. Throws ImageExError without a picture.
    void imageCrop(qint64 width, qint64 height);

    [[nodiscard]] qint64 width() const { return image ? image->width() : 0; }
    [[nodiscard]] qint64 height() const { return image ? image->height() : 0; }

    /// The picture as PNG. Throws ImageExError without a picture.
    [[nodiscard]] QByteArray bufferAsPng() const;
    /// A new display element showing the picture. Throws ImageExError without a picture.
    [[nodiscard]] DisplayPicture imageAsPng() const;

    /// Decodes by content alone, under Qt's allocation limit; nothing for bytes that are not a
    /// PNG, JPEG, GIF, WebP or BMP picture.
    [[nodiscard]] static std::optional<QImage> decode(const QByteArray &bytes);
    /// The image reader's name of the raster format that the first bytes announce ("png",
    /// "jpeg", "gif", "webp", "bmp"); empty for anything else.
    [[nodiscard]] static QByteArray rasterFormat(const QByteArray &bytes);
    /// Whether `bytes`, a PNG, JPEG or GIF picture by its first bytes, end before the end
    /// marker of their format (PNG IEND, JPEG EOI, GIF trailer), found by walking the format's
    /// structure. False for bytes of any other kind.
    [[nodiscard]] static bool isCutShort(const QByteArray &bytes);

private:
    /// A download outlives the container unless its request group cancels it, and one that is
    /// cancelled may still have its answer on the way: an answer that arrives after the
    /// container is gone must not touch it.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>('\0');
};

} // namespace nubeska
