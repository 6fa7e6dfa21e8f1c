// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "chartrenderer.h"

#include "chartlayout.h"
#include "forecastpage.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace standin {

namespace {

// Draws a made-up 48-hour meteogram that depends on nothing but its arguments. Row, column and run
// stamp are hashed into a seed, a random generator started from it fills the hourly series of a
// Forecast, and Painter puts them on the rectangles of a ChartLayout. A panel method first picks
// its value scale, then paints background, grid, data, frame and caption in that order, since
// later strokes cover earlier ones. The series share one index, the hours since the run's start,
// and the panels share one time axis.
constexpr int Points = ChartLayout::Hours + 1; // one value per hour, both ends included
using Series = std::array<double, Points>;

constexpr double Pi = std::numbers::pi;

// Colours and the series' look come from the shared chart definition, which the legend and the
// masks draw from too.
using namespace chartcolours;

// Equal arguments give equal seeds and so equal charts. The generator's seed is 32 bits wide, so
// the low half of this hash is what tells charts apart.
quint64 seedOf(int row, int col, const QString &fdate)
{
    // FNV-1a: stable across runs and platforms, unlike qHash with its per-process seed.
    quint64 hash = 1469598103934665603ULL;
    // The separators keep neighbouring numbers apart: row 1, column 23 gives "1|23|" and row 12,
    // column 3 gives "12|3|", where plain joining would give "123" for both.
    const QByteArray key =
        QByteArray::number(row) + '|' + QByteArray::number(col) + '|' + fdate.toUtf8();
    for (const char c : key) {
        // Whether char is signed depends on the platform. Without the cast, a byte above 127 could
        // be sign-extended and change the upper bits too.
        hash ^= static_cast<unsigned char>(c);
        // Overflow is part of the hash: unsigned multiplication wraps modulo 2^64.
        hash *= 1099511628211ULL;
    }
    return hash;
}

// A smooth random wiggle: a few sines with random periods and phases, about -1..1.
class Wiggle
{
public:
    // Takes six numbers from the generator, a period of 10 to 50 hours and a phase for each of the
    // three terms. Building another Wiggle therefore shifts what later draws receive.
    explicit Wiggle(QRandomGenerator &rng)
    {
        for (auto &term : m_terms) {
            term.period = 10.0 + rng.generateDouble() * 40.0;
            term.phase = rng.generateDouble() * 2 * Pi;
        }
    }

    [[nodiscard]] double at(double hour) const
    {
        double sum = 0;
        for (const auto &term : m_terms)
            sum += std::sin(2 * Pi * hour / term.period + term.phase);
        // The mean of the three sines lies within -1..1 but seldom gets near the ends, as the
        // terms rarely peak together. The factor stretches it, with 1.6 as the outer bound.
        return sum / double(m_terms.size()) * 1.6;
    }

private:
    struct Term
    {
        double period = 1;
        double phase = 0;
    };
    std::array<Term, 3> m_terms;
};

// Weather at one grid point, with entry h of each series standing for h hours after start. The
// arrays have 49 entries, so that both ends of the 48 hours have a value.
struct Forecast
{
    QDateTime start;
    Series temperature{};
    Series dewPoint{};
    Series precipitation{}; // mm in the hour that ends at the point
    Series pressure{};
    Series wind{};
    Series gusts{};
    Series windDirection{}; // degrees the wind blows from
    Series cloudCover{};
};

// Invents the weather from one generator whose draws are used in a fixed order. Adding, removing
// or moving a draw changes the values drawn after it, and with them the charts for existing
// arguments.
Forecast makeForecast(int row, int col, const QString &fdate)
{
    Forecast f;
    // A stamp that cannot be parsed gives a run starting at midnight on 1 January 2000. Its text
    // still goes into the seed.
    f.start = parseRunStamp(fdate).value_or(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC));
    QRandomGenerator rng(seedOf(row, col, fdate));
    const auto uniform = [&rng](double low, double high) {
        return low + rng.generateDouble() * (high - low);
    };

