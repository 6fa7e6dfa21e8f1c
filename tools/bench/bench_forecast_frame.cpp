// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// One frame of the forecast view at 1920x1080 with a 540x900 chart zoomed 5x under its mask,
// against the floor of a single drawImage of the same visible part of the chart; the same with
// the chart fitted to the window (648x1080), unzoomed and zoomed 5x, each against its floor. The
// other cases paint the chart and a mask straight onto the frame, without the view: the shipped
// mask as the overlay's painter draws it, the same mask drawn whole in one drawImage (the simplest
// way to draw it), and a mask that is translucent everywhere (the most a mask can add, since
// nothing of it can be left out).
//
// `--frames N --case NAME` paints one frame of one case and then N more, and leaves, without
// Google Benchmark: run it under `valgrind --tool=callgrind` for two values of N, and the
// difference of the instruction counts, divided by the difference of N, is one frame's, whatever
// else the machine is doing.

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
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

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

QImage translucentPicture()
{
    QImage mask(540, 540, QImage::Format_ARGB32_Premultiplied);
    mask.fill(QColor(254, 249, 238, 90));
    return mask;
}

/// The view on screen with the chart zoomed around the centre, its mask loaded.
struct Scene
{
    bool fit;
    qreal zoom;
    QImage chart = decodedChart();
    ForecastView view;
    QRectF visibleTarget; ///< the chart's visible part, in the view
    QRectF visibleSource; ///< the same part, in the chart's pixels
    QImage wholeMask;     ///< the shipped mask decoded and converted once to premultiplied
    BlendModePainter translucentMask{translucentPicture(), QPainter::CompositionMode_SourceOver,
                                     7.5};

    Scene(bool fitted, qreal zoomFactor)
        : fit(fitted)
        , zoom(zoomFactor)
    {
        configData = QJsonObject{};
        adsRemoved = false;
        fitToWindow = fit;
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
        wholeMask = QImage(QStringLiteral(":/") + view.overlay()->widget().maskAsset())
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

enum SceneName
{
    Zoomed,
    Fitted,
    FittedZoomed,
};

// They live inside main, with the application.
Scene *scenes[3] = {};

Scene &scene()
{
    return *scenes[Zoomed];
}

template<SceneName name> void paintView(QImage &frame)
{
    scenes[name]->view.render(&frame);
}

template<SceneName name> void paintFloor(QImage &frame)
{
    Scene &s = *scenes[name];
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(s.visibleTarget, s.chart, s.visibleSource);
}

/// The chart, and over it whatever `drawMask` draws in an area of the chart's size, origin at the
/// chart's top left.
void paintChartUnder(QImage &frame, const std::function<void(QPainter &, const QSizeF &)> &drawMask)
{
    Scene &s = scene();
    const QRectF chartRect = s.view.chartRect();
    QPainter canvas(&frame);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    canvas.drawImage(chartRect, s.chart);
    canvas.translate(chartRect.topLeft());
    drawMask(canvas, chartRect.size());
}

const BlendModePainter &shippedMaskPainter()
{
    return *scene().view.overlay()->painter();
}

void paintShippedMask(QImage &frame)
{
    paintChartUnder(frame, [](QPainter &canvas, const QSizeF &size) {
        shippedMaskPainter().paint(canvas, size);
    });
}

void paintShippedMaskWhole(QImage &frame)
{
    const QImage &whole = scene().wholeMask;
    const double amendment = shippedMaskPainter().verticalAmendment();
    paintChartUnder(frame, [&whole, amendment](QPainter &canvas, const QSizeF &size) {
        canvas.drawImage(BlendModePainter::destination(size, amendment), whole,
                         QRectF(whole.rect()));
    });
}

void paintTranslucentMask(QImage &frame)
{
    paintChartUnder(frame, [](QPainter &canvas, const QSizeF &size) {
        scene().translucentMask.paint(canvas, size);
    });
}

using Case = void (*)(QImage &);

const std::map<std::string, Case> cases{
    {"drawImageFloor", paintFloor<Zoomed>},
    {"forecastViewFrame", paintView<Zoomed>},
    {"drawImageFloorFitted", paintFloor<Fitted>},
    {"forecastViewFrameFitted", paintView<Fitted>},
    {"drawImageFloorFittedZoomed", paintFloor<FittedZoomed>},
    {"forecastViewFrameFittedZoomed", paintView<FittedZoomed>},
    {"chartUnderShippedMask", paintShippedMask},
    {"chartUnderShippedMaskWhole", paintShippedMaskWhole},
    {"chartUnderTranslucentMask", paintTranslucentMask},
};

void frames(benchmark::State &state, Case paint)
{
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        paint(frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int frameCount = -1;
    Case only = nullptr;
    if (argc == 5 && std::strcmp(argv[1], "--frames") == 0 && std::strcmp(argv[3], "--case") == 0) {
        frameCount = std::atoi(argv[2]);
        const auto found = cases.find(argv[4]);
        if (frameCount < 0 || found == cases.end()) {
            std::fprintf(stderr, "usage: %s [--frames N --case NAME]\n", argv[0]);
            return 2;
        }
        only = found->second;
    }
    auto owned = std::make_unique<Scene>(false, zoom);
    auto fitted = std::make_unique<Scene>(true, 1.0);
    auto fittedZoomed = std::make_unique<Scene>(true, zoom);
    scenes[Zoomed] = owned.get();
    scenes[Fitted] = fitted.get();
    scenes[FittedZoomed] = fittedZoomed.get();
    if (only) {
        QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
        only(frame); // whatever the first frame sets up is not counted
        for (int i = 0; i < frameCount; ++i)
            only(frame);
        std::printf("%d frames of %s, last pixel at the centre %08x\n", frameCount, argv[4],
                    frame.pixel(frame.rect().center()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // In the order of the table in docs/performance.md.
    for (const char *name : {"drawImageFloor", "forecastViewFrame", "chartUnderShippedMask",
                             "chartUnderShippedMaskWhole", "chartUnderTranslucentMask",
                             "drawImageFloorFitted", "forecastViewFrameFitted",
                             "drawImageFloorFittedZoomed", "forecastViewFrameFittedZoomed"}) {
        benchmark::RegisterBenchmark(name, frames, cases.at(name))
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    }
    std::printf("chart format %d, visible part of the chart %.0fx%.0f at (%.0f, %.0f)\n",
                int(scene().chart.format()), scene().visibleSource.width(),
                scene().visibleSource.height(), scene().visibleSource.x(),
                scene().visibleSource.y());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fittedZoomed.reset();
    fitted.reset();
    owned.reset();
    return 0;
}
