// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartexport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace nubeska::chartexport {

namespace {

/// "2026-12-16 06" from "2026121606"; nothing for a stamp that is no such time.
std::optional<QString> runForFileName(const QString &runStamp)
{
    const QDateTime run = QDateTime::fromString(runStamp, QStringLiteral("yyyyMMddhh"));
    if (runStamp.size() != 10 || !run.isValid())
        return std::nullopt;
    return run.toString(QStringLiteral("yyyy-MM-dd hh"));
}

QString folderName(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString failure(const QString &why)
{
    return QStringLiteral("Не удалось сохранить прогноз: ") + why;
}

/// Why a file cannot be opened for writing at `path`, as far as can be seen from outside.
QString openFailure(const QString &path, const QString &systemText)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists() || !folder.isDir())
        return failure(QStringLiteral("папки «%1» нет").arg(folderName(path)));
    if (file.isDir())
        return failure(QStringLiteral("«%1» — это папка").arg(file.fileName()));
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return failure(QStringLiteral("нет прав на запись в папку «%1»").arg(folderName(path)));
    return failure(QStringLiteral("файл не открывается для записи (%1)").arg(systemText));
}

} // namespace

QString safeFileName(const QString &name)
{
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name)
        safe.append(c.category() == QChar::Other_Control || refused.contains(c) ? u'_' : c);
    // Windows file systems drop or refuse a name's final dots and spaces; leading spaces and
    // dots make a name that is easy to lose.
    while (!safe.isEmpty() && (safe.back() == u'.' || safe.back().isSpace()))
        safe.chop(1);
    while (!safe.isEmpty() && (safe.front() == u'.' || safe.front().isSpace()))
        safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("Прогноз") : safe;
}

QString proposedFileName(const QString &place, const QString &runStamp)
{
    QString name = place.trimmed();
    if (const std::optional<QString> run = runForFileName(runStamp))
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + *run + QStringLiteral(" UTC");
    return safeFileName(name) + QStringLiteral(".png");
}

QByteArray formatFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("webp"))
        return "webp";
    return "png";
}

QString withImageSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char *known : {"png", "jpg", "jpeg", "webp"})
        if (suffix == QLatin1String(known))
            return path;
    return path + QStringLiteral(".png");
}

std::optional<QString> writeImage(const QString &path, const QImage &image)
{
    const QByteArray format = formatFor(path);
    if (!QImageWriter::supportedImageFormats().contains(format))
        return failure(QStringLiteral("формат %1 недоступен; сохраните в PNG")
                           .arg(QString::fromLatin1(format.toUpper())));
    if (image.isNull())
        return failure(QStringLiteral("нет графика"));
    // A new file renamed over the name once complete: a full disk or a lost folder leaves the
    // old file (or none), never half a picture.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return openFailure(path, file.errorString());
    QImageWriter writer(&file, format);
    // JPEG has no transparency; the chart has none either, but a mask's edge might.
    const QImage written = format == "jpeg" ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!writer.write(written)) {
        const bool deviceFailed = file.error() != QFileDevice::NoError;
        file.cancelWriting();
        return failure(deviceFailed ? QStringLiteral("не удалось записать файл: нет места на "
                                                     "диске или диск недоступен")
                                    : QStringLiteral("не удалось закодировать картинку (%1)")
                                          .arg(writer.errorString()));
    }
    if (!file.commit())
        return failure(QStringLiteral("не удалось записать файл: нет места на диске или диск "
                                      "недоступен (%1)")
                           .arg(file.errorString()));
    return std::nullopt;
}

namespace {

/// The chart's rectangle when fitted into `area`'s width (or its height, when shorter), centred
/// across and at the top.
QRectF fitted(const QRectF &area, QSizeF size)
{
    if (size.isEmpty() || area.isEmpty())
        return {};
    size.scale(area.size(), Qt::KeepAspectRatio);
    return QRectF(QPointF(area.left() + (area.width() - size.width()) / 2, area.top()), size);
}

QRectF chartArea(const QRectF &page, const PageText &text)
{
    const qreal top = text.headingHeight + text.gap + text.freshnessHeight + text.gap;
    return page.adjusted(0, std::min(top, page.height()), 0, 0);
}

} // namespace

PageLayout pageLayout(const QRectF &page, const PageText &text, QSizeF chart, QSizeF legend)
{
    PageLayout layout;
    layout.heading = QRectF(page.left(), page.top(), page.width(), text.headingHeight);
    layout.freshness =
        QRectF(page.left(), layout.heading.bottom() + text.gap, page.width(), text.freshnessHeight);
    const QRectF area = chartArea(page, text);
    layout.chart = fitted(area, chart);
    if (page.width() <= page.height() || legend.isEmpty() || layout.chart.isEmpty())
        return layout;
    // The legend as tall as the chart, a gap apart; the pair centred instead of the chart alone,
    // if it fits beside it at the chart's size.
    const qreal legendWidth = legend.width() * layout.chart.height() / legend.height();
    const qreal pairWidth = layout.chart.width() + text.gap + legendWidth;
    if (pairWidth > area.width())
        return layout;
    layout.chart.moveLeft(area.left() + (area.width() - pairWidth) / 2);
    layout.legend = QRectF(layout.chart.right() + text.gap, layout.chart.top(), legendWidth,
                           layout.chart.height());
    return layout;
}

bool landscapeFitsBetter(QSizeF page, const PageText &text, QSizeF chart, QSizeF legend)
{
    const QSizeF upright = page.width() <= page.height() ? page : page.transposed();
    const QRectF portrait = pageLayout(QRectF(QPointF(), upright), text, chart, legend).chart;
    const QRectF landscape =
        pageLayout(QRectF(QPointF(), upright.transposed()), text, chart, legend).chart;
    return landscape.width() > portrait.width() + 0.5;
}

} // namespace nubeska::chartexport
