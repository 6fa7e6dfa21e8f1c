#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Panel layout of the synthetic 48-hour meteogram. The stand-in draws its charts on this layout
// and the mask generator draws the Russian captions over the very same rectangles, so this is the
// one place that decides where things are.

enum class ChartPanelKind
{
    Temperature,
    Precipitation,
    Pressure,
    Wind,
    CloudCover
};

struct ChartPanel
{
    ChartPanelKind kind = ChartPanelKind::Temperature;
    QRect frame;            // caption row and plot together, full chart width
    QRect captionRect;      // row above the plot that holds the panel's title
    QRect plotRect;         // where the values are drawn; the time axis spans its width
    QRect axisRect;         // left of the plot, same height: value labels
    QString caption;        // Russian title, drawn by the mask
    QString serviceCaption; // English title, drawn by the chart itself
};

struct ChartLayout
{
    static constexpr int BannerHeight = 120;
    static constexpr int Hours = 48;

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
