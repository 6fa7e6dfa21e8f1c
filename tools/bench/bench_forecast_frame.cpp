// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One frame of the forecast view at 1920x1080 with a 540x900 chart zoomed 5x under its mask,
// against the floor of a single drawImage of the same visible part of the chart. A third case
// paints the chart and a mask that is translucent everywhere straight onto the frame, without
// the view: the most a mask can add, since nothing of it can be left out.

#include "chartrenderer.h"
#include "core/appstate.h"
#include "core/displaypicture.h"
#include "core/imageex.h"
#include "forecast/blendmodepainter.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/forecastview.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QPromise>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace nubeska;

namespace {

const QSize frameSize(1920, 1080);
const QSize chartSize(540, 900);
constexpr qreal zoom = 5.0;

/// The chart as the view gets it: rendered, sent as PNG, decoded by content.
QImage decodedChart()
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png")
        .write(standin::renderChart(339, 241, QStringLiteral("2026121506"), chartSize.width(),
                                    chartSize.height()));
    return *ImageEx::decode(png);
}

/// The view on screen with the chart zoomed around the centre, its mask loaded.
struct Scene
{
    QImage chart = decodedChart();
    ForecastView view;
    QRectF visibleTarget; ///< the chart's visible part, in the view
    QRectF visibleSource; ///< the same part, in the chart's pixels

    Scene()
    {
        configData = QJsonObject{};
        adsRemoved = false;
        imageWidth = chart.width();
        imageHeight = chart.height();
        view.resize(frameSize);
        view.show();
        QPromise<DisplayPicture> run;
        run.start();
        view.setRun(run.future());
        run.addResult(DisplayPicture(chart));
        run.finish();
        QElapsedTimer waited;
        waited.start();
        while (!(view.overlay() && view.overlay()->isMaskReady())) {
            if (waited.elapsed() > 10000) {
                std::fprintf(stderr, "the mask never arrived\n");
                std::exit(1);
            }
            QCoreApplication::processEvents();
        }
        toolkit::ZoomTransform transform = view.chartView()->transformState();
        transform.zoomBy(zoom, QRectF(view.rect()).center());
        view.chartView()->setTransformState(transform);

        const QRectF chartRect = view.chartRect();
        visibleTarget = chartRect & QRectF(view.rect());
        const qreal scale = chartRect.width() / chart.width();
        visibleSource = QRectF((visibleTarget.topLeft() - chartRect.topLeft()) / scale,
                               visibleTarget.size() / scale);
    }
};

Scene *currentScene = nullptr; // lives inside main, with the application

Scene &scene()
{
    return *currentScene;
}

void forecastViewFrame(benchmark::State &state)
{
    Scene &s = scene();
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        s.view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void drawImageFloor(benchmark::State &state)
{
    Scene &s = scene();
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(s.visibleTarget, s.chart, s.visibleSource);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void chartUnderTranslucentMask(benchmark::State &state)
{
    Scene &s = scene();
    QImage mask(540, 540, QImage::Format_ARGB32_Premultiplied);
    mask.fill(QColor(254, 249, 238, 90));
    const BlendModePainter painter(mask, QPainter::CompositionMode_SourceOver, 7.5);
    const QRectF chartRect = s.view.chartRect();
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter canvas(&frame);
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(chartRect, s.chart);
        canvas.translate(chartRect.topLeft());
        painter.paint(canvas, chartRect.size());
        canvas.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

BENCHMARK(drawImageFloor)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(forecastViewFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(chartUnderTranslucentMask)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto owned = std::make_unique<Scene>();
    currentScene = owned.get();
    std::printf("chart format %d, visible part of the chart %.0fx%.0f at (%.0f, %.0f)\n",
                int(scene().chart.format()), scene().visibleSource.width(),
                scene().visibleSource.height(), scene().visibleSource.x(),
                scene().visibleSource.y());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    owned.reset();
    return 0;
}
