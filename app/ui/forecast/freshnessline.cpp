// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "forecast/freshnessline.h"

#include "core/chartfreshness.h"
#include "core/clock.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

namespace nubeska {

namespace {

// Paints one line of text on a rounded backing and keeps it in step with the clock. setChart()
// stores the chart's data and calls refresh(), which builds the text from it; for a stored chart a
// timer repeats refresh(). The size follows from the current text and font, so place() has to run
// again after textChanged for the widget to fit new words.
constexpr int paddingX = 8;
constexpr int paddingY = 3;
constexpr int margin = 8;
// Between the chart at rest and the line.
constexpr int gapAbove = 2;

} // namespace

FreshnessLine::FreshnessLine(QWidget *parent)
    : QWidget(parent)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("freshnessLine"));
    setAttribute(Qt::WA_TransparentForMouseEvents); // the chart's gestures go on under it
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    m_timer->setInterval(refreshIntervalMillis);
    connect(m_timer, &QTimer::timeout, this, &FreshnessLine::refresh);
}

// Calling this again for a stored chart restarts the interval, so the next tick comes a full
// minute later.
void FreshnessLine::setChart(const QString &runStamp, qint64 receivedMillis, bool stored)
{
    m_runStamp = runStamp;
    m_receivedMillis = receivedMillis;
    m_stored = stored;
    // Only an age changes with the clock.
    if (stored)
        m_timer->start();
    else
        m_timer->stop();
    refresh();
}

void FreshnessLine::refresh()
{
    const QString text =
        chartfreshness::line(m_runStamp, m_receivedMillis, Clock::nowMillis(), m_stored);
    // Ticks that leave the wording as it was cause no repaint and no signal.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
    Q_EMIT textChanged(text);
}

QSize FreshnessLine::sizeHint() const
{
    // The text's exact advance rounded up, and a pixel to spare: eliding compares fractions.
    const QFontMetricsF metrics(font());
    // An advance of 200.3 gives 201 + 1 + 16 = 218; paintEvent() takes the 16 off again and elides
    // to 202.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1 + 2 * paddingX,
            int(std::ceil(metrics.height())) + 2 * paddingY};
}

int FreshnessLine::reservedHeight() const
{
    const QFontMetricsF metrics(font());
    // Must match place(): text height, padding and bottom margin, plus the gap.
    return int(std::ceil(metrics.height())) + 2 * paddingY + margin + gapAbove;
}

void FreshnessLine::place(const QRect &area, int maxWidth)
{
    const QSize hint = sizeHint();
    // A maxWidth below the margin gives zero, not a negative width.
    const int w = std::max(0, std::min(hint.width(), maxWidth - margin));
    // QRect::bottom() is the last row inside, hence the + 1.
    setGeometry(area.left() + margin, area.bottom() + 1 - margin - hint.height(), w, hint.height());
}

void FreshnessLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath backing;
    backing.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(backing, QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    const QRect textArea = rect().adjusted(paddingX, 0, -paddingX, 0);
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, textArea.width()));
}

} // namespace nubeska
