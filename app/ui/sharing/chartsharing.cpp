// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "sharing/chartsharing.h"

#include "core/global.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStandardPaths>

namespace nubeska {

namespace {

/// The page's text, in points.
constexpr qreal headingPoints = 16;
constexpr qreal freshnessPoints = 10;
constexpr qreal gapPoints = 10;

// Built on the application's font, so the page uses the same family as the window. The size is in
// points: its height in pixels depends on the device the font is measured for or painted on.
QFont pageFont(qreal points, bool bold)
{
    QFont font = QApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString desktopSaveDialog(QWidget *parent, const QString &proposedPath)
{
    // The desktop's own dialog (through the portal where there is one); it asks before an
    // existing file is replaced.
    return QFileDialog::getSaveFileName(
        parent, QStringLiteral("Сохранить прогноз"), proposedPath,
        QStringLiteral("Изображение PNG (*.png);;Изображение JPEG (*.jpg *.jpeg);;"
                       "Изображение WebP (*.webp)"));
}

// Preview and printing both go through `paint`: the dialog emits paintRequested whenever it has to
// produce the pages, so `paint` may run several times and must give a whole page each time.
void desktopPrintDialog(QPrinter &printer, QWidget *parent,
                        const std::function<void(QPrinter *)> &paint)
{
    // The preview first; its print button opens the desktop's print dialog (printers, copies,
    // print to a PDF file) and paints the pages for the printer chosen there.
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Печать прогноза"));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, paint);
    // Blocks until the dialog is closed, so `printer` and `paint`, held here by reference, need to
    // live no longer than this call.
    dialog.exec();
}

} // namespace

ChartSharing::ChartSharing(std::function<void(const QString &)> notify, QObject *parent)
    : QObject(parent)
    , m_notify(std::move(notify))
    , m_saveDialog(desktopSaveDialog)
    , m_printDialog(desktopPrintDialog)
{
    setObjectName(QStringLiteral("chartSharing"));
}

void ChartSharing::setSaveDialog(SaveDialog dialog)
{
    // An empty function brings the desktop's dialog back, which keeps the member callable at all
    // times.
    m_saveDialog = dialog ? std::move(dialog) : SaveDialog(desktopSaveDialog);
}

void ChartSharing::setPrintDialog(PrintDialog dialog)
{
    m_printDialog = dialog ? std::move(dialog) : PrintDialog(desktopPrintDialog);
}

void ChartSharing::copy(const QImage &image)
{
    // A null image leaves the clipboard's present content alone.
    if (image.isNull())
        return;
    // Has no parent and is not deleted here: setMimeData() below hands it over to the clipboard.
    auto *data = new QMimeData;
    data->setImageData(image);
    // PNG bytes offered by name as well: what messengers and editors ask the clipboard for.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // If the encoding fails, only the named PNG entry is left out; the image set above is still
    // offered.
    if (QImageWriter(&buffer, "png").write(image))
        data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString ChartSharing::picturesFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The platform may name a Pictures folder that does not exist, hence the isDir() test besides
    // the one for an empty path.
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString ChartSharing::save(const SharedChart &chart, QWidget *parent)
{
    if (chart.image.isNull())
        return {};
    // Empty until a first save has succeeded in this session.
    const QString folder = m_folder.isEmpty() ? picturesFolder() : m_folder;
    const QString proposed =
        QDir(folder).filePath(chartexport::proposedFileName(chart.place, chart.runStamp));
    const QString chosen = m_saveDialog(parent, proposed);
    if (chosen.isEmpty())
        return {}; // cancelled: nothing is written
    QString path = chartexport::withImageSuffix(chosen);
    // A value here is the failure's text, no value means success. The log gets the path as well,
    // the user only the text.
    if (const std::optional<QString> failure = chartexport::writeImage(path, chart.image)) {
        debugPrintEx(QStringLiteral("-> Chart not saved to %1: %2").arg(path, *failure));
        m_notify(*failure);
        return {};
    }
    // Set only after a successful write, so a cancelled or failed save does not change where the
    // next dialog opens.
    m_folder = QFileInfo(path).absolutePath();
    debugPrintEx(QStringLiteral("-> Chart saved to ") + path);
    m_notify(QStringLiteral("Прогноз сохранён: ") + QFileInfo(path).fileName());
    return path;
}

void ChartSharing::print(const SharedChart &chart, QWidget *parent)
{
    if (chart.image.isNull())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(
        QFileInfo(chartexport::proposedFileName(chart.place, chart.runStamp)).completeBaseName());
    // The orientation in which the chart comes out larger; the dialog may still change it, and
    // the page is laid out for whatever it is then.
    const QSizeF page = printer.pageLayout().paintRect(QPageLayout::Point).size();
    // Heights in points, like `page`, estimated at one and a half times the font size: 16 gives 24
    // and 10 gives 15, which with the gap of 10 makes 49. They serve only the choice of
    // orientation; pageLayoutOn() measures the real fonts.
    const chartexport::PageText text{headingPoints * 1.5, freshnessPoints * 1.5, gapPoints};
    printer.setPageOrientation(chartexport::landscapeFitsBetter(page, text,
                                                                QSizeF(chart.image.size()),
                                                                QSizeF(chart.legend.size()))
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // The chart is captured by value. The page is painted on `target`, the printer handed in, and
    // not on the local `printer`.
    m_printDialog(printer, parent, [this, chart](QPrinter *target) {
        QPainter painter;
        if (!painter.begin(target)) {
            debugPrintEx(QStringLiteral("-> Chart not printed: the printer cannot be opened"));
            m_notify(QStringLiteral("Не удалось напечатать прогноз: принтер недоступен"));
            return;
        }
        // Read anew at each painting, so a paper or orientation changed in the dialog is followed.
        // Only the size is taken, with the origin at zero, because a painter on a printer starts
        // at the corner of the printable area unless full-page mode is set.
        const QRectF page(QPointF(),
                          target->pageLayout().paintRectPixels(target->resolution()).size());
        paintPage(painter, page, chart);
    });
}

chartexport::PageLayout ChartSharing::pageLayoutOn(const QPaintDevice *device, const QRectF &page,
                                                   const SharedChart &chart)
{
    // A point is 1/72 inch: at 600 dots per inch this is about 8.33, and the gap of 10 points
    // becomes about 83 pixels. The font heights need no such factor, as metrics made for the
    // device are already in its pixels.
    const qreal dotsPerPoint = device->logicalDpiY() / 72.0;
    return chartexport::pageLayout(
        page,
        {QFontMetricsF(pageFont(headingPoints, true), device).height(),
         QFontMetricsF(pageFont(freshnessPoints, false), device).height(),
         gapPoints * dotsPerPoint},
        QSizeF(chart.image.size()), QSizeF(chart.legend.size()));
}

void ChartSharing::paintPage(QPainter &painter, const QRectF &page, const SharedChart &chart)
{
    const QFont heading = pageFont(headingPoints, true);
    const QFont freshness = pageFont(freshnessPoints, false);
    // Measured for the painter's device, since widths in screen pixels would cut the text at the
    // wrong place on a printer.
    const QFontMetricsF headingMetrics(heading, painter.device());
    const QFontMetricsF freshnessMetrics(freshness, painter.device());
    // Must use the same fonts as pageLayoutOn(), or the text would not match the height reserved
    // for it.
    const chartexport::PageLayout layout = pageLayoutOn(painter.device(), page, chart);

    // Paired with restore() at the end, so the caller gets its pen, font and render hints back.
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(heading);
    painter.drawText(layout.heading, Qt::AlignCenter,
                     headingMetrics.elidedText(chart.heading, Qt::ElideRight, page.width()));
    painter.setFont(freshness);
    painter.drawText(layout.freshness, Qt::AlignCenter,
                     freshnessMetrics.elidedText(chart.freshness, Qt::ElideRight, page.width()));
    // Scaled up to the page from the chart's own pixels: smooth, not blocky.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(layout.chart, chart.image);
    // An empty rectangle means that the layout gave the legend no place on this page.
    if (!layout.legend.isEmpty())
        painter.drawImage(layout.legend, chart.legend);
    painter.restore();
}

} // namespace nubeska
