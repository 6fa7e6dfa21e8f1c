// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "home/homebody.h"

#include "base/screenvalues.h"
#include "toolkit/theme.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>

namespace nubeska {

HomeBody::HomeBody(QWidget *legend, QWidget *forecastColumn, QLabel *heading, QWidget *parent)
    : QWidget(parent)
    , m_legend(legend)
    , m_column(forecastColumn)
    , m_heading(heading)
{
    setObjectName(QStringLiteral("body"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, toolkit::theme::blue);
    setPalette(p);
}

void HomeBody::setForecastArea(QWidget *area)
{
    m_area = area;
    relayout();
}

void HomeBody::setLegendVisible(bool visible)
{
    m_legend->setVisible(visible);
    relayout();
}

void HomeBody::relayout()
{
    // isVisibleTo() reports whether the legend itself is hidden, even before the window is shown,
    // when isVisible() would still be false.
    const auto [legendRect, columnRect] = splitColumns(size(), m_legend->isVisibleTo(this));
    m_legend->setGeometry(legendRect);
    m_column->setGeometry(columnRect);
    const int headingHeight = m_heading->heightForWidth(columnRect.width());
    // The heading and the area are placed in the forecast column's coordinates, so they start at
    // its left edge, not the body's.
    m_heading->setGeometry(0, 0, columnRect.width(), headingHeight);
    if (m_area) {
        // A column 40 high under a heading of 60 gives the area height 0, not -20. Without an area
        // yet, only the columns and the heading are placed.
        m_area->setGeometry(0, headingHeight, columnRect.width(),
                            std::max(0, columnRect.height() - headingHeight));
    }
}

void HomeBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

} // namespace nubeska
