// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor the start-up and memory benchmarks measure the application against: a bare Qt
// Widgets window of the application's size that paints once. With --heading it draws that text
// in a heading line, as the application's first screen does; with --chart also a chart picture
// under it, as the application does once its chart is in.
//
// Like the application it writes its stamps to the file named by NUBESKA_BENCH_MARKER: "home"
// after its first frame, and "chart" after it too when it shows a chart.

#include "bench/benchmarkstamp.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

void writeStamp(const char *what)
{
    const QString path = qEnvironmentVariable("NUBESKA_BENCH_MARKER");
    if (path.isEmpty())
        return;
    nubeska::writeBenchmarkStamp(path, what);
}

class FloorWindow : public QWidget
{
    Q_OBJECT

public:
    FloorWindow(QImage chart, QString heading)
        : m_chart(std::move(chart))
        , m_heading(std::move(heading))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xFF2196F3u));
        int headingHeight = 0;
        if (!m_heading.isEmpty()) {
            headingHeight = painter.fontMetrics().height();
            const QRect headingRect(0, 0, width(), headingHeight);
            painter.fillRect(headingRect, QColor(0xFFFEF9EEu));
            painter.setPen(QColor(0xFF2196F3u));
            painter.drawText(headingRect, Qt::AlignCenter, m_heading);
        }
        if (!m_chart.isNull()) {
            QSize size = m_chart.size();
            const QSize room(width(), height() - headingHeight);
            if (size.width() > room.width() || size.height() > room.height())
                size.scale(room, Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint((room.width() - size.width()) / 2,
                                           headingHeight + (room.height() - size.height()) / 2),
                                    size),
                              m_chart);
        }
        if (!m_painted) {
            m_painted = true;
            // Stamped once the frame is out, as the application's stamps are.
            QTimer::singleShot(0, this, [this] {
                writeStamp("home");
                if (!m_chart.isNull())
                    writeStamp("chart");
            });
        }
    }

private:
    QImage m_chart;
    QString m_heading;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QImage chart;
    QString heading;
    const QStringList args = QApplication::arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--chart"));
        at > 0 && at + 1 < args.size()) {
        // Read as the PNG it is, as the application reads its chart: a reader left to find the
        // format would load every image format plugin to ask each.
        QImageReader reader(args.at(at + 1), "png");
        reader.setAutoDetectImageFormat(false);
        chart = reader.read();
    }
    if (const qsizetype at = args.indexOf(QStringLiteral("--heading"));
        at > 0 && at + 1 < args.size())
        heading = args.at(at + 1);

    FloorWindow window(chart, heading);
    window.resize(1000, 700);
    window.show();
    return QApplication::exec();
}

#include "bench_floor.moc"
