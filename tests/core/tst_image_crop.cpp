// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/imageex.h"
#include "responsebodies.h"

#include <QBuffer>
#include <QTest>

using namespace nubeska;

namespace {

/// A picture whose every row carries its own number in the red channel (mod 256) and the
/// high part in green, so a crop's origin can be read off its pixels.
QImage numberedRows(int width, int height)
{
    // A fixed RGB32 format matters to the callers: QImage counts pictures of different formats as
    // unequal, so what they compare with this one is converted to RGB32 first.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb colour = qRgb(y % 256, y / 256, 0);
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour);
    }
    return image;
}

// Returns an empty array when no image plugin can write the format. refusesWhatIsNoRasterChart
// skips such a row, while decodesTheChartFormatsByContent would fail on it, so the formats listed
// there must be writable.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return bytes;
}

/// A GIF of one pixel (the image library reads GIF but does not write it).
QByteArray tinyGif()
{
    return QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000"
                               "010001000002024401003b");
}

/// A true-colour TGA of 2 x 1 pixels: an 18-byte header, then BGR pixels.
QByteArray tinyTga()
{
    return QByteArray::fromHex("000002000000000000000000020001001800") +
           QByteArray::fromHex("0000ff00ff00");
}

// Undoes numberedRows for the first pixel of a row. Row 899 of the source is stored as red 131 and
// green 3, and 131 + 256 * 3 gives 899 again. This needs lossless pixels; a JPEG round trip could
// shift the number.
int rowNumber(const QImage &image, int y)
{
    const QRgb p = image.pixel(0, y);
    return qRed(p) + 256 * qGreen(p);
}

} // namespace