    // Weather systems passing by: each brings rain, cloud, a pressure dip and wind.
    struct Front
    {
        double centre, width, intensity;
    };
    QList<Front> fronts;
    // With no front both influences below are 0 throughout, which leaves the whole chart dry.
    const int frontCount = int(rng.bounded(4)); // 0..3
    for (int i = 0; i < frontCount; ++i)
        fronts.append({uniform(2, 46), uniform(2.5, 6), uniform(0.4, 2.8)});
    // Sums a bell curve for each front, with the full intensity at its centre and about 37 % of it
    // one width away. The second argument stretches the curve: for a width of 5 hours that point
    // lies 5 hours out at 1.0 and 11 hours out at 2.2.
    const auto frontInfluence = [&fronts](double hour, double widen) {
        double sum = 0;
        for (const Front &front : fronts) {
            const double d = (hour - front.centre) / (front.width * widen);
            sum += front.intensity * std::exp(-d * d);
        }
        return sum;
    };

    const int dayOfYear = f.start.date().dayOfYear();
    const double season = -std::cos(2 * Pi * (dayOfYear - 15) / 365.0); // -1 January, 1 July
    // Lower in winter and for higher rows, slightly higher for higher columns. In mid-January, row
    // 430 and column 240 give 7 - 11 - 2 + 0 = -6 before the random part of up to 4 degrees either
    // way.
    const double base =
        7.0 + 11.0 * season - (row - 330) * 0.02 + (col - 240) * 0.01 + uniform(-4, 4);
    // Half of the daily swing: 4 to 7 degrees in the warm half of the year, 2 to 5 in the cold
    // one.
    const double amplitude = (season > 0 ? 4.0 : 2.0) + uniform(0, 3);
    const double drift = uniform(-6, 6);
    // Basic gap between temperature and dew point, at least 1.5 degrees. The loop scales it by no
    // less than 0.15, so the dew point stays at least 0.225 below the temperature even in heavy
    // rain.
    const double spread = uniform(1.5, 4) + 2.0 * std::max(0.0, season);
    const double basePressure = 1013 + uniform(-14, 14);
    const double pressureDrift = uniform(-8, 8);
    const double baseWind = uniform(1.5, 6);
    const double baseDirection = uniform(0, 360);
    const double veer = uniform(-90, 90);
    const double baseCloud = uniform(5, 75);

