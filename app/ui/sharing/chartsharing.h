// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "core/chartexport.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace nubeska {

/// What is kept, shared or printed of the chart on screen.
struct SharedChart
{
    QImage image;      ///< the chart as shown, at its own pixel size
    QString place;     ///< the city's name
    QString runStamp;  ///< the run, yyyyMMddhh
    QString heading;   ///< the screen's heading line
    QString freshness; ///< the line under the chart, as on screen (a stored chart's age too)
    QImage legend;     ///< beside the chart on a page wider than tall, when it fits
};

/// Copy, save and print of the chart on screen. The save and print dialogs are seams: the
/// desktop's own by default, a function of a test's otherwise, so that nothing modal stands in
/// the way.
class ChartSharing : public QObject
{
    Q_OBJECT
public:
    /// Asks where to save; `proposedPath` is the folder and name offered. Empty: cancelled.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &proposedPath)>;
    /// Lets the user print `printer`'s pages, which `paint` paints on the printer it is handed.
    using PrintDialog = std::function<void(QPrinter &printer, QWidget *parent,
                                           const std::function<void(QPrinter *)> &paint)>;

    /// `notify` tells the window's user what became of a save or a print, in words.
    explicit ChartSharing(std::function<void(const QString &)> notify, QObject *parent = nullptr);

    void setSaveDialog(SaveDialog dialog);
    void setPrintDialog(PrintDialog dialog);

    /// Puts the image on the clipboard, as an image and as PNG bytes.
    static void copy(const QImage &image);
    /// Asks where, then writes the chart there (PNG, or JPEG or WebP by the name's suffix),
    /// whole or not at all. Returns the file written; empty when cancelled or failed (the
    /// failure said through `notify`).
    QString save(const SharedChart &chart, QWidget *parent);
    /// Opens the print dialog for one page of the chart, upright or on its side as the chart
    /// fits best.
    void print(const SharedChart &chart, QWidget *parent);

    /// Paints the page: heading, freshness line, chart (legend beside it on a wide page) within
    /// `page`, in the painter's device's pixels.
    static void paintPage(QPainter &painter, const QRectF &page, const SharedChart &chart);
    /// Where paintPage() puts the parts on `device`.
    [[nodiscard]] static chartexport::PageLayout
    pageLayoutOn(const QPaintDevice *device, const QRectF &page, const SharedChart &chart);

    /// Where a save dialog opens first: the user's Pictures folder, else the home folder.
    [[nodiscard]] static QString picturesFolder();

private:
    std::function<void(const QString &)> m_notify;
    SaveDialog m_saveDialog;
    PrintDialog m_printDialog;
    /// The folder of the last save in this session.
    QString m_folder;
};

} // namespace nubeska
