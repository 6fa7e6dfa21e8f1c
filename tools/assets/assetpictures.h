// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPicture>
#include <QString>

// The pictures shipped with the application, drawn from the shared chart definition
// (tools/common) and a few source files. Each function returns a null image when it cannot draw.
namespace assetpictures {

inline constexpr int LegendWidth = 256;
inline constexpr int QrQuietZone = 4; // modules of empty border on each side

// The chart's legend in Russian: one block per panel, in the chart's order, with the keys drawn
// as the chart draws its series. As tall as it needs to be.
[[nodiscard]] QImage legend(int width = LegendWidth);

// Overlay for a chart of the given size, laid over the chart below its banner strip: the Russian
// captions of the panels on a light translucent backing over each panel's caption row, everything
// else fully transparent. Its size is the chart's size without the strip. A palette picture
// where its colours fit one.
[[nodiscard]] QImage mask(int chartWidth, int chartHeight);

// A small, fully transparent picture: the overlay for charts of other widths.
[[nodiscard]] QImage transparentMask();

// The QR code of `text`: black modules on a transparent background, error correction M, a quiet
// zone of QrQuietZone modules, whole pixels per module and at most about `targetSize` wide.
[[nodiscard]] QImage qrCode(const QByteArray &text, int targetSize = 256);

// An SVG file drawn into a square of `size` pixels; with a valid `tint` its shapes take that
// colour and keep their coverage.
[[nodiscard]] QImage svgPicture(const QString &svgFile, int size, const QColor &tint = {});

// What drawing `svgFile` into a square of `box` units does, recorded: its outlines, fill and
// render hints, to be replayed at any size. An empty picture when the file is not an SVG.
[[nodiscard]] QPicture recordedSvg(const QString &svgFile, int box);

// The chart as the forecast view shows it under `mask`: with the banner strip, the mask is
// stretched over the chart below the strip's height; after banner removal (the strip cut off),
// over the whole chart. For previews of the masks.
[[nodiscard]] QImage chartUnderMask(const QImage &chart, const QImage &mask, bool bannerRemoved);

} // namespace assetpictures