    // The declarations draw from the generator one after the other, so their order belongs to the
    // fixed sequence too.
    const Wiggle temperatureWiggle(rng), pressureWiggle(rng), windWiggle(rng), cloudWiggle(rng);
    for (int h = 0; h < Points; ++h) {
        // Wraps past midnight: a run starting at 18 has reached 28 - 24 = 4 o'clock at h = 10.
        const double utcHour = std::fmod(f.start.time().hour() + h, 24.0);
        // Runs from -1 at 03 UTC through 0 at 09 to 1 at 15, so the warmest time is mid-afternoon.
        const double diurnal = -std::cos(2 * Pi * (utcHour - 3) / 24.0); // low at dawn
        const double wet = frontInfluence(h, 1.0);
        // The same fronts, spread wider: cloud, wind and falling pressure arrive before the rain
        // and outlast it, while rain itself follows the narrow curve.
        const double wide = frontInfluence(h, 2.2);

        f.temperature[h] = base + amplitude * diurnal + drift * h / 48.0 +
                           1.5 * temperatureWiggle.at(h) - 1.2 * wet;
        // Dry afternoons, near-saturated air in rain and at night.
        f.dewPoint[h] = f.temperature[h] -
                        spread * (1.0 + 0.8 * std::max(0.0, diurnal)) * std::max(0.15, 1.0 - wide);
        f.pressure[h] =
            basePressure + pressureDrift * h / 48.0 + 2.0 * pressureWiggle.at(h) - 7.0 * wide;
        // The floor keeps the speed above zero even when the wiggle outweighs the base wind.
        f.wind[h] = std::max(0.3, baseWind + 1.2 * std::max(0.0, diurnal) + 1.5 * windWiggle.at(h) +
                                      3.0 * wide);
        // At least 1.4 times the wind plus 1, so the gust curve lies above the wind curve at every
        // hour. The band drawn between the two and the scale taken from the gusts both count on
        // that.
        f.gusts[h] = f.wind[h] * (1.4 + 0.2 * std::max(0.0, diurnal)) + 1.0 + 2.0 * wet;
        f.windDirection[h] =
            std::fmod(baseDirection + veer * h / 48.0 + 360.0 + 40.0 * wide, 360.0);
        // Limiting the influence to 1 caps a front's share at 70, and the clamp keeps the sum a
        // percentage.
        f.cloudCover[h] = std::clamp(
            baseCloud + 25.0 * cloudWiggle.at(h) + 70.0 * std::min(1.0, wide), 0.0, 100.0);
        // The offset makes hours with little influence dry. With wet at 1 and a draw of 0.2 the
        // result is 0.76 - 0.15 = 0.61, rounded to 0.6 mm; with wet at 0.1 even the highest draw
        // stays below zero. The draw happens for hour 0 as well, whose amount is then set to 0
        // because no hour of the chart ends there.
        const double rain = wet * (0.6 + 0.8 * rng.generateDouble()) - 0.15;
        f.precipitation[h] = h == 0 ? 0.0 : std::max(0.0, std::round(rain * 10) / 10);
    }
    return f;
}

// A value axis whose ends are multiples of its step, so that counting up from low meets high. The
// span must not be zero, because Painter::y divides by it.
struct Scale
{
    double low = 0;
    double high = 1;
    double step = 1;
};

// Value range with round tick marks that covers [low, high] with about `ticks` intervals.
Scale niceScale(double low, double high, int ticks, double minimumSpan)
{
    // Widens a narrow range about its middle: 3 to 5 with a minimum of 6 becomes 1 to 7. This also
    // keeps nearly constant series from filling the panel with noise, and a positive minimum keeps
    // zero out of the logarithm below.
    if (high - low < minimumSpan) {
        const double middle = (low + high) / 2;
        low = middle - minimumSpan / 2;
        high = middle + minimumSpan / 2;
    }
    // For 2.3 to 17.8 in 5 intervals this is 3.1, with a magnitude of 1. The loop passes over 1, 2
    // and 2.5 and stops at 5, and the result is 0 to 20 in steps of 5.
    const double rough = (high - low) / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    // The factors must stay in ascending order, since the first one large enough wins. The last is
    // sufficient because the rough step is less than ten times its magnitude.
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= rough)
            break;
    }
    // Rounds both ends outwards so that no value falls off the scale. The number of intervals can
    // therefore differ from the one asked for.
    return {std::floor(low / step) * step, std::ceil(high / step) * step, step};
}

QFont font(int pixelSize, bool bold = false)
{
    return chartFont(pixelSize, bold);
}

// Keeps a QPainter open on the image and references to the layout and the forecast, so those three
// must outlive it. Pen, brush and font carry over from one method to the next, which is why the
// methods set what they need before drawing.
class Painter
{
public:
    Painter(QImage &image, const ChartLayout &layout, const Forecast &forecast)
        : m_p(&image)
        , m_layout(layout)
        , m_f(forecast)
    {
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.setRenderHint(QPainter::TextAntialiasing);
    }

