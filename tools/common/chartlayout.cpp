#include "chartlayout.h"

#include <algorithm>
#include <array>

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
};

constexpr std::array<PanelRecipe, 5> Recipes{{
    {ChartPanelKind::Temperature, 3, "Температура, °C", "Temperature [°C]"},
    {ChartPanelKind::Precipitation, 2, "Осадки, мм", "Precipitation [mm/h]"},
    {ChartPanelKind::Pressure, 2, "Давление, гПа", "Sea level pressure [hPa]"},
    {ChartPanelKind::Wind, 2, "Ветер, м/с", "Wind speed and gusts [m/s]"},
    {ChartPanelKind::CloudCover, 2, "Облачность, %", "Cloud cover [%]"},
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
