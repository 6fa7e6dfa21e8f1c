// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The pictures in the resources: present under their names, the masks over the panels of the
// stand-in's charts and transparent elsewhere, the legend in the chart's order and colours, the QR
// code readable as the download page's address.

#include "assetpictures.h"
#include "chartlayout.h"
#include "chartrenderer.h"
#include "core/buildsettings.h"
#include "standinserver.h"

#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage resourcePicture(const QString &name)
{
    QImageReader reader(QStringLiteral(":/assets/") + name);
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

QImage maskFor(int chartWidth)
{
    return resourcePicture(QStringLiteral("images/mgram_mask_%1.png").arg(chartWidth));
}

// Where the chart's panels caption themselves, in the coordinates of the mask: it starts below
// the banner strip.
QList<QRect> captionRowsInMask(int chartWidth)
{
    QList<QRect> rows;
    for (const ChartPanel &panel : chartLayout(chartWidth, ChartLayout::StandardHeight).panels)
        rows.append(panel.captionRect.translated(0, -ChartLayout::BannerHeight));
    return rows;
}

// The forecast view's overlay rule: the mask stretched from H / amendment down to the bottom,
// amendment = chart height / 120 with the strip, 0 (from the top) after its removal.
QImage showUnderMask(const QImage &shownChart, double amendment, const QImage &mask)
{
    QImage shown = shownChart.convertToFormat(QImage::Format_ARGB32);
    const double top = amendment > 0 ? shown.height() / amendment : 0.0;
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, top, shown.width(), shown.height() - top), mask,
                      QRectF(mask.rect()));
    painter.end();
    return shown;
}

QString zbarimg()
{
    return QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
}

// Decodes the QR code in `picture` (laid on white first, as a dialog shows it) with zbarimg.
QString decodeQr(const QImage &picture, QString *error)
{
    QTemporaryDir dir;
    QImage onWhite(picture.size() + QSize(40, 40), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(20, 20, picture);
    painter.end();
    const QString file = dir.filePath(QStringLiteral("qr.png"));
    if (!onWhite.save(file)) {
        *error = QStringLiteral("cannot write ") + file;
        return {};
    }
    QProcess process;
    process.start(zbarimg(), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        *error =
            QStringLiteral("zbarimg failed: ") + QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Reads the module grid of a QR picture drawn with whole pixels per module and a quiet zone of
// `quiet` modules: the first dark pixel is the corner of the top left finder pattern.
struct QrGrid
{
    int scale = 0;
    int modules = 0; // without the quiet zone
    QList<QList<bool>> dark;
};

std::optional<QrGrid> readGrid(const QImage &picture, int quiet)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 0)
                continue;
            if (x != y || x % quiet != 0 || picture.width() % (x / quiet) != 0)
                return std::nullopt;
            QrGrid grid;
            grid.scale = x / quiet;
            grid.modules = picture.width() / grid.scale - 2 * quiet;
            for (int row = 0; row < grid.modules; ++row) {
                QList<bool> line;
                for (int col = 0; col < grid.modules; ++col) {
                    const QPoint centre((col + quiet) * grid.scale + grid.scale / 2,
                                        (row + quiet) * grid.scale + grid.scale / 2);
                    line.append(qAlpha(picture.pixel(centre)) != 0);
                }
                grid.dark.append(line);
            }
            return grid;
        }
    }
    return std::nullopt;
}

// The 15 format bits beside the top left finder, in the standard's order (bit 0 first).
int formatBits(const QrGrid &grid)
{
    const auto at = [&grid](int x, int y) {
        return grid.dark.at(y).at(x) ? 1 : 0;
    };
    int bits = 0;
    for (int i = 0; i <= 5; ++i)
        bits |= at(8, i) << i;
    bits |= at(8, 7) << 6;
    bits |= at(8, 8) << 7;
    bits |= at(7, 8) << 8;
    for (int i = 9; i < 15; ++i)
        bits |= at(14 - i, 8) << i;
    return bits;
}

} // namespace

class ShippedPicturesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyPictureIsInTheResources_data();
    void everyPictureIsInTheResources();
    void masksFitTheStandInsCharts();
    void maskIsTransparentOutsideTheCaptionRows_data();
    void maskIsTransparentOutsideTheCaptionRows();
    void chartUnderItsMaskChangesOnlyTheCaptionRows_data();
    void chartUnderItsMaskChangesOnlyTheCaptionRows();
    void legendShowsEverySeriesInTheChartsOrder();
    void qrCodeHoldsTheDownloadPageAddress();
    void qrCodeOfOtherAddresses_data();
    void qrCodeOfOtherAddresses();
    void appIconReadsAtEverySize_data();
    void appIconReadsAtEverySize();
};

void ShippedPicturesTest::everyPictureIsInTheResources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size"); // width -1: any; height -1: taller than wide
    QTest::addColumn<bool>("translucent");
    QTest::newRow("legend") << "images/leg_um_ru_cbase_256.png" << QSize(256, -1) << false;
    QTest::newRow("mask 540") << "images/mgram_mask_540.png" << QSize(540, 540) << true;
    QTest::newRow("mask 630") << "images/mgram_mask_630.png" << QSize(630, 540) << true;
    QTest::newRow("transparent mask") << "images/transp_mask.png" << QSize(-1, 0) << true;
    QTest::newRow("QR code") << "images/qrcode-transp.png" << QSize(-1, 0) << true;
    QTest::newRow("gesture picture") << "images/info.png" << QSize(64, 64) << true;
}

void ShippedPicturesTest::everyPictureIsInTheResources()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, translucent);
    QImageReader reader(QStringLiteral(":/assets/") + name);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    if (size.width() > 0)
        QCOMPARE(picture.width(), size.width());
    if (size.height() > 0)
        QCOMPARE(picture.height(), size.height());
    else if (size.height() < 0)
        QVERIFY(picture.height() > picture.width());
    else
        QCOMPARE(picture.height(), picture.width()); // square
    QCOMPARE(picture.hasAlphaChannel(), translucent);
    // The masks are decoded at every chart shown: a palette picture takes a quarter of the memory.
    if (name.contains(QLatin1String("mgram_mask")))
        QCOMPARE(picture.format(), QImage::Format_Indexed8);

    if (name.endsWith(QLatin1String("transp_mask.png"))) {
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x)
                QCOMPARE(qAlpha(argb.pixel(x, y)), 0);
        }
    }
    if (name.endsWith(QLatin1String("info.png"))) {
        // The symbol on a transparent ground.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(argb.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(argb.pixel(63, 63)), 0);
        int opaque = 0;
        for (int y = 0; y < argb.height(); ++y) {
            for (int x = 0; x < argb.width(); ++x)
                opaque += qAlpha(argb.pixel(x, y)) == 255;
        }
        QVERIFY(opaque > 300);
    }
}

void ShippedPicturesTest::masksFitTheStandInsCharts()
{
    // The masks are drawn for the stand-in's chart height; a chart of another height would put
    // the panels elsewhere.
    const standin::Options defaults;
    QCOMPARE(defaults.chartHeight, ChartLayout::StandardHeight);
    QCOMPARE(maskFor(defaults.chartWidth).height(),
             ChartLayout::StandardHeight - ChartLayout::BannerHeight);
}

void ShippedPicturesTest::maskIsTransparentOutsideTheCaptionRows_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("540") << 540;
    QTest::newRow("630") << 630;
}