    void banner(int row, int col, const QString &fdate);
    void timeAxis();
    void temperature();
    void precipitation();
    void pressure();
    void wind();
    void cloudCover();

private:
    [[nodiscard]] double x(double hour) const { return m_layout.hourX(hour); }
    // Maps low to the plot's lower edge and high to its top. QRect::bottom() is one less than top
    // plus height, hence the + 1. With a top of 100, a height of 80 and a scale of 0 to 20, the
    // value 5 lands at 180 - 0.25 * 80 = 160.
    [[nodiscard]] static double y(const QRect &plot, const Scale &scale, double value)
    {
        return plot.bottom() + 1 - (value - scale.low) / (scale.high - scale.low) * plot.height();
    }
    [[nodiscard]] QPolygonF line(const QRect &plot, const Scale &scale, const Series &series) const;
    void panelBackground(const ChartPanel &panel);
    void valueGrid(const ChartPanel &panel, const Scale &scale, int decimals);
    void caption(const ChartPanel &panel);
    void panelFrame(const ChartPanel &panel);

    QPainter m_p;
    const ChartLayout &m_layout;
    const Forecast &m_f;
};

QPolygonF Painter::line(const QRect &plot, const Scale &scale, const Series &series) const
{
    QPolygonF polygon;
    for (int h = 0; h < Points; ++h)
        polygon.append(QPointF(x(h), y(plot, scale, series[h])));
    return polygon;
}

