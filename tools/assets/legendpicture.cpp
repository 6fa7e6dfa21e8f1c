// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "assetpictures.h"

#include "chartlayout.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <functional>
#include <numbers>

namespace assetpictures {

namespace {

using namespace chartcolours;

// Large type and generous spacing: the picture is shown stretched, often somewhat enlarged.
const QColor Paper(0xfd, 0xf9, 0xee); // the legend dialog's background
constexpr int Margin = 12;
constexpr int TitlePx = 21;
constexpr int HeadingPx = 17;
constexpr int TextPx = 14;
// The key column fixes where the explanations start: 12 + 46 + 10 = 68 pixels from the left, which
// leaves 176 for text in a picture 256 wide.
constexpr int KeyWidth = 46;
constexpr int KeyHeight = 24;
constexpr int KeyGap = 10; // between the key and its explanation
// Added after a row and taken back after the last one of a block, so that blocks are separated by
// BlockGap alone.
constexpr int RowGap = 9;
// The thin rule between blocks runs through the middle of this gap.
constexpr int BlockGap = 16;
constexpr int HeadingGap = 7;    // below a heading
constexpr qreal PenScale = 1.25; // lines a little bolder than on the chart, so they read small

using KeyPainter = std::function<void(QPainter &, const QRectF &)>;

// One line of the legend. The painter function is given its box only when layOut() draws, so a row
// can be measured without painting anything.
struct Row
{
    KeyPainter drawKey;
    QString text;
};

// A heading with its rows: the time block, or one panel of the chart. The accent of a panel is the
// colour of its first series.
struct Block
{
    QString heading;
    QColor accent; // a short bar before the heading
    QList<Row> rows;
};

QFont legendFont(int pixelSize, bool bold = false)
{
    return chartFont(pixelSize, bold);
}

// A gentle wave across the box: how a series looks on the chart.
QPolygonF wave(const QRectF &box, double phase, double amplitude)
{
    QPolygonF points;
    // Counting from 0 to 24 inclusive gives 25 points, so the curve reaches the right edge of the
    // box. It is one full period and ends at the height where it began.
    constexpr int Steps = 24;
    for (int i = 0; i <= Steps; ++i) {
        const double t = double(i) / Steps;
        points.append(
            QPointF(box.left() + t * box.width(),
                    box.center().y() - amplitude * std::sin(2 * std::numbers::pi * t + phase)));
    }
    return points;
}

// Draws a small sample of the series in its own colours, with the shape chosen by its mark. It
// changes pen and brush without putting them back; plotKey() and layOut() save and restore the
// painter around it.
void drawSeriesKey(QPainter &p, const QRectF &box, const ChartSeries &series)
{
    // A key of 46x24 leaves 38x16 inside, so that thick lines and the peaks of the curves stay
    // clear of the frame.
    const QRectF inner = box.adjusted(4, 4, -4, -4);
    const qreal width = series.lineWidth * PenScale;
    switch (series.mark) {
    case SeriesMark::Line:
    case SeriesMark::DashedLine: {
        QPen pen(series.lineColour, width,
                 series.mark == SeriesMark::DashedLine ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        // Round caps would lengthen the dashes by half the pen width at both ends and narrow the
        // gaps between them.
        if (series.mark == SeriesMark::DashedLine)
            pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        if (series.kind == ChartSeriesKind::Freezing) {            // a level, not a curve
            // With the box's top at 100 the centre is at 112 and the line at 112.5, the middle of
            // a pixel row. On the boundary between two rows it would be smeared over both.
            const double y = std::floor(inner.center().y()) + 0.5; // on the pixel grid: crisp
            p.drawLine(QPointF(inner.left(), y), QPointF(inner.right(), y));
        } else {
            p.drawPolyline(wave(inner, 0.4, inner.height() * 0.35));
        }
        break;
    }
    case SeriesMark::Bars: {
        const double heights[] = {0.45, 0.85, 0.6, 0.3};
        // 38 / 4 = 9.5 pixels for a bar, of which 7.5 are painted and one is left free on either
        // side.
        const double slot = inner.width() / 4;
        p.setPen(Qt::NoPen);
        p.setBrush(series.colour);
        for (int i = 0; i < 4; ++i) {
            const double h = heights[i] * inner.height();
            p.drawRect(QRectF(inner.left() + i * slot + 1, inner.bottom() - h, slot - 2, h));
        }
        break;
    }
    case SeriesMark::Band: {
        // The shifts put the middle of the upper curve 4 above the centre and that of the lower
        // one 5 below. With swings of 3.2 and 1.92 in a 16 pixel high area the two edges cannot
        // meet.
        const QPolygonF upper = wave(inner.adjusted(0, -2, 0, -6), 0.9, inner.height() * 0.2);
        QPolygonF lower = wave(inner.adjusted(0, 7, 0, 3), 0.9, inner.height() * 0.12);
        QPolygonF band = upper;
        // The lower edge is added from right to left, so the outline goes along the top and back
        // along the bottom. In the same direction as the upper edge it would cross itself.
        for (auto it = lower.crbegin(); it != lower.crend(); ++it)
            band.append(*it);
        p.setPen(Qt::NoPen);
        p.setBrush(series.fillTop);
        p.drawPolygon(band);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(series.lineColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(upper);
        break;
    }
    case SeriesMark::Area: {
        QPolygonF area = wave(inner.adjusted(0, 0, 0, -6), 2.2, inner.height() * 0.25);
        // Copied before the two bottom corners are added, so that the line below follows the curve
        // only and not the sides and the base of the filled area.
        const QPolygonF edge = area;
        area.append(QPointF(inner.right(), box.bottom()));
        area.append(QPointF(inner.left(), box.bottom()));
        QLinearGradient gradient(0, inner.top(), 0, box.bottom());
        gradient.setColorAt(0, series.fillTop);
        gradient.setColorAt(1, series.fillBottom);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawPolygon(area);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(series.lineColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(edge);
        break;
    }
    case SeriesMark::Arrows: {
        // The chart's arrow, a little larger; three directions.
        p.setPen(QPen(series.lineColour, width));
        p.setBrush(series.colour);
        // Degrees, clockwise. The arrow is drawn pointing up, so -25 leans to the left and 50 well
        // to the right.
        const double angles[] = {-25, 20, 50};
        for (int i = 0; i < 3; ++i) {
            p.save();
            // The arrows stand at 1/6, 3/6 and 5/6 of the width. Moving the origin there first
            // makes each one turn about its own centre; save() and restore() keep the transforms
            // from adding up.
            p.translate(inner.left() + inner.width() * (i + 0.5) / 3, inner.center().y() + 1);
            p.scale(1.15, 1.15);
            p.rotate(angles[i]);
            p.drawLine(QPointF(0, 6), QPointF(0, -3));
            p.drawPolygon(QPolygonF{QPointF(0, -7), QPointF(-3.5, -1.5), QPointF(3.5, -1.5)});
            p.restore();
        }
        break;
    }
    }
}

// Wraps a key painter and returns a new one that owns it, since the result is called long after
// the argument is gone. The frame is painted last and outside the clip, so the sample can neither
// cover it nor spill over the explanation.
KeyPainter plotKey(KeyPainter inside)
{
    // Keys stand on a piece of the plot: white, framed like the chart's panels.
    return [inside = std::move(inside)](QPainter &p, const QRectF &box) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.save();
        p.setClipRect(box);
        inside(p, box);
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Frame, 1));
        // Half a pixel inwards, so that the line, one pixel wide, lies wholly inside the box.
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
    };
}

// This block has no series behind it, so its two keys are painted by hand. The second is plain
// text and goes without plotKey() and its white ground.
Block timeBlock()
{
    Block block{QString::fromUtf8("Время"), Midnight, {}};
    block.rows.append({plotKey([](QPainter &p, const QRectF &box) {
                           p.fillRect(box.adjusted(box.width() / 2, 0, 0, 0), Night);
                           p.setPen(QPen(Midnight, 1.5));
                           // Three quarters of the width is the middle of the shaded right half,
                           // as midnight is the middle of a night from 18 to 06.
                           const double x = std::round(box.left() + box.width() * 0.75) + 0.5;
                           p.drawLine(QPointF(x, box.top()), QPointF(x, box.bottom()));
                       }),
                       QString::fromUtf8("ночь с 18 до 06, линия\u00a0— полночь")});
    block.rows.append({[](QPainter &p, const QRectF &box) {
                           p.setPen(Ink);
                           p.setFont(legendFont(12, true));
                           p.drawText(box, Qt::AlignCenter, QStringLiteral("UTC"));
                       },
                       QString::fromUtf8("время по UTC (Москва\u00a0+3\u00a0ч)")});
    return block;
}

QList<Block> blocks()
{
    QList<Block> result{timeBlock()};
    // The panels in the chart's order, from the same definition the chart is drawn from.
    const ChartLayout layout = chartLayout(540, ChartLayout::StandardHeight);
    for (const ChartPanel &panel : layout.panels) {
        // constFirst() needs a series to be there, so a panel without any must not reach this
        // line.
        Block block{panel.caption, panel.series.constFirst().colour, {}};
        for (const ChartSeries &series : panel.series) {
            // The series is captured by value: `layout` is gone when blocks() returns, and the key
            // is painted after that.
            block.rows.append({plotKey([series](QPainter &p, const QRectF &box) {
                                   drawSeriesKey(p, box, series);
                               }),
                               series.explanation});
        }
        result.append(block);
    }
    return result;
}

// Lays the legend out from the top; draws it too when `p` is given. Returns the height used.
int layOut(const QList<Block> &content, int width, QPainter *p)
{
    const int textLeft = Margin + KeyWidth + KeyGap;
    const int textWidth = width - textLeft - Margin;
    const QFont title = legendFont(TitlePx, true);
    const QFont heading = legendFont(HeadingPx, true);
    const QFont text = legendFont(TextPx);
    // Measuring and drawing share these flags. If they differed, lines could break in other places
    // and the heights would no longer fit the text.
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    int y = Margin;
    const auto paragraph = [&](const QFont &font, const QColor &colour, const QRect &area,
                               const QString &words) {
        // The area comes in with height 0: its width decides where lines break, and the bounds
        // grow downwards as far as the words need.
        const QRect bounds = QFontMetrics(font).boundingRect(area, flags, words);
        if (p) {
            p->setFont(font);
            p->setPen(colour);
            p->drawText(area.adjusted(0, 0, 0, bounds.height()), flags, words);
        }
        return bounds.height();
    };

    y += paragraph(title, Ink, QRect(Margin, y, width - 2 * Margin, 0),
                   QString::fromUtf8("Легенда графика"));
    for (const Block &block : content) {
        y += BlockGap;
        if (p) {
            p->setPen(QPen(GridMajor, 1));
            p->drawLine(QPointF(Margin, y - BlockGap / 2 + 0.5),
                        QPointF(width - Margin, y - BlockGap / 2 + 0.5));
            p->fillRect(QRectF(Margin, y + 3, 5, HeadingPx - 2), block.accent);
        }
        // The text begins 11 pixels in, past the accent bar of 5 and a gap of 6.
        y += paragraph(heading, Ink, QRect(Margin + 11, y, width - 2 * Margin - 11, 0),
                       block.heading);
        y += HeadingGap;
        for (const Row &row : block.rows) {
            const QRectF keyBox(Margin, y, KeyWidth, KeyHeight);
            if (p) {
                // Key painters leave their own pen, brush and font behind, and smoothing is wanted
                // for the keys only, so that the rules stay sharp.
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                row.drawKey(*p, keyBox);
                p->restore();
            }
            // The first line of the explanation sits level with the key.
            const int textTop = y + (KeyHeight - QFontMetrics(text).height()) / 2;
            const int used = paragraph(text, Ink, QRect(textLeft, textTop, textWidth, 0), row.text);
            // The text is measured from textTop, so its offset counts too. With a line height of
            // 18 the offset is 3: one line needs 21 and the key's 24 wins, while three lines need
            // 57. RowGap is added to the larger.
            y += std::max(KeyHeight, textTop - y + used) + RowGap;
        }
        y -= RowGap;
    }
    return y + Margin;
}

} // namespace

// Runs the same layout twice over the same blocks: first without a painter to learn the height,
// since an image needs its size when it is created, then with one to draw. What moves y must not
// depend on whether there is a painter, or the picture would be cut off or end in empty space.
QImage legend(int width)
{
    // At 160 pixels the explanations still have 160 - 68 - 12 = 80 to wrap in. Below that the null
    // image tells the caller that nothing was drawn.
    if (width < 160)
        return {};
    const QList<Block> content = blocks();
    const int height = layOut(content, width, nullptr);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Paper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    layOut(content, width, &painter);
    // The painter has to let go of the image before it is handed to the caller.
    painter.end();
    return image;
}

} // namespace assetpictures