void ShippedPicturesTest::maskIsTransparentOutsideTheCaptionRows()
{
    QFETCH(int, width);
    const QImage mask = maskFor(width);
    QVERIFY(!mask.isNull());
    const QList<QRect> rows = captionRowsInMask(width);
    const QList<ChartPanel> panels = chartLayout(width, ChartLayout::StandardHeight).panels;

    QList<int> ink(rows.size(), 0); // opaque dark pixels: the caption's letters
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb pixel = mask.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                          [x, y](const QRect &r) { return r.contains(x, y); });
            if (row == rows.cend())
                QFAIL(qPrintable(QStringLiteral("alpha %1 at (%2, %3), outside every caption row")
                                     .arg(qAlpha(pixel))
                                     .arg(x)
                                     .arg(y)));
            if (qAlpha(pixel) == 255 && qGray(pixel) < 100)
                ++ink[row - rows.cbegin()];
        }
    }
    const QFontMetrics title(chartFont(CaptionTitlePixelSize, true));
    for (int i = 0; i < rows.size(); ++i) {
        const QRect row = rows.at(i);
        QVERIFY2(ink.at(i) > 40, qPrintable(panels.at(i).caption));
        // The backing hides the chart's own title, from the row's start to the title's end,
        // along the row's middle, with nothing of it showing through.
        const int titleEnd = row.left() + 2 + title.horizontalAdvance(panels.at(i).serviceCaption);
        for (int x = row.left() + 3; x < titleEnd; ++x) {
            QVERIFY2(qAlpha(mask.pixel(x, row.center().y())) == 255,
                     qPrintable(panels.at(i).serviceCaption));
        }
        // ... and leaves the keys at the row's right end alone.
        QCOMPARE(qAlpha(mask.pixel(row.right() - 2, row.center().y())), 0);
    }
}

void ShippedPicturesTest::chartUnderItsMaskChangesOnlyTheCaptionRows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("bannerRemoved");
    QTest::newRow("540, with the banner strip") << 540 << false;
    QTest::newRow("540, banner removed") << 540 << true;
    QTest::newRow("630, with the banner strip") << 630 << false;
    QTest::newRow("630, banner removed") << 630 << true;
}

void ShippedPicturesTest::chartUnderItsMaskChangesOnlyTheCaptionRows()
{
    QFETCH(int, width);
    QFETCH(bool, bannerRemoved);
    const int height = ChartLayout::StandardHeight;
    const int strip = ChartLayout::BannerHeight;
    const QImage chart = standin::renderChart(339, 241, QStringLiteral("2025011500"), width, height)
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage shownChart = bannerRemoved ? chart.copy(0, strip, width, height - strip) : chart;
    const double amendment = bannerRemoved ? 0.0 : double(height) / strip;
    const QImage shown = showUnderMask(shownChart, amendment, maskFor(width));

    // Where the chart's own caption rows are on the shown picture.
    QList<QRect> rows;
    for (const ChartPanel &panel : chartLayout(width, height).panels)
        rows.append(panel.captionRect.translated(0, bannerRemoved ? -strip : 0));
    QList<int> changed(rows.size(), 0);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == shownChart.pixel(x, y))
                continue;
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                          [x, y](const QRect &r) { return r.contains(x, y); });
            if (row == rows.cend())
                QFAIL(qPrintable(QStringLiteral("the mask changes (%1, %2)").arg(x).arg(y)));
            ++changed[row - rows.cbegin()];
        }
    }
    for (int i = 0; i < rows.size(); ++i)
        QVERIFY2(changed.at(i) > 100, qPrintable(QStringLiteral("panel %1").arg(i)));
}

void ShippedPicturesTest::legendShowsEverySeriesInTheChartsOrder()
{
    const QImage legend = resourcePicture(QStringLiteral("images/leg_um_ru_cbase_256.png"));
    QVERIFY(!legend.isNull());
    // Top row at which a colour first appears, within `tolerance` per channel; -1 when never.
    const auto firstRow = [&legend](const QColor &colour, int tolerance) {
        const auto near = [tolerance](int a, int b) {
            return std::abs(a - b) <= tolerance;
        };
        for (int y = 0; y < legend.height(); ++y) {
            for (int x = 0; x < legend.width(); ++x) {
                const QRgb pixel = legend.pixel(x, y);
                if (near(qRed(pixel), colour.red()) && near(qGreen(pixel), colour.green()) &&
                    near(qBlue(pixel), colour.blue()))
                    return y;
            }
        }
        return -1;
    };

    int previousPanel = -1;
    for (const ChartPanel &panel : chartLayout(540, ChartLayout::StandardHeight).panels) {
        for (const ChartSeries &series : panel.series) {
            // Drawn in the chart's colour: its line, or its bars where it has no line (smoothed
            // edges aside).
            const QColor colour = series.lineColour.isValid() ? series.lineColour : series.colour;
            QVERIFY2(firstRow(colour, 8) >= 0, qPrintable(series.explanation));
        }
        // Each panel's block is marked in its first series' colour, in the chart's order.
        const int panelRow = firstRow(panel.series.constFirst().colour, 0);
        QVERIFY2(panelRow > previousPanel, qPrintable(panel.caption));
        previousPanel = panelRow;
    }
}

