// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace nubeska::chartexport {

/// The name a saved chart is offered under: "Калининград (РФ) 2026-12-16 06 UTC.png", from the
/// place and the service's yyyyMMddhh run stamp (a stamp that is no such time leaves the run
/// out), made safe as a file name.
[[nodiscard]] QString proposedFileName(const QString &place, const QString &runStamp);

/// `name` with what file systems refuse (slashes, \ : * ? " < > |, control characters) replaced
/// by "_", without the dots and spaces that some refuse at the end; "Прогноз" when nothing is
/// left.
[[nodiscard]] QString safeFileName(const QString &name);

/// The image format a saved file is written in, by its suffix: "jpeg" for .jpg and .jpeg,
/// "webp" for .webp, "png" for anything else.
[[nodiscard]] QByteArray formatFor(const QString &path);

/// `path` as it is written: with ".png" added unless it ends in a suffix of a format it can be
/// written in (.png, .jpg, .jpeg, .webp).
[[nodiscard]] QString withImageSuffix(const QString &path);

/// Writes `image` to `path` in the format its suffix names, whole or not at all: through a new
/// file renamed over `path` once complete. Nothing when it was written; otherwise what went
/// wrong, in words for the window ("нет прав на запись в папку …").
[[nodiscard]] std::optional<QString> writeImage(const QString &path, const QImage &image);

/// Where the parts of a printed forecast stand on a page.
struct PageLayout
{
    QRectF heading;
    QRectF freshness;
    QRectF chart;
    QRectF legend; ///< empty when the legend is left out
};

/// The heights the page's two text lines take, and the gaps, in the page's units.
struct PageText
{
    qreal headingHeight = 0;
    qreal freshnessHeight = 0;
    qreal gap = 0;
};

/// The page: heading and freshness line at the top, the chart under them scaled to the page's
/// width (less when the page's height would not hold it) and centred. On a page wider than tall
/// the legend stands at the chart's right, as tall as the chart, when the chart need not shrink
/// for it.
[[nodiscard]] PageLayout pageLayout(const QRectF &page, const PageText &text, QSizeF chart,
                                    QSizeF legend);

/// Whether the chart comes out larger on a page turned on its side (`page` is the upright page,
/// in any unit).
[[nodiscard]] bool landscapeFitsBetter(QSizeF page, const PageText &text, QSizeF chart,
                                       QSizeF legend);

} // namespace nubeska::chartexport
