// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartmask.h"

#include "imageex.h"

#include <QLocale>

namespace nubeska {

namespace {

/// The shortest decimal text that reads back as `value`, with ".0" after whole numbers.
QString shortestText(double value)
{
    // QString::number ignores the user's locale, so the separator is a point, which the test below
    // relies on; the 'f' format keeps exponents out. A value of 0 comes as "0" and leaves as
    // "0.0".
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString maskAssetFor(qint64 width)
{
    // Widths match exactly: 541 already gets the transparent mask.
    switch (width) {
    case 540:
        return QStringLiteral("assets/images/mgram_mask_540.png");
    case 630:
        return QStringLiteral("assets/images/mgram_mask_630.png");
    default:
        return QStringLiteral("assets/images/transp_mask.png");
    }
}

} // namespace

QStringList ChartMask::logLines() const
{
    return {QStringLiteral("-> verticalAmendment = ") + shortestText(verticalAmendment),
            QStringLiteral("-> Mask: ") + asset};
}

ChartMask chartMaskFor(qint64 width, qint64 height, bool bannerRemoved)
{
    // The cast makes this a floating-point division, so a part of a strip height is kept.
    return {maskAssetFor(width), bannerRemoved ? 0.0 : double(height) / ImageEx::bannerRows};
}

} // namespace nubeska