void ShippedPicturesTest::qrCodeHoldsTheDownloadPageAddress()
{
    QVERIFY2(!zbarimg().isEmpty(),
             "zbarimg is missing: scripts/install-deps.sh installs zbar-tools");
    const QImage qr = resourcePicture(QStringLiteral("images/qrcode-transp.png"));
    QVERIFY(!qr.isNull());
    const QString address = QStringLiteral("https://%1/nubeska/")
                                .arg(QLatin1String(nubeska::buildsettings::downloadHost));
    QString error;
    QCOMPARE(decodeQr(qr, &error), address);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // Black modules on a transparent ground, four modules of quiet zone, error correction M.
    for (int y = 0; y < qr.height(); ++y) {
        for (int x = 0; x < qr.width(); ++x) {
            const QRgb pixel = qr.pixel(x, y);
            QVERIFY(qAlpha(pixel) == 0 || pixel == qRgba(0, 0, 0, 255));
        }
    }
    const std::optional<QrGrid> grid = readGrid(qr, assetpictures::QrQuietZone);
    QVERIFY(grid);
    QCOMPARE((grid->modules - 21) % 4, 0);
    QVERIFY(qr.width() <= 256);
    constexpr int FormatMask = 0x5412;
    QCOMPARE((formatBits(*grid) ^ FormatMask) >> 13, 0); // 00: level M
}

void ShippedPicturesTest::qrCodeOfOtherAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("short") << "https://a.example/nubeska/";
    QTest::newRow("long, with a port and a query")
        << "https://downloads.weather-builds.example.org:8443/nubeska/?channel=stable&arch=amd64"
           "&lang=ru&from=about-dialog";
}

void ShippedPicturesTest::qrCodeOfOtherAddresses()
{
    // Another build setting gives another code, still within the About dialog's box.
    QVERIFY2(!zbarimg().isEmpty(),
             "zbarimg is missing: scripts/install-deps.sh installs zbar-tools");
    QFETCH(QString, address);
    const QImage qr = assetpictures::qrCode(address.toUtf8());
    QVERIFY(!qr.isNull());
    QVERIFY(qr.width() <= 256);
    QString error;
    QCOMPARE(decodeQr(qr, &error), address);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(assetpictures::qrCode(QByteArray()).isNull());
}

void ShippedPicturesTest::appIconReadsAtEverySize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%d px", size) << size;
}

void ShippedPicturesTest::appIconReadsAtEverySize()
{
    QFETCH(int, size);
    const QImage icon =
        resourcePicture(QStringLiteral("icons/app/%1x%1/%2.png")
                            .arg(size)
                            .arg(QLatin1String(nubeska::buildsettings::applicationId)));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(size, size));
    // A rounded tile: clear corners, an opaque middle, and the light curve and bars standing out
    // from the dark ground even at the smallest size.
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    int light = 0;
    int dark = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = icon.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            light += qGray(pixel) > 180;
            dark += qGray(pixel) < 100;
        }
    }
    QVERIFY2(light >= size * size / 8, qPrintable(QString::number(light)));
    QVERIFY2(dark >= size * size / 4, qPrintable(QString::number(dark)));
}

QTEST_MAIN(ShippedPicturesTest)
#include "tst_shipped_pictures.moc"
