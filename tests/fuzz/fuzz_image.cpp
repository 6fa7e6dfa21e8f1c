// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The image container: any downloaded body is checked for its format's end marker, decoded
// (PNG, JPEG, GIF, WebP and BMP only, under the allocation limit) and, when it is a picture,
// cropped as the loading sequence crops it and by sizes from the input, always to a picture inside
// the original.

#include "core/imageex.h"
#include "fuzzsupport.h"

using namespace nubeska;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzsupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzsupport::bytes(data, size);
    // The end-marker walk reads any bytes; only a PNG, JPEG or GIF can be cut short.
    if (ImageEx::isCutShort(bytes)) {
        const QByteArray format = ImageEx::rasterFormat(bytes);
        FUZZ_CHECK(format == "png" || format == "jpeg" || format == "gif");
    }
    const std::optional<QImage> picture = ImageEx::decode(bytes);
    if (!picture) {
        return 0;
    }
    FUZZ_CHECK(!ImageEx::rasterFormat(bytes).isEmpty());
    const qint64 w = picture->width();
    const qint64 h = picture->height();
    FUZZ_CHECK(w > 0 && h > 0);

    // As the sequence does: the picture's own size, the banner strip cut off.
    ImageEx container;
    container.bytes = bytes;
    container.image = *picture;
    container.imageCrop(w, h);
    FUZZ_CHECK(container.width() == w);
    FUZZ_CHECK(container.height() == (h > ImageEx::bannerRows ? h - ImageEx::bannerRows : 1));
    FUZZ_CHECK(container.bytes == bytes);

    // Any other size, the input's last bytes as numbers: clamped to the picture.
    const auto tail = [&](qsizetype from) -> qint64 {
        return size >= 8 ? qint64(qint16(data[size - from] << 8 | data[size - from + 1])) : 1;
    };
    ImageEx other;
    other.image = *picture;
    other.imageCrop(tail(4), tail(2));
    FUZZ_CHECK(!other.image || (other.width() <= w && other.height() <= h));

    // Small pictures also go through the display encoding.
    if (container.image && w * h <= 256 * 256)
        FUZZ_CHECK(!container.bufferAsPng().isEmpty());
    return 0;
}
