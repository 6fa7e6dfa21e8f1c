// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QTimer;

namespace nubeska {

/// The small line at the forecast area's bottom-left that says which run the chart on screen
/// belongs to and when it was received: "Прогон 16.12 06:00 UTC · получен в 10:32", or
/// "… получен 3 ч назад" for a stored chart, whose age it counts on every minute. Light text on
/// a dark rounded backing, readable on the chart and on blue.
class FreshnessLine : public QWidget
{
    Q_OBJECT
public:
    /// How often the age of a stored chart is written anew.
    static constexpr int refreshIntervalMillis = 60 * 1000;

    explicit FreshnessLine(QWidget *parent = nullptr);

    /// Shows the line for a chart of `runStamp` received at `receivedMillis` (since the Unix
    /// epoch); `stored`: a chart of an earlier session, told by its age.
    void setChart(const QString &runStamp, qint64 receivedMillis, bool stored);
    /// Writes the line anew for the clock's time now (the minute timer calls this).
    void refresh();

    [[nodiscard]] QString text() const { return m_text; }
    [[nodiscard]] QTimer *timer() const { return m_timer; }
    [[nodiscard]] QSize sizeHint() const override;

    /// The row at the bottom of the forecast area that the line needs, a gap above it included:
    /// a chart at rest is kept out of it.
    [[nodiscard]] int reservedHeight() const;
    /// Places the line at the bottom-left of `area`, no wider than `maxWidth`.
    void place(const QRect &area, int maxWidth);

Q_SIGNALS:
    void textChanged(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_runStamp;
    qint64 m_receivedMillis = 0;
    bool m_stored = false;
    QString m_text;
    QTimer *m_timer;
};

} // namespace nubeska
