// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;

namespace nubeska {

/// The blue body of the home screen: its two columns, and within the forecast column the
/// heading line above the forecast area.
class HomeBody : public QWidget
{
    Q_OBJECT
public:
    HomeBody(QWidget *legend, QWidget *forecastColumn, QLabel *heading, QWidget *parent);

    /// The widget that fills the forecast column below the heading.
    void setForecastArea(QWidget *area);
    void setLegendVisible(bool visible);
    /// Places the columns, the heading and the forecast area for the body's current size.
    void relayout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_legend;
    QWidget *m_column;
    QLabel *m_heading;
    QPointer<QWidget> m_area;
};

} // namespace nubeska
