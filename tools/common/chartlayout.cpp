#include "chartlayout.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {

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
    std::initializer_list<ChartSeriesKind> series;
};

QColor withAlpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QList<ChartSeries> makeSeries()
{
    const QColor temperature(0xd7, 0x30, 0x1f);
    const QColor dewPoint(0x2b, 0x8c, 0x3e);
    const QColor freezing(0x21, 0x66, 0xac);
    const QColor rain(0x2b, 0x7b, 0xba);
    const QColor snow(0x9e, 0xc4, 0xe6);
    const QColor pressure(0x6a, 0x3d, 0x9a);
    const QColor wind(0x1f, 0x4e, 0x79);
    const QColor gusts(0xf0, 0x8c, 0x2a);
    const QColor cloud(0x8a, 0x96, 0xa2);
    const auto text = [](const char *utf8) { return QString::fromUtf8(utf8); };
    // In the order of ChartSeriesKind.
    return {
        {ChartSeriesKind::Temperature, SeriesMark::Line, temperature, temperature, 2.4, {}, {},
         text("2 m"), text("температура воздуха на высоте 2 м")},
        {ChartSeriesKind::DewPoint, SeriesMark::DashedLine, dewPoint, dewPoint, 1.6, {}, {},
         text("dew point"), text("точка росы: чем ближе к ней, тем влажнее")},
        {ChartSeriesKind::Freezing, SeriesMark::Line, freezing, freezing, 1.2, {}, {}, {},
         text("уровень 0 °C")},
        {ChartSeriesKind::Rain, SeriesMark::Bars, rain, {}, 0, {}, {}, text("rain"),
         text("дождь, мм за час")},
        {ChartSeriesKind::Snow, SeriesMark::Bars, snow, {}, 0, {}, {}, text("snow"),
         text("снег, мм воды за час")},
        {ChartSeriesKind::Pressure, SeriesMark::Line, pressure, pressure, 2.2, {}, {},
         text("MSLP"), text("давление на уровне моря")},
        {ChartSeriesKind::Wind, SeriesMark::Line, wind, wind, 2.2, {}, {}, text("10 m"),
         text("средний ветер на высоте 10 м")},
        {ChartSeriesKind::Gusts, SeriesMark::Band, gusts, gusts, 1.4, withAlpha(gusts, 55),
         withAlpha(gusts, 55), text("gusts"), text("порывы ветра")},
        {ChartSeriesKind::WindDirection, SeriesMark::Arrows, wind, wind, 1.3, {}, {}, {},
         text("куда дует ветер")},
        {ChartSeriesKind::CloudCover, SeriesMark::Area, cloud, cloud.darker(140), 1.4,
         withAlpha(cloud, 200), withAlpha(cloud, 90), text("total"),
         text("общая облачность")},
    };
}

const QList<ChartSeries> &allSeries()
{
    static const QList<ChartSeries> series = makeSeries();
    return series;
}

constexpr std::array<PanelRecipe, 5> Recipes{{
    {ChartPanelKind::Temperature, 3, "Температура, °C", "Temperature [°C]",
     {ChartSeriesKind::Temperature, ChartSeriesKind::DewPoint, ChartSeriesKind::Freezing}},
    {ChartPanelKind::Precipitation, 2, "Осадки, мм", "Precipitation [mm/h]",
     {ChartSeriesKind::Rain, ChartSeriesKind::Snow}},
    {ChartPanelKind::Pressure, 2, "Давление, гПа", "Sea level pressure [hPa]",
     {ChartSeriesKind::Pressure}},
    {ChartPanelKind::Wind, 2, "Ветер, м/с", "Wind speed and gusts [m/s]",
     {ChartSeriesKind::Wind, ChartSeriesKind::Gusts, ChartSeriesKind::WindDirection}},
    {ChartPanelKind::CloudCover, 2, "Облачность, %", "Cloud cover [%]",
     {ChartSeriesKind::CloudCover}},
}};

} // namespace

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

    const int top = layout.timeHeader.bottom() + 1;
    const int bottom = layout.timeFooter.top();
    layout.axisStrip = QRect(0, top, AxisWidth, bottom - top);

    int totalWeight = 0;
    for (const PanelRecipe &recipe : Recipes)
        totalWeight += recipe.weight;
    const int fixed = int(Recipes.size()) * (CaptionHeight + PanelGap);
    const int plotSpace = std::max(int(Recipes.size()) * 10, bottom - top - fixed);

    // Distribute the plot heights by weight; the last panel takes the rounding remainder so the
    // panels end exactly on the time footer.
    int y = top;
    int used = 0;
    for (size_t i = 0; i < Recipes.size(); ++i) {
        const PanelRecipe &recipe = Recipes[i];
        const int plotHeight =
            i + 1 == Recipes.size() ? plotSpace - used : plotSpace * recipe.weight / totalWeight;
        used += plotHeight;
        ChartPanel panel;
        panel.kind = recipe.kind;
        panel.caption = QString::fromUtf8(recipe.caption);
        panel.serviceCaption = QString::fromUtf8(recipe.serviceCaption);
        for (const ChartSeriesKind series : recipe.series)
            panel.series.append(chartSeries(series));
        y += PanelGap;
        panel.frame = QRect(0, y, width, CaptionHeight + plotHeight);
        panel.captionRect = QRect(AxisWidth, y, width - AxisWidth - RightMargin, CaptionHeight);
        panel.plotRect =
            QRect(AxisWidth, y + CaptionHeight, width - AxisWidth - RightMargin, plotHeight);
        panel.axisRect = QRect(0, panel.plotRect.top(), AxisWidth, plotHeight);
        layout.panels.append(panel);
        y += CaptionHeight + plotHeight;
    }
    return layout;
}
