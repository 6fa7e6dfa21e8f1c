// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/stretchedpicture.h"

#include <atomic>

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QThread>

using toolkit::StretchedPicture;

namespace {

const QColor topLeft(200, 30, 30);
const QColor topRight(30, 200, 30);
const QColor bottomLeft(30, 30, 200);
const QColor bottomRight(230, 230, 40);

/// A picture of the legend's size in four coloured quarters.
QImage quarters()
{
    QImage image(256, 660, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 128, 330, topLeft);
    painter.fillRect(128, 0, 128, 330, topRight);
    painter.fillRect(0, 330, 128, 330, bottomLeft);
    painter.fillRect(128, 330, 128, 330, bottomRight);
    return image;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

} // namespace

class StretchedPictureTest : public QObject
{
    Q_OBJECT

private slots:
    // First, before any other test could have started Qt's worker threads.
    void scalingStartsNoThreads()
    {
        StretchedPicture picture(quarters());
        picture.resize(960, 2141);
        const int before = threadCount();
        (void)picture.grab();
        QCOMPARE(threadCount(), before);
    }

    void fillsTheWidgetAtAnySize_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("enlarged (4K legend column)") << QSize(960, 2141);
        QTest::newRow("shrunk") << QSize(61, 97);
        QTest::newRow("narrower and taller") << QSize(250, 700);
        QTest::newRow("its own size") << QSize(256, 660);
        QTest::newRow("one row") << QSize(40, 1);
    }

    void fillsTheWidgetAtAnySize()
    {
        QFETCH(QSize, size);
        StretchedPicture picture(quarters());
        picture.resize(size);
        const QImage shown = picture.grab().toImage();
        QCOMPARE(shown.size(), size);
        QCOMPARE(picture.scaledImage().size(), size);
        if (size.height() < 4)
            return;
        const int right = size.width() - 1;
        const int bottom = size.height() - 1;
        QCOMPARE(shown.pixelColor(0, 0), topLeft);
        QCOMPARE(shown.pixelColor(right, 0), topRight);
        QCOMPARE(shown.pixelColor(0, bottom), bottomLeft);
        QCOMPARE(shown.pixelColor(right, bottom), bottomRight);
    }

    void edgesAreBlendedLikeQtsSmoothScaling()
    {
        // A ramp across and down: every pixel of the stretched picture within a few levels of
        // what Qt's own smooth scaling gives.
        QImage ramp(256, 660, QImage::Format_RGB32);
        for (int y = 0; y < ramp.height(); ++y)
            for (int x = 0; x < ramp.width(); ++x)
                ramp.setPixel(x, y, qRgb(x, (y * 255) / 659, 255 - x));
        for (const QSize size : {QSize(250, 700), QSize(960, 2141), QSize(100, 300)}) {
            StretchedPicture picture(ramp);
            picture.resize(size);
            const QImage shown = picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage qt = ramp.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
            int worst = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = qt.pixel(x, y);
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            }
            QVERIFY2(worst <= 4, qPrintable(QStringLiteral("%1x%2: off by %3")
                                                .arg(size.width())
                                                .arg(size.height())
                                                .arg(worst)));
        }
    }

    void scaledOnceForEachSize()
    {
        StretchedPicture picture(quarters());
        picture.resize(250, 700);
        (void)picture.grab();
        const qint64 first = picture.scaledImage().cacheKey();
        (void)picture.grab();
        QCOMPARE(picture.scaledImage().cacheKey(), first);

        picture.resize(251, 700);
        (void)picture.grab();
        QVERIFY(picture.scaledImage().cacheKey() != first);
        QCOMPARE(picture.scaledImage().size(), QSize(251, 700));
    }

    // A picture given as a reader is read for each new size only, and not kept: what is drawn
    // is the same as from the picture itself.
    void readPictureIsReadForEachSizeOnly()
    {
        int reads = 0;
        StretchedPicture read([&reads] {
            ++reads;
            return quarters();
        });
        StretchedPicture given(quarters());
        for (StretchedPicture *picture : {&read, &given})
            picture->resize(250, 700);
        QCOMPARE(read.grab().toImage(), given.grab().toImage());
        QCOMPARE(reads, 1);
        QVERIFY(read.image().isNull());
        (void)read.grab();
        QCOMPARE(reads, 1);

        read.resize(300, 500);
        (void)read.grab();
        QCOMPARE(reads, 2);
        QCOMPARE(read.scaledImage().size(), QSize(300, 500));
    }

    // Prepared for a size, the picture is read and scaled on another thread, once; the paint at
    // that size draws the same as one that did the work itself.
    void preparedPictureIsMadeOffThePaintingThread()
    {
        std::atomic<int> reads = 0;
        std::atomic<QThread *> readOn = nullptr;
        StretchedPicture prepared([&] {
            ++reads;
            readOn = QThread::currentThread();
            return quarters();
        });
        StretchedPicture direct(quarters());
        prepared.resize(250, 700);
        direct.resize(250, 700);
        prepared.prepare(QSize(250, 700));
        prepared.prepare(QSize(250, 700)); // the same size again starts nothing
        QCOMPARE(prepared.grab().toImage(), direct.grab().toImage());
        QCOMPARE(reads.load(), 1);
        QVERIFY(readOn.load() != QThread::currentThread());

        // Prepared for a size it is not drawn at, it is read again at the size drawn.
        prepared.prepare(QSize(100, 100));
        prepared.resize(300, 500);
        (void)prepared.grab();
        QCOMPARE(prepared.scaledImage().size(), QSize(300, 500));
    }

    void noPictureDrawsNothing()
    {
        StretchedPicture picture{QImage()};
        picture.resize(50, 50);
        (void)picture.grab();
        QVERIFY(picture.scaledImage().isNull());
    }
};

QTEST_MAIN(StretchedPictureTest)
#include "tst_stretchedpicture.moc"
