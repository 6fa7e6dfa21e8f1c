// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "core/chartexport.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace nubeska;
using namespace nubeska::chartexport;

namespace {

// Checks the export of a chart: the proposed file name, the image format chosen by suffix, failed
// and repeated writes, and the layout of a printed page. Qt Test runs a test once for each row of
// the table filled by its namesake ending in _data, and QFETCH reads the columns of the current
// row. The tests that write files each work in a fresh temporary folder, write samplePicture and
// then use entries to see what is left there.
QImage samplePicture()
{
    // At this size no channel overflows: x * 4 reaches 212, y * 3 reaches 195 and x + y reaches
    // 118. The colour changes along both axes, so a shifted or mirrored copy would not compare
    // equal.
    QImage image(54, 66, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 3, (x + y) % 256));
    return image;
}

QStringList entries(const QString &folder)
{
    // Hidden names are included so that a leftover temporary file starting with a dot is seen too;
    // "." and ".." are left out, so an empty folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class ChartExportTest : public QObject
{
    Q_OBJECT

private slots:
    void proposedNames_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("name");
        QTest::newRow("place and run") << "Калининград (РФ)"
                                       << "2026121606"
                                       << "Калининград (РФ) 2026-12-16 06 UTC.png";
        // Each refused character, the tab included, becomes one underscore; the ten here give ten.
        QTest::newRow("refused characters") << "A/B\\C:D*E?F\"G<H>I|J\tK"
                                            << "2026010100"
                                            << "A_B_C_D_E_F_G_H_I_J_K 2026-01-01 00 UTC.png";
        // Month 13 and hour "xx" make no time, so the name ends after the place, with no blank
        // before the suffix.
        QTest::newRow("a run that is no time") << "Брест (РБ)"
                                               << "20261316xx"
                                               << "Брест (РБ).png";
        QTest::newRow("dots and blanks at the ends") << " ..Город.. "
                                                     << ""
                                                     << "Город.png";
        // Underscores count as a name: the fallback word of the next row is for a place that is
        // empty.
        QTest::newRow("only refused characters") << "///"
                                                 << ""
                                                 << "___.png";
        QTest::newRow("no place") << ""
                                  << ""
                                  << "Прогноз.png";
    }

    void proposedNames()
    {
        QFETCH(QString, place);
        QFETCH(QString, run);
        QFETCH(QString, name);
        QCOMPARE(proposedFileName(place, run), name);
    }

    void formatFollowsTheSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("png") << "a.png"
                             << "a.png" << QByteArray("png");
        // The suffix is matched whatever its case, but the name keeps the capitals.
        QTest::newRow("JPG in capitals") << "a.JPG"
                                         << "a.JPG" << QByteArray("jpeg");
        QTest::newRow("jpeg") << "a.jpeg"
                              << "a.jpeg" << QByteArray("jpeg");
        QTest::newRow("webp") << "a.webp"
                              << "a.webp" << QByteArray("webp");
        QTest::newRow("no suffix") << "a"
                                   << "a.png" << QByteArray("png");
        // An unknown suffix is kept as part of the name and .png is added after it, not put in its
        // place.
        QTest::newRow("another suffix") << "a.txt"
                                        << "a.txt.png" << QByteArray("png");
    }

    void formatFollowsTheSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        // writeImage gets nothing but the path and the picture, so the suffix settled here is what
        // decides the format.
        const QString path = dir.filePath(withImageSuffix(name));
        QCOMPARE(QFileInfo(path).fileName(), written);
        QCOMPARE(writeImage(path, samplePicture()), std::nullopt);
        QImageReader reader(path);
        QCOMPARE(reader.format(), format); // by content, not by name
        const QImage back = reader.read();
        QCOMPARE(back.size(), samplePicture().size());
        // JPEG is lossy, so the pixels are compared for PNG alone and the other formats by size.
        // The conversion is needed because images of different pixel formats do not compare equal.
        if (format == "png")
            QCOMPARE(back.convertToFormat(QImage::Format_RGB32), samplePicture());
        QCOMPARE(entries(dir.path()), QStringList{written}); // no temporary file left
    }

    void aFailureIsSaidAndLeavesNothing_data()
    {
        QTest::addColumn<QString>("where");
        // A fragment of the message that tells this cause from the others; its fixed beginning is
        // checked separately.
        QTest::addColumn<QString>("words");
        QTest::newRow("folder that is gone") << "gone/chart.png"
                                             << "папки";
        QTest::newRow("under a regular file") << "file/chart.png"
                                              << "папки";
        QTest::newRow("a folder in the file's place") << "folder"
                                                      << "это папка";
        QTest::newRow("read-only folder") << "readonly/chart.png"
                                          << "нет прав на запись";
    }

    void aFailureIsSaidAndLeavesNothing()
    {
        QFETCH(QString, where);
        QFETCH(QString, words);
        QTemporaryDir dir;
        // Every row gets the same three entries, and the row's path picks the obstacle. Nothing
        // named "gone" is created, which is what the first row relies on.
        testsupport::writeFile(dir.filePath(QStringLiteral("file")), "x");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("readonly")));
        const QString readOnly = dir.filePath(QStringLiteral("readonly"));
        // The execute bit stays so that the folder can still be entered; only creating files in it
        // is refused.
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        if (where.startsWith(QLatin1String("readonly")) && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the other rows fail without permissions");
        // Taken after the setup, so any difference later comes from writeImage.
        const QStringList before = entries(dir.path());

        const std::optional<QString> failure = writeImage(dir.filePath(where), samplePicture());
        QVERIFY(failure);
        QVERIFY2(failure->startsWith(QStringLiteral("Не удалось сохранить прогноз: ")),
                 qPrintable(*failure));
        QVERIFY2(failure->contains(words), qPrintable(*failure));
        // entries does not descend, so the two subfolders are listed on their own below.
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(entries(readOnly), QStringList{});
        QCOMPARE(entries(dir.filePath(QStringLiteral("folder"))), QStringList{});
        // Write permission comes back before dir deletes its tree, since removing anything inside
        // a folder needs it.
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void anExistingFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        // These bytes are no image, so reading the sample back proves that the content was
        // replaced.
        testsupport::writeFile(path, "old");
        QCOMPARE(writeImage(path, samplePicture()), std::nullopt);
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), samplePicture());
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("chart.png")});
    }

    // An empty legendRect means that no legend is placed. In the short portrait row 370 - 40
    // leaves 330 for a chart 660 tall, so it is halved to 270 wide and starts at (540 - 270) / 2 =
    // 135. In landscape the 100 x 200 legend grows to 330 x 660; with the chart and a gap that
    // makes 540 + 5 + 330 = 875, so the pair starts at (1000 - 875) / 2 = 62.5. On the page 720
    // wide, 875 does not fit.
    void pageLayouts_data()
    {
        QTest::addColumn<QSizeF>("page");
        QTest::addColumn<QSizeF>("legend");
        QTest::addColumn<QRectF>("chart");
        QTest::addColumn<QRectF>("legendRect");
        // Heading 20, freshness line 10, gaps of 5: the chart's area starts 40 down.
        // Upright: the chart as wide as the page, at the top of its area.
        QTest::newRow("portrait") << QSizeF(540, 1000) << QSizeF(100, 200)
                                  << QRectF(0, 40, 540, 660) << QRectF();
        // A page too short for the chart at its width: as tall as the area, centred across.
        QTest::newRow("portrait, short")
            << QSizeF(540, 370) << QSizeF() << QRectF(135, 40, 270, 330) << QRectF();
        // On its side: the legend beside the chart, as tall, the pair centred.
        QTest::newRow("landscape with legend")
            << QSizeF(1000, 700) << QSizeF(100, 200) << QRectF(62.5, 40, 540, 660)
            << QRectF(607.5, 40, 330, 660);
        // A legend that would not fit beside the chart is left out; the chart keeps its size.
        QTest::newRow("landscape, legend too wide")
            << QSizeF(720, 700) << QSizeF(100, 200) << QRectF(90, 40, 540, 660) << QRectF();
    }

    void pageLayouts()
    {
        QFETCH(QSizeF, page);
        QFETCH(QSizeF, legend);
        QFETCH(QRectF, chart);
        QFETCH(QRectF, legendRect);
        const PageLayout layout =
            pageLayout(QRectF(QPointF(), page), {20, 10, 5}, QSizeF(540, 660), legend);
        QCOMPARE(layout.heading, QRectF(0, 0, page.width(), 20));
        // The line starts after the heading and one gap, 20 + 5, and ends at 35; another gap leads
        // to the chart's area at 40.
        QCOMPARE(layout.freshness, QRectF(0, 25, page.width(), 10));
        QCOMPARE(layout.chart, chart);
        QCOMPARE(layout.legend, legendRect);
    }

    void orientationThatFitsBest()
    {
        const PageText text{20, 10, 5};
        const QSizeF a4(595, 842);
        // A chart taller than wide: upright; a wide one: on its side; the page's own turn does
        // not matter.
        QVERIFY(!landscapeFitsBetter(a4, text, QSizeF(540, 660), QSizeF(256, 600)));
        // Upright, the width limits this chart to 595 / 900, about 0.66 of its size; on its side
        // the page allows 842 / 900, about 0.94.
        QVERIFY(landscapeFitsBetter(a4, text, QSizeF(900, 400), QSizeF()));
        QVERIFY(landscapeFitsBetter(a4.transposed(), text, QSizeF(900, 400), QSizeF()));
    }
};

// QImage and its readers need no window system, so the tests run without a display.
QTEST_GUILESS_MAIN(ChartExportTest)
#include "tst_chart_export.moc"