// Emblem and text sit at fixed pixel positions that fit the banner's 120 rows, the last text line
// ending at 110. Only the gradient and the text widths follow the chart's size.
void Painter::banner(int row, int col, const QString &fdate)
{
    const QRect r = m_layout.banner;
    QLinearGradient gradient(r.topLeft(), r.topRight());
    gradient.setColorAt(0, QColor(0x0b, 0x35, 0x5c));
    gradient.setColorAt(1, QColor(0x1d, 0x6f, 0xa3));
    m_p.fillRect(r, gradient);

    // A small sun-and-cloud emblem.
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(QColor(0xff, 0xc8, 0x3d));
    // The sun goes first so that the cloud, made of three ellipses on a rounded base, covers part
    // of it.
    m_p.drawEllipse(QPointF(44, 46), 20, 20);
    m_p.setBrush(QColor(0xf4, 0xf7, 0xfa));
    m_p.drawEllipse(QPointF(38, 64), 16, 13);
    m_p.drawEllipse(QPointF(56, 58), 18, 16);
    m_p.drawEllipse(QPointF(72, 66), 13, 11);
    m_p.drawRoundedRect(QRectF(26, 64, 58, 14), 7, 7);

    const int textLeft = 104;
    m_p.setPen(Qt::white);
    m_p.setFont(font(26, true));
    m_p.drawText(QRect(textLeft, 14, r.width() - textLeft - 12, 34),
                 Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Meteogram UM 4 km"));

    // For a stamp that cannot be parsed the banner says "unknown", with the raw text still shown
    // in brackets beside it.
    const std::optional<QDateTime> run = parseRunStamp(fdate);
    const QString runText =
        run ? run->toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC")
            : QStringLiteral("unknown");
    m_p.setFont(font(13));
    m_p.setPen(QColor(0xd6, 0xe8, 0xf5));
    m_p.drawText(QRect(textLeft, 52, r.width() - textLeft - 12, 20),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Model run: %1   (%2)").arg(runText, fdate));
    m_p.drawText(QRect(textLeft, 72, r.width() - textLeft - 12, 20),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("Grid point: row %1, col %2").arg(row).arg(col));
    m_p.setFont(font(11));
    m_p.setPen(QColor(0xa9, 0xc9, 0xe0));
    m_p.drawText(QRect(textLeft, 94, r.width() - textLeft - 12, 16),
                 Qt::AlignLeft | Qt::AlignVCenter,
                 QStringLiteral("48-hour forecast \u00b7 times in UTC \u00b7 local simulation"));
}

void Painter::timeAxis()
{
    const QRect header = m_layout.timeHeader;
    const QRect footer = m_layout.timeFooter;
    // Keeps the day names English whatever the system's language is.
    const QLocale english(QLocale::English);
    const int startHour = m_f.start.time().hour();

    // Day names centred over the part of each day that the chart shows.
    m_p.setPen(Ink);
    m_p.setFont(font(11, true));
    for (int h = 0; h < ChartLayout::Hours;) {
        // The hour at which the current UTC day ends, or the end of the chart. A run starting at
        // 18 gives the pieces 0 to 6, 6 to 30 and 30 to 48. The result is at least h + 1, so the
        // loop, which has no step of its own, moves on.
        const int dayEnd = std::min(ChartLayout::Hours, h + 24 - (startHour + h) % 24);
        const QDate date = m_f.start.addSecs(h * 3600).date();
        const QRectF span(x(h), header.top() + 2, x(dayEnd) - x(h), 15);
        // A short piece of a day at either end has no room for its name and goes without.
        if (span.width() > 60) {
            m_p.drawText(span, Qt::AlignCenter,
                         english.toString(date, QStringLiteral("ddd dd.MM")));
        }
        h = dayEnd;
    }

    m_p.setFont(font(10));
    m_p.setPen(MutedInk);
    for (int h = 0; h <= ChartLayout::Hours; ++h) {
        const int hour = (startHour + h) % 24;
        // Labels follow the clock, not the distance from the start: a run starting at 03 gets its
        // first one, 06, at h = 3.
        if (hour % 6 != 0)
            continue;
        const QString label = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        m_p.drawText(QRectF(x(h) - 15, header.top() + 18, 30, 14), Qt::AlignCenter, label);
        m_p.drawText(QRectF(x(h) - 15, footer.top() + 2, 30, 14), Qt::AlignCenter, label);
    }
    m_p.setFont(font(10, true));
    m_p.drawText(QRect(0, header.top() + 2, m_layout.axisStrip.width() - 4, 15),
                 Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("UTC"));
}

// Has to come first in a panel because it fills the whole plot. Night shading goes by hour
// intervals and so stops before the last hour, while the vertical lines include both ends.
void Painter::panelBackground(const ChartPanel &panel)
{
    const QRect plot = panel.plotRect;
    m_p.fillRect(plot, Qt::white);
    const int startHour = m_f.start.time().hour();
    for (int h = 0; h < ChartLayout::Hours; ++h) {
        const int hour = (startHour + h) % 24;
        if (hour < 6 || hour >= 18)
            m_p.fillRect(QRectF(x(h), plot.top(), x(h + 1) - x(h), plot.height()), Night);
    }
    for (int h = 0; h <= ChartLayout::Hours; ++h) {
        const int hour = (startHour + h) % 24;
        if (hour % 3 != 0)
            continue;
        // Midnight is also a multiple of 6, and multiples of 6 are multiples of 3, so the tests
        // run from the rarest to the most frequent.
        QColor colour = hour == 0 ? Midnight : hour % 6 == 0 ? GridMajor : GridMinor;
        m_p.setPen(QPen(colour, 1));
        // A one-pixel line centred on half a pixel covers exactly one column. On a whole
        // coordinate, antialiasing would smear it over two.
        const double lineX = std::round(x(h)) + 0.5;
        m_p.drawLine(QPointF(lineX, plot.top()), QPointF(lineX, plot.bottom() + 1));
    }
}

void Painter::valueGrid(const ChartPanel &panel, const Scale &scale, int decimals)
{
    const QRect plot = panel.plotRect;
    m_p.setFont(font(10));
    // Repeated addition gathers rounding errors, so the loop runs half a step past the top to make
    // sure that the last label appears.
    for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
        const double lineY = std::round(y(plot, scale, v)) + 0.5;
        m_p.setPen(QPen(GridMajor, 1, Qt::DotLine));
        // The lowest and highest values get a label but no line, as the panel's frame runs there.
        if (v > scale.low + scale.step / 2 && v < scale.high - scale.step / 2)
            m_p.drawLine(QPointF(plot.left(), lineY), QPointF(plot.right() + 1, lineY));
        m_p.setPen(MutedInk);
        const QRectF label(panel.axisRect.left(), lineY - 7, panel.axisRect.width() - 6, 14);
        // A value that should be zero can come out as a tiny negative number and would be printed
        // as "-0".
        m_p.drawText(label, Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(std::abs(v) < 1e-9 ? 0.0 : v, 'f', decimals));
    }
}

void Painter::caption(const ChartPanel &panel)
{
    QList<std::pair<QString, QColor>> legend;
    for (const ChartSeries &series : panel.series) {
        if (!series.key.isEmpty())
            legend.append({series.key, series.colour});
    }
    const QRect r = panel.captionRect;
    m_p.setFont(font(CaptionTitlePixelSize, true));
    m_p.setPen(Ink);
    m_p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, panel.serviceCaption);

    // Legend entries right-aligned: a short line in the series colour, then its name.
    m_p.setFont(font(CaptionKeyPixelSize));
    const QFontMetrics metrics(m_p.font());
    double right = r.right() - 2;
    // Entries are placed from the right edge inwards, so the list is walked backwards to read in
    // its own order from left to right.
    for (auto it = legend.crbegin(); it != legend.crend(); ++it) {
        const int textWidth = metrics.horizontalAdvance(it->first);
        m_p.setPen(MutedInk);
        m_p.drawText(QRectF(right - textWidth, r.top(), textWidth, r.height()),
                     Qt::AlignRight | Qt::AlignVCenter, it->first);
        right -= textWidth + 4;
        m_p.setPen(QPen(it->second, 2.5));
        const double lineY = r.center().y() + 0.5;
        m_p.drawLine(QPointF(right - 14, lineY), QPointF(right, lineY));
        right -= 26;
    }
}

