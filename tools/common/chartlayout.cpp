// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartlayout.h"

#include <algorithm>
#include <array>

namespace {

// Divides a picture of given size into the rectangles of the weather chart and holds the fixed
// look of its data series. Margins and captions have constant sizes, and the height left over is
// shared among five stacked panels by weight. Each panel receives copies of the series that belong
// to it, taken from one list built on first use. Panels and series are looked up by using their
// enum value as an index, so the order of both tables has to follow the enums.
constexpr int AxisWidth = 46;
constexpr int RightMargin = 10;
constexpr int TimeHeaderHeight = 34;
constexpr int TimeFooterHeight = 18;
constexpr int CaptionHeight = 17;
constexpr int PanelGap = 5;

struct PanelRecipe
{
    ChartPanelKind kind;
    int weight; // share of the height left for plots
    const char *caption;
    const char *serviceCaption;
};

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

// A line width of 0 leaves the line colour and width at their defaults, which is how the rain and
// snow bars are made. The texts are decoded as UTF-8.
ChartSeries series(ChartPanelKind panel, ChartSeriesKind kind, SeriesMark mark,
                   const QColor &colour, qreal lineWidth, const char *key, const char *explanation)
{
    ChartSeries result;
    result.panel = panel;
    result.kind = kind;
    result.mark = mark;
    result.colour = colour;
    if (lineWidth > 0) {
        result.lineColour = colour;
        result.lineWidth = lineWidth;
    }
    result.key = QString::fromUtf8(key);
    result.explanation = QString::fromUtf8(explanation);
    return result;
}

// Works on its own copy and returns it, so calls can be wrapped around one another. Equal top and
// bottom colours give an even fill, as for the gusts.
ChartSeries filled(ChartSeries series, const QColor &top, const QColor &bottom)
{
    series.fillTop = top;
    series.fillBottom = bottom;
    return series;
}

QList<ChartSeries> makeSeries()
{
    using enum ChartSeriesKind;
    using enum SeriesMark;
    using Panel = ChartPanelKind;
    const QColor wind(0x1f, 0x4e, 0x79);
    const QColor gusts(0xf0, 0x8c, 0x2a);
    const QColor cloud(0x8a, 0x96, 0xa2);
    // Built apart from the list because its outline is changed afterwards: darker than the fill,
    // so the edge of the area stands out.
    ChartSeries cloudCover =
        filled(series(Panel::CloudCover, CloudCover, Area, cloud, 1.4, "total", "общая облачность"),
               withAlpha(cloud, 200), withAlpha(cloud, 90));
    cloudCover.lineColour = cloud.darker(140);
    // In the order of ChartSeriesKind.
    return {
        series(Panel::Temperature, Temperature, Line, QColor(0xd7, 0x30, 0x1f), 2.4, "2 m",
               "температура воздуха на высоте 2 м"),
        series(Panel::Temperature, DewPoint, DashedLine, QColor(0x2b, 0x8c, 0x3e), 1.6, "dew point",
               "точка росы: чем ближе к ней, тем влажнее"),
        series(Panel::Temperature, Freezing, Line, QColor(0x21, 0x66, 0xac), 1.2, "",
               "уровень 0 °C"),
        series(Panel::Precipitation, Rain, Bars, QColor(0x2b, 0x7b, 0xba), 0, "rain",
               "дождь, мм за час"),
        series(Panel::Precipitation, Snow, Bars, QColor(0x9e, 0xc4, 0xe6), 0, "snow",
               "снег, мм воды за час"),
        series(Panel::Pressure, Pressure, Line, QColor(0x6a, 0x3d, 0x9a), 2.2, "MSLP",
               "давление на уровне моря"),
        series(Panel::Wind, Wind, Line, wind, 2.2, "10 m", "средний ветер на высоте 10 м"),
        filled(series(Panel::Wind, Gusts, Band, gusts, 1.4, "gusts", "порывы ветра"),
               withAlpha(gusts, 55), withAlpha(gusts, 55)),
        series(Panel::Wind, WindDirection, Arrows, wind, 1.3, "", "куда дует ветер"),
        cloudCover,
    };
}

// The list is created once and lives until the program ends, so references into it stay valid.
const QList<ChartSeries> &allSeries()
{
    static const QList<ChartSeries> series = makeSeries();
    return series;
}

// Must stay in the order of ChartPanelKind, since panels are appended in this order and fetched by
// index. The weights add up to 11.
constexpr std::array<PanelRecipe, 5> Recipes{{
    {ChartPanelKind::Temperature, 3, "Температура, °C", "Temperature [°C]"},
    {ChartPanelKind::Precipitation, 2, "Осадки, мм", "Precipitation [mm/h]"},
    {ChartPanelKind::Pressure, 2, "Давление, гПа", "Sea level pressure [hPa]"},
    {ChartPanelKind::Wind, 2, "Ветер, м/с", "Wind speed and gusts [m/s]"},
    {ChartPanelKind::CloudCover, 2, "Облачность, %", "Cloud cover [%]"},
}};

} // namespace

