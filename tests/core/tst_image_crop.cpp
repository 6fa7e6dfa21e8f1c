#include "core/imageex.h"

#include <QBuffer>
#include <QTest>

using namespace nubeska;

namespace {

/// A picture whose every row carries its own number in the red channel (mod 256) and the
/// high part in green, so a crop's origin can be read off its pixels.
QImage numberedRows(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const QRgb colour = qRgb(y % 256, y / 256, 0);
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour);
    }
    return image;
}

int rowNumber(const QImage &image, int y)
{
    const QRgb p = image.pixel(0, y);
    return qRed(p) + 256 * qGreen(p);
}

} // namespace

class ImageCropTest : public QObject
{
    Q_OBJECT

private slots:
    void crop_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<int>("firstRow");
        QTest::newRow("chart 540x900") << QSize(540, 900) << QSize(540, 780) << 120;
        QTest::newRow("chart 540x660") << QSize(540, 660) << QSize(540, 540) << 120;
        QTest::newRow("121 rows") << QSize(540, 121) << QSize(540, 1) << 120;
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
        container.bytes = QByteArray("downloaded");
        container.image = numberedRows(picture.width(), picture.height());
        container.imageCrop(picture.width(), picture.height());
        QCOMPARE(QSize(int(container.width()), int(container.height())), expected);
        QCOMPARE(rowNumber(*container.image, 0), firstRow);
        QCOMPARE(rowNumber(*container.image, expected.height() - 1), picture.height() - 1);
        QCOMPARE(container.bytes, std::optional<QByteArray>("downloaded"));
    }

    void emptyCropIsNoPictureNotTheWholePicture()
    {
        ImageEx container;
        container.image = numberedRows(10, 200);
        container.imageCrop(0, 0);
        QVERIFY(!container.image);
    }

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
        const QImage decoded = QImage::fromData(container.bufferAsPng(), "PNG");
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), *container.image);

        const DisplayPicture first = container.imageAsPng();
        const DisplayPicture second = container.imageAsPng();
        QVERIFY(!first.isSameElement(second));
        QCOMPARE(first.image(), second.image());
        QCOMPARE(QImage::fromData(first.png(), "PNG").convertToFormat(QImage::Format_RGB32),
                 *container.image);
    }

    void decodingIsByContent()
    {
        QImage picture = numberedRows(4, 4);
        QByteArray bmp;
        {
            QBuffer buffer(&bmp);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "BMP");
        }
        QVERIFY(ImageEx::decode(bmp).has_value());
        QVERIFY(!ImageEx::decode("<html>not a picture</html>").has_value());
        QVERIFY(!ImageEx::decode(QByteArray()).has_value());
    }
};

QTEST_GUILESS_MAIN(ImageCropTest)
#include "tst_image_crop.moc"