// Called after the data so that the border stays visible over bars and curves. The inset of half a
// pixel puts the line on the plot's outermost pixels, and clearing the brush keeps the rectangle
// from being filled over the data.
void Painter::panelFrame(const ChartPanel &panel)
{
    m_p.setBrush(Qt::NoBrush);
    m_p.setPen(QPen(Frame, 1));
    m_p.drawRect(QRectF(panel.plotRect).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Painter::temperature()
{
    const ChartPanel &panel = m_layout.panel(ChartPanelKind::Temperature);
    const QRect plot = panel.plotRect;
    // These two are the dew point's extremes; the temperature's are merged in below so that both
    // curves share one scale.
    const auto [tMin, tMax] = std::minmax_element(m_f.dewPoint.begin(), m_f.dewPoint.end());
    const double low =
        std::min(*tMin, *std::min_element(m_f.temperature.begin(), m_f.temperature.end()));
    const double high =
        std::max(*tMax, *std::max_element(m_f.temperature.begin(), m_f.temperature.end()));
    const Scale scale = niceScale(low - 0.5, high + 0.5, 5, 6);
    panelBackground(panel);
    valueGrid(panel, scale, 0);
    // Drawn when zero lies strictly inside the scale. At either end it would coincide with the
    // frame.
    if (scale.low < 0 && scale.high > 0) {
        const ChartSeries &freezing = chartSeries(ChartSeriesKind::Freezing);
        m_p.setPen(QPen(freezing.lineColour, freezing.lineWidth));
        const double zeroY = y(plot, scale, 0);
        m_p.drawLine(QPointF(plot.left(), zeroY), QPointF(plot.right() + 1, zeroY));
    }
    // The clip is confined to the curves by save and restore. Left in place, it would cut off the
    // caption, which lies above the plot.
    m_p.save();
    m_p.setClipRect(plot);
    const ChartSeries &dewPoint = chartSeries(ChartSeriesKind::DewPoint);
    m_p.setPen(QPen(dewPoint.lineColour, dewPoint.lineWidth, Qt::DashLine));
    m_p.drawPolyline(line(plot, scale, m_f.dewPoint));
    const ChartSeries &temperature = chartSeries(ChartSeriesKind::Temperature);
    m_p.setPen(QPen(temperature.lineColour, temperature.lineWidth, Qt::SolidLine, Qt::RoundCap,
                    Qt::RoundJoin));
    m_p.drawPolyline(line(plot, scale, m_f.temperature));
    m_p.restore();
    panelFrame(panel);
    caption(panel);
}

void Painter::precipitation()
{
    const ChartPanel &panel = m_layout.panel(ChartPanelKind::Precipitation);
    const QRect plot = panel.plotRect;
    const double most = *std::max_element(m_f.precipitation.begin(), m_f.precipitation.end());
    // A dry forecast still gets a scale of 0 to 1 in steps of 0.5, because the maximum is taken as
    // at least 1.
    const Scale scale = niceScale(0, std::max(1.0, most), 3, 1);
    panelBackground(panel);
    // Steps below 1 need a decimal, or 0.5 would be labelled as a whole number.
    valueGrid(panel, scale, scale.step < 1 ? 1 : 0);
    m_p.setPen(Qt::NoPen);
    // Starts at 1 because an amount belongs to the hour before its point: the bar for h fills the
    // space from h - 1 to h, less one pixel on each side.
    for (int h = 1; h < Points; ++h) {
        const double amount = m_f.precipitation[h];
        if (amount <= 0)
            continue;
        // The temperature at the end of the hour decides the bar's colour, with snow below 0.5
        // degrees. An hour is drawn as rain or as snow, not as a mixture.
        const bool snow = m_f.temperature[h] < 0.5;
        m_p.setBrush(chartSeries(snow ? ChartSeriesKind::Snow : ChartSeriesKind::Rain).colour);
        const double top = y(plot, scale, amount);
        m_p.drawRect(QRectF(x(h - 1) + 1, top, x(h) - x(h - 1) - 2, plot.bottom() + 1 - top));
    }
    panelFrame(panel);
    caption(panel);
}

void Painter::pressure()
{
    const ChartPanel &panel = m_layout.panel(ChartPanelKind::Pressure);
    const QRect plot = panel.plotRect;
    const auto [pMin, pMax] = std::minmax_element(m_f.pressure.begin(), m_f.pressure.end());
    // Half a unit of room on both sides, and a span of at least 6 so that small changes do not
    // look like a storm.
    const Scale scale = niceScale(*pMin - 0.5, *pMax + 0.5, 3, 6);
    panelBackground(panel);
    valueGrid(panel, scale, 0);
    m_p.save();
    m_p.setClipRect(plot);
    const ChartSeries &pressure = chartSeries(ChartSeriesKind::Pressure);
    m_p.setPen(
        QPen(pressure.lineColour, pressure.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.drawPolyline(line(plot, scale, m_f.pressure));
    m_p.restore();
    panelFrame(panel);
    caption(panel);
}

void Painter::wind()
{
    const ChartPanel &panel = m_layout.panel(ChartPanelKind::Wind);
    const QRect plot = panel.plotRect;
    // The gusts exceed the wind throughout, so their maximum covers both curves. With a maximum of
    // 10, the 30 % of headroom gives 13, and the scale ends at 15.
    const double most = *std::max_element(m_f.gusts.begin(), m_f.gusts.end());
    // Headroom above the gusts for the direction arrows.
    const Scale scale = niceScale(0, most * 1.3, 3, 5);
    panelBackground(panel);
    valueGrid(panel, scale, 0);

    m_p.save();
    m_p.setClipRect(plot);
    QPolygonF band = line(plot, scale, m_f.gusts);
    const QPolygonF speed = line(plot, scale, m_f.wind);
    // The outline runs along the gusts from left to right and back along the wind from right to
    // left. Appending the wind forwards would make the polygon cross itself.
    for (auto it = speed.crbegin(); it != speed.crend(); ++it)
        band.append(*it);
    const ChartSeries &gusts = chartSeries(ChartSeriesKind::Gusts);
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(gusts.fillTop);
    m_p.drawPolygon(band);
    m_p.setBrush(Qt::NoBrush);
    m_p.setPen(QPen(gusts.lineColour, gusts.lineWidth));
    m_p.drawPolyline(line(plot, scale, m_f.gusts));
    const ChartSeries &wind = chartSeries(ChartSeriesKind::Wind);
    m_p.setPen(QPen(wind.lineColour, wind.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    m_p.drawPolyline(speed);

    // Arrows every three hours pointing where the wind blows to.
    const ChartSeries &arrows = chartSeries(ChartSeriesKind::WindDirection);
    m_p.setPen(QPen(arrows.lineColour, arrows.lineWidth));
    m_p.setBrush(arrows.colour);
    const double arrowY = plot.top() + 9;
    // From hour 3 to hour 45, which leaves out both ends, where half an arrow would be clipped.
    for (int h = 3; h < ChartLayout::Hours; h += 3) {
        m_p.save();
        m_p.translate(x(h), arrowY);
        // The series holds where the wind comes from, and the half turn makes the arrow show where
        // it goes. A west wind of 270 gives 450, the same as 90 degrees clockwise, so the arrow
        // points right. Save and restore around it let the next arrow start from the untransformed
        // plot.
        m_p.rotate(m_f.windDirection[h] + 180); // 0 degrees: an arrow pointing up (north)
        m_p.drawLine(QPointF(0, 6), QPointF(0, -3));
        m_p.drawPolygon(QPolygonF{QPointF(0, -7), QPointF(-3.5, -1.5), QPointF(3.5, -1.5)});
        m_p.restore();
    }
    m_p.restore();
    panelFrame(panel);
    caption(panel);
}

void Painter::cloudCover()
{
    const ChartPanel &panel = m_layout.panel(ChartPanelKind::CloudCover);
    const QRect plot = panel.plotRect;
    // Percentages have fixed ends, so charts can be compared directly. The values are clamped to
    // this range, so the points stay inside the plot without a clip.
    const Scale scale{0, 100, 50};
    panelBackground(panel);
    valueGrid(panel, scale, 0);

    QPolygonF area = line(plot, scale, m_f.cloudCover);
    // Two corners on the plot's lower edge close the curve into an area, right one first to carry
    // on from the last hour.
    area.append(QPointF(x(ChartLayout::Hours), plot.bottom() + 1));
    area.append(QPointF(x(0), plot.bottom() + 1));
    const ChartSeries &cloud = chartSeries(ChartSeriesKind::CloudCover);
    QLinearGradient gradient(0, plot.top(), 0, plot.bottom());
    gradient.setColorAt(0, cloud.fillTop);
    gradient.setColorAt(1, cloud.fillBottom);
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(gradient);
    m_p.drawPolygon(area);
    m_p.setBrush(Qt::NoBrush);
    m_p.setPen(QPen(cloud.lineColour, cloud.lineWidth));
    // The curve is stroked on its own, since a pen on the polygon would also draw its sides and
    // base.
    m_p.drawPolyline(line(plot, scale, m_f.cloudCover));
    panelFrame(panel);
    caption(panel);
}

} // namespace

// Layout and forecast are locals declared before the painter, which refers to them until it is
// destroyed. Banner, time axis and panels use separate rectangles of the layout, and what no
// rectangle covers stays white from the initial fill.
QImage renderChart(int row, int col, const QString &fdate, int width, int height)
{
    const ChartLayout layout = chartLayout(width, height);
    const Forecast forecast = makeForecast(row, col, fdate);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    Painter painter(image, layout, forecast);
    painter.banner(row, col, fdate);
    painter.timeAxis();
    painter.temperature();
    painter.precipitation();
    painter.pressure();
    painter.wind();
    painter.cloudCover();
    return image;
}

} // namespace standin