// All plots share the same left edge and width, so the first panel stands for every one. At a
// picture width of 746 the plot is 690 wide: hour 0 lies at 46 and the final hour at 736. Needs a
// layout that already has its panels.
double ChartLayout::hourX(double hour) const
{
    const QRect plot = panels.constFirst().plotRect;
    return plot.left() + hour * plot.width() / Hours;
}

const ChartPanel &ChartLayout::panel(ChartPanelKind kind) const
{
    return panels.at(static_cast<int>(kind));
}

const ChartSeries &chartSeries(ChartSeriesKind kind)
{
    return allSeries().at(static_cast<int>(kind));
}

// Sized in pixels, not points, so text fits the fixed pixel heights of the layout whatever the
// screen's resolution.
QFont chartFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

ChartLayout chartLayout(int width, int height)
{
    ChartLayout layout;
    layout.size = QSize(width, height);
    layout.banner = QRect(0, 0, width, ChartLayout::BannerHeight);
    layout.timeHeader = QRect(AxisWidth, ChartLayout::BannerHeight, width - AxisWidth - RightMargin,
                              TimeHeaderHeight);
    layout.timeFooter = QRect(AxisWidth, height - TimeFooterHeight, width - AxisWidth - RightMargin,
                              TimeFooterHeight);

    // QRect's bottom is the last row inside the rectangle, hence the added 1 for the first free
    // row.
    const int top = layout.timeHeader.bottom() + 1;
    const int bottom = layout.timeFooter.top();
    layout.axisStrip = QRect(0, top, AxisWidth, bottom - top);

    int totalWeight = 0;
    for (const PanelRecipe &recipe : Recipes)
        totalWeight += recipe.weight;
    // Captions and gaps take 5 * (17 + 5) = 110 pixels, whatever the height.
    const int fixed = int(Recipes.size()) * (CaptionHeight + PanelGap);
    // The plots get at least 50 pixels together, which keeps their heights positive in a very low
    // picture.
    const int plotSpace = std::max(int(Recipes.size()) * 10, bottom - top - fixed);

    // Distribute the plot heights by weight; the last panel takes the rounding remainder so the
    // panels end exactly on the time footer.
    int y = top;
    int used = 0;
    for (size_t i = 0; i < Recipes.size(); ++i) {
        const PanelRecipe &recipe = Recipes[i];
        // With 450 pixels to share, integer division gives 122, 81, 81 and 81, and the last panel
        // takes the remaining 85 instead of 81.
        const int plotHeight =
            i + 1 == Recipes.size() ? plotSpace - used : plotSpace * recipe.weight / totalWeight;
        used += plotHeight;
        ChartPanel panel;
        panel.kind = recipe.kind;
        panel.caption = QString::fromUtf8(recipe.caption);
        panel.serviceCaption = QString::fromUtf8(recipe.serviceCaption);
        for (const ChartSeries &series : allSeries()) {
            if (series.panel == recipe.kind)
                panel.series.append(series);
        }
        // The gap lies above each panel, the first included, and belongs to no frame.
        y += PanelGap;
        panel.frame = QRect(0, y, width, CaptionHeight + plotHeight);
        panel.captionRect = QRect(AxisWidth, y, width - AxisWidth - RightMargin, CaptionHeight);
        panel.plotRect =
            QRect(AxisWidth, y + CaptionHeight, width - AxisWidth - RightMargin, plotHeight);
        // Has the plot's top and height, so that axis labels line up with the values beside them.
        panel.axisRect = QRect(0, panel.plotRect.top(), AxisWidth, plotHeight);
        layout.panels.append(panel);
        y += CaptionHeight + plotHeight;
    }
    return layout;
}
