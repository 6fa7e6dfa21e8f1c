#include "imageex.h"

#include "httpclient.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include <algorithm>

namespace nubeska {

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
