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

std::optional<QImage> ImageEx::decode(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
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
