// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "imageex.h"

#include "httpclient.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include <algorithm>

namespace nubeska {

namespace {

quint32 bigEndian32(const QByteArray &data, qsizetype at)
{
    return quint32(quint8(data[at])) << 24 | quint32(quint8(data[at + 1])) << 16 |
           quint32(quint8(data[at + 2])) << 8 | quint32(quint8(data[at + 3]));
}

/// Chunks (length, type, data, CRC) from the signature on, up to the whole IEND chunk.
bool pngHasItsEnd(const QByteArray &data)
{
    qsizetype at = 8;
    while (data.size() - at >= 12) {
        const qint64 next = at + 12 + qint64(bigEndian32(data, at));
        if (next > data.size())
            return false;
        if (data.mid(at + 4, 4) == "IEND")
            return true;
        at = qsizetype(next);
    }
    return false;
}

/// Segments from SOI on; after a start of scan, the entropy-coded data up to the next marker
/// (a 0xFF that is neither stuffed nor a restart). A picture of several scans has several.
bool jpegHasItsEnd(const QByteArray &data)
{
    const auto byteAt = [&data](qsizetype i) {
        return quint8(data[i]);
    };
    qsizetype at = 2;
    while (true) {
        at = data.indexOf('\xff', at);
        if (at < 0)
            return false;
        while (at < data.size() && byteAt(at) == 0xff) // fill bytes
            ++at;
        if (at >= data.size())
            return false;
        const quint8 marker = byteAt(at++);
        if (marker == 0xd9) // EOI
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // no length follows
        if (data.size() - at < 2)
            return false;
        const qsizetype length = byteAt(at) << 8 | byteAt(at + 1);
        if (length < 2)
            return false;
        at += length;
        if (marker != 0xda) // not a start of scan
            continue;
        while (true) {
            at = data.indexOf('\xff', at);
            if (at < 0 || at + 1 >= data.size())
                return false;
            const quint8 next = byteAt(at + 1);
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7))
                at += 2;
            else if (next == 0xff)
                at += 1;
            else
                break; // a marker: the segments go on
        }
    }
}

/// Blocks after the screen descriptor (and its colour table) up to the trailer. Bytes that are
/// no block are left to the decoder to judge.
bool gifHasItsEnd(const QByteArray &data)
{
    const auto byteAt = [&data](qsizetype i) {
        return quint8(data[i]);
    };
    const auto colourTable = [](quint8 flags) {
        return (flags & 0x80) ? qsizetype(3) << ((flags & 0x07) + 1) : qsizetype(0);
    };
    const auto skipSubBlocks = [&](qsizetype &at) {
        while (at < data.size()) {
            const quint8 length = byteAt(at++);
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    if (data.size() < 13)
        return false;
    qsizetype at = 13 + colourTable(byteAt(10));
    while (at < data.size()) {
        const quint8 block = byteAt(at);
        if (block == 0x3b) // trailer
            return true;
        if (block == 0x21) { // extension: introducer, label, sub-blocks
            at += 2;
            if (!skipSubBlocks(at))
                return false;
        } else if (block == 0x2c) { // image: descriptor, colour table, code size, sub-blocks
            if (data.size() - at < 10)
                return false;
            at += 10 + colourTable(byteAt(at + 9)) + 1;
            if (!skipSubBlocks(at))
                return false;
        } else {
            return true;
        }
    }
    return false;
}

} // namespace

QFuture<bool> ImageEx::_loadNetworkImage(const QString &url, const RequestGroup &requests)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative()) {
        return QtFuture::makeExceptionalFuture<bool>(
            std::make_exception_ptr(HttpError(QStringLiteral("Invalid URL: %1").arg(url))));
    }
    return httpGet(parsed, requests)
        .then([this, alive = std::weak_ptr(m_lifetime)](const HttpResponse &response) {
            if (alive.expired())
                throw ImageExError("The container is gone");
            if (response.statusCode != 200)
                return false;
            // A body that ended early without the transfer noticing (a chunked answer closed
            // before its last chunk) would show as a half-grey picture.
            if (isCutShort(response.body))
                throw HttpError(
                    QStringLiteral("Picture cut short: %1 bytes end before its %2 end")
                        .arg(response.body.size())
                        .arg(QString::fromLatin1(rasterFormat(response.body).toUpper())));
            bytes = response.body;
            if (!response.header("content-type"))
                throw ImageExError("The response has no content type");
            return true;
        });
}

QFuture<bool> ImageEx::loadNetworkImage(const QString &url, const RequestGroup &requests)
{
    // Runs straight on from the download's continuation, so no other answer is handled between
    // storing the bytes and decoding them.
    return _loadNetworkImage(url, requests)
        .then([this, alive = std::weak_ptr(m_lifetime)](bool stored) {
            if (alive.expired())
                throw ImageExError("The container is gone");
            if (stored)
                image = decode(*bytes);
            return stored;
        });
}

QByteArray ImageEx::rasterFormat(const QByteArray &data)
{
    // Only the raster formats a chart can come in; the reader is never left to guess, since
    // other plugins (vector, container and exotic formats) would take bytes that are no chart.
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (data.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    if (data.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return {};
}

bool ImageEx::isCutShort(const QByteArray &data)
{
    const QByteArray format = rasterFormat(data);
    if (format == "png")
        return !pngHasItsEnd(data);
    if (format == "jpeg")
        return !jpegHasItsEnd(data);
    if (format == "gif")
        return !gifHasItsEnd(data);
    return false;
}

std::optional<QImage> ImageEx::decode(const QByteArray &data)
{
    const QByteArray format = rasterFormat(data);
    if (format.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The named format only: no second guess by content when its reader declines the bytes.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return std::nullopt;
    return picture;
}

void ImageEx::imageCrop(qint64 cropWidth, qint64 cropHeight)
{
    if (!image)
        throw ImageExError("No picture to crop");
    const qint64 w = image->width();
    const qint64 h = image->height();
    const qint64 x = std::clamp<qint64>(0, 0, w - 1);
    const qint64 y = std::clamp<qint64>(bannerRows, 0, h - 1);
    const qint64 cw = std::min(cropWidth, w - x);
    const qint64 ch = std::min(cropHeight, h - y);
    // QImage::copy takes an empty rectangle for "the whole picture"; an empty crop is no picture.
    if (cw <= 0 || ch <= 0) {
        image.reset();
        return;
    }
    image = image->copy(int(x), int(y), int(cw), int(ch));
}

QByteArray ImageEx::bufferAsPng() const
{
    if (!image)
        throw ImageExError("No picture to encode");
    return DisplayPicture::encodePng(*image);
}

DisplayPicture ImageEx::imageAsPng() const
{
    if (!image)
        throw ImageExError("No picture to show");
    return DisplayPicture(*image);
}

} // namespace nubeska
