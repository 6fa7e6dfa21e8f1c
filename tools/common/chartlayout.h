// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

// Panel layout and look of the synthetic 48-hour meteogram. The stand-in draws its charts on this
// layout with these colours, the mask generator draws the Russian captions over the very same
// rectangles and the legend draws the same keys, so this is the one place that decides where
// things are and how they look.

enum class ChartPanelKind
{
    Temperature,
    Precipitation,
    Pressure,
    Wind,
    CloudCover
};

// The things drawn in the panels, in the order in which their panels list them.
enum class ChartSeriesKind
{
    Temperature,
    DewPoint,
    Freezing, // the 0 degree line
    Rain,
    Snow,
    Pressure,
    Wind,
    Gusts,
    WindDirection,
    CloudCover
};

enum class SeriesMark
{
    Line,       // a polyline
    DashedLine, // a dashed polyline
    Bars,       // one filled bar per hour
    Band,       // a line over a translucent band that reaches down to the series before it
    Area,       // a line over a filled area with a vertical gradient down to the plot's bottom
    Arrows      // small arrows along the top of the plot
};

struct ChartSeries
{
    ChartPanelKind panel = ChartPanelKind::Temperature;
    ChartSeriesKind kind = ChartSeriesKind::Temperature;
    SeriesMark mark = SeriesMark::Line;
    QColor colour;       // the series' own colour: its key in the caption row, bars and arrows
    QColor lineColour;   // the line as drawn; invalid when there is none
    qreal lineWidth = 0; // width of that line
    QColor fillTop;      // fill of a band or an area at the top; invalid when there is none
    QColor fillBottom;   // the same at the plot's bottom
    QString key;         // label beside its key in the caption row; empty: not listed there
    QString explanation; // Russian, for the legend
};

struct ChartPanel
{
    ChartPanelKind kind = ChartPanelKind::Temperature;
    QRect frame;               // caption row and plot together, full chart width
    QRect captionRect;         // row above the plot that holds the panel's title
    QRect plotRect;            // where the values are drawn; the time axis spans its width
    QRect axisRect;            // left of the plot, same height: value labels
    QString caption;           // Russian title, drawn by the mask
    QString serviceCaption;    // English title, drawn by the chart itself
    QList<ChartSeries> series; // what the panel draws; keys in the caption row in this order
};

struct ChartLayout
{
    static constexpr int BannerHeight = 120;
    static constexpr int Hours = 48;
    static constexpr int StandardHeight = 660; // height of the charts the stand-in serves

    QSize size;
    QRect banner;             // top strip of BannerHeight rows
    QRect timeHeader;         // dates and hours above the first panel
    QRect axisStrip;          // left strip with the value labels of every panel
    QRect timeFooter;         // hour labels below the last panel
    QList<ChartPanel> panels; // top to bottom, in the order of ChartPanelKind

    // x coordinate of the given hour (0..Hours) inside the plot area.
    [[nodiscard]] double hourX(double hour) const;
    [[nodiscard]] const ChartPanel &panel(ChartPanelKind kind) const;
};

// Layout for a chart of the given size (540 or 630 wide in practice; any size from 200 x 400 up
// gives a usable layout).
[[nodiscard]] ChartLayout chartLayout(int width, int height);

[[nodiscard]] const ChartSeries &chartSeries(ChartSeriesKind kind);

// Colours of the chart apart from its series.
namespace chartcolours {
inline const QColor Ink(0x26, 0x32, 0x38);
inline const QColor MutedInk(0x60, 0x6c, 0x76);
inline const QColor Frame(0xa9, 0xb4, 0xbe);
inline const QColor Night(0xee, 0xf2, 0xf7); // background of the hours from 18 to 06 UTC
inline const QColor GridMinor(0xe6, 0xea, 0xee);
inline const QColor GridMajor(0xcc, 0xd3, 0xda);
inline const QColor Midnight(0x8d, 0x99, 0xa5); // vertical line at 00 UTC
} // namespace chartcolours

// Type of the chart and of the captions drawn over it.
inline constexpr int CaptionTitlePixelSize = 11; // bold: the panel's title in the caption row
inline constexpr int CaptionKeyPixelSize = 10;   // the keys' labels in the caption row
[[nodiscard]] QFont chartFont(int pixelSize, bool bold = false);