// Checks the cropping, PNG output, decoding and format naming of ImageEx. A slot whose name ends
// in _data fills the table that its namesake fetches, one run per row. There are no fields, so a
// slot builds whatever container it needs and leaves nothing to the next.
class ImageCropTest : public QObject
{
    Q_OBJECT

private slots:
    // The banner is 120 rows high, and at least one row is always left. The first row kept is
    // therefore the smaller of 120 and height - 1: a height of 900 keeps 780 rows from row 120 on,
    // and a height of 121 keeps the single row 120.
    void crop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("firstRow");
        QTest::newRow("chart 540x900") << QSize(540, 900) << QSize(540, 780) << 120;
        QTest::newRow("chart 540x660") << QSize(540, 660) << QSize(540, 540) << 120;
        QTest::newRow("121 rows") << QSize(540, 121) << QSize(540, 1) << 120;
        // Here 120 - 120 would leave nothing, so the last row, 119, stays as a picture one row
        // high.
        QTest::newRow("exactly the banner") << QSize(540, 120) << QSize(540, 1) << 119;
        QTest::newRow("one row") << QSize(540, 1) << QSize(540, 1) << 0;
        QTest::newRow("one pixel") << QSize(1, 1) << QSize(1, 1) << 0;
    }

    void crop()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, expected);
        QFETCH(int, firstRow);
        ImageEx container;
        // These bytes are no picture on purpose: the crop has to work from the image alone and
        // leave the downloaded bytes as they were, which the last comparison confirms.
        container.bytes = QByteArray("downloaded");
        container.image = numberedRows(picture.width(), picture.height());
        container.imageCrop(picture.width(), picture.height());
        QCOMPARE(QSize(int(container.width()), int(container.height())), expected);
        QCOMPARE(rowNumber(*container.image, 0), firstRow);
        // The bottom row must survive too. For 540x900 row 779 of the result has to carry the
        // number 899, which shows that rows were taken off the top and none off the bottom.
        QCOMPARE(rowNumber(*container.image, expected.height() - 1), picture.height() - 1);
        QCOMPARE(container.bytes, std::optional<QByteArray>("downloaded"));
    }

    void emptyCropIsNoPictureNotTheWholePicture()
    {
        ImageEx container;
        container.image = numberedRows(10, 200);
        // QImage::copy takes a null rectangle to mean the whole picture, so a 0 x 0 crop is a case
        // of its own: it has to leave the container without an image.
        container.imageCrop(0, 0);
        QVERIFY(!container.image);
    }

    // A container that never got an image reports 0 x 0, but cropping or encoding it throws.
    // Callers can therefore ask for the size at any time, yet need an image before the other
    // calls.
    void freshContainer()
    {
        ImageEx container;
        QCOMPARE(container.width(), 0);
        QCOMPARE(container.height(), 0);
        QVERIFY_THROWS_EXCEPTION(ImageExError, container.imageCrop(1, 1));
        QVERIFY_THROWS_EXCEPTION(ImageExError, (void)container.bufferAsPng());
        QVERIFY_THROWS_EXCEPTION(ImageExError, (void)container.imageAsPng());
    }

    void pngKeepsThePixelsAndEachDisplayElementIsNew()
    {
        ImageEx container;
        container.image = numberedRows(30, 300);
        // PNG is lossless, so the pixels can be compared exactly. The decoder may choose another
        // pixel format, hence the conversion before the comparison.
        const QImage decoded = QImage::fromData(container.bufferAsPng(), "PNG");
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), *container.image);

        const DisplayPicture first = container.imageAsPng();
        const DisplayPicture second = container.imageAsPng();
        // Two calls give separate elements with equal pixels; identity and content are checked
        // apart because equal pixels alone would not show that a new element was made.
        QVERIFY(!first.isSameElement(second));
        QCOMPARE(first.image(), second.image());
        QCOMPARE(QImage::fromData(first.png(), "PNG").convertToFormat(QImage::Format_RGB32),
                 *container.image);
    }

    void decodesTheChartFormatsByContent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size");
        const QImage picture = numberedRows(4, 3);
        // JPEG is lossy, so the rows carry a size to compare and no pixels.
        for (const char *format : {"PNG", "JPEG", "BMP", "WEBP"})
            QTest::newRow(format) << encoded(picture, format) << QSize(4, 3);
        QTest::newRow("GIF") << tinyGif() << QSize(1, 1);
        // What follows the picture's end does not matter.
        QTest::newRow("PNG with trailing bytes")
            << encoded(picture, "PNG") + QByteArray("trailing garbage") << QSize(4, 3);
    }

    void decodesTheChartFormatsByContent()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        const std::optional<QImage> decoded = ImageEx::decode(bytes);
        QVERIFY(decoded.has_value());
        QCOMPARE(decoded->size(), size);
    }

    void refusesWhatIsNoRasterChart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Formats other plugins would read: none of them is a chart.
        QTest::newRow("SVG") << QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" )"
                                           R"(height="30"><rect width="40" height="30"/></svg>)");
        QTest::newRow("SVG after an XML declaration")
            << QByteArray(R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" )"
                          R"(width="4" height="3"/>)");
        QTest::newRow("portable bitmap") << QByteArray("P1\n2 2\n0 1\n1 0\n");
        QTest::newRow("portable pixmap") << encoded(numberedRows(4, 3), "PPM");
        QTest::newRow("TIFF") << encoded(numberedRows(4, 3), "TIFF");
        QTest::newRow("icon") << encoded(numberedRows(4, 3), "ICO");
        QTest::newRow("TGA") << tinyTga();
        QTest::newRow("HTML") << QByteArray("<html>not a picture</html>");
        QTest::newRow("nothing") << QByteArray();
        // Right signatures, nothing behind them.
        QTest::newRow("PNG signature alone") << QByteArray("\x89PNG\r\n\x1a\n");
        QTest::newRow("BMP signature alone") << QByteArray("BM");
        // The length is given because the literal holds zero bytes: without it the array would end
        // after the fifth byte, before "WAVE".
        QTest::newRow("RIFF that is no WebP") << QByteArray("RIFF\x04\0\0\0WAVE", 12);
        // A valid PNG claiming 30000 x 30000 pixels stays under the allocation limit: refused.
        QTest::newRow("PNG of 30000 x 30000") << standin::hugePicture();
    }

    void refusesWhatIsNoRasterChart()
    {
        QFETCH(QByteArray, bytes);
        // An empty input means that encoded() could not write the format, and decode would refuse
        // it for the wrong reason. The row "nothing" is empty by intent and must still run.
        if (bytes.isEmpty() && QByteArray(QTest::currentDataTag()) != "nothing")
            QSKIP("this system's image plugins cannot write the format");
        QVERIFY(!ImageEx::decode(bytes).has_value());
    }

    void formatIsNamedByTheFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\nrest") << QByteArray("png");
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0") << QByteArray("jpeg");
        QTest::newRow("gif87a") << QByteArray("GIF87a") << QByteArray("gif");
        QTest::newRow("gif89a") << QByteArray("GIF89a") << QByteArray("gif");
        // 16 bytes are the four of "RIFF", four of size, "WEBP" and "VP8 ". Without the length the
        // array would stop at the first zero byte and hold just "RIFF".
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << QByteArray("webp");
        QTest::newRow("bmp") << QByteArray("BM\0\0", 4) << QByteArray("bmp");
        // Six of the eight signature bytes are not enough to name the format.
        QTest::newRow("png signature cut short") << QByteArray("\x89PNG\r\n") << QByteArray();
        QTest::newRow("gif of another version") << QByteArray("GIF90a") << QByteArray();
        QTest::newRow("riff without webp") << QByteArray("RIFF\0\0\0\0AVI ", 12) << QByteArray();
        QTest::newRow("tiff") << QByteArray("II*\0", 4) << QByteArray();
        QTest::newRow("svg") << QByteArray("<svg") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    // rasterFormat looks at the start and does not ask whether a picture follows: "BM" and two
    // zero bytes are named bmp, although decode refuses a bare "BM". An empty name stands for an
    // unknown format.
    void formatIsNamedByTheFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(ImageEx::rasterFormat(bytes), format);
    }
};

QTEST_GUILESS_MAIN(ImageCropTest)
#include "tst_image_crop.moc"
