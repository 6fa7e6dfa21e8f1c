// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Pictures that say which grid point they belong to, shared by the chart store test and the
// program it kills while writing.

#include "core/chartstore.h"

#include <QColor>
#include <QImage>

namespace chartstoretest {

/// The colour of the grid point's pictures.
inline QRgb colourOf(int row, int col)
{
    return qRgb(40 * row + 10, 40 * col + 10, 200);
}

/// A chart of grid point (row, col): its colour with a band of noise whose content and height
/// change with `turn`, so that no two writes carry the same bytes.
inline nubeska::StoredChart chartFor(int row, int col, int turn)
{
    QImage image(300, 200 + turn % 50, QImage::Format_RGB32);
    image.fill(colourOf(row, col));
    quint32 noise = quint32(turn) * 2654435761u + 1;
    for (int y = 100; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            noise = noise * 1664525u + 1013904223u;
            line[x] = qRgb(int(noise >> 24), int(noise >> 16) & 0xff, int(noise >> 8) & 0xff);
        }
    }
    return {row,
            col,
            QStringLiteral("20261216%1").arg(row * 5 + col, 2, 10, QLatin1Char('0')),
            1765864800000 + turn,
            image,
            {}};
}

} // namespace chartstoretest
