// From the chart's last byte to the picture ready for display, against decoding alone.

#include "chartrenderer.h"
#include "core/displaypicture.h"
#include "core/imageex.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageWriter>

#include <benchmark/benchmark.h>

using nubeska::DisplayPicture;
using nubeska::ImageEx;

namespace {

/// A 540x900 synthetic meteogram as the service would send it.
const QByteArray &chartBytes()
{
    static const QByteArray bytes = [] {
        const QImage chart = standin::renderChart(339, 241, QStringLiteral("2026121506"), 540, 900);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(chart);
        return png;
    }();
    return bytes;
}

void decodeOnly(benchmark::State &state)
{
    for (auto _ : state) {
        auto image = ImageEx::decode(chartBytes());
        benchmark::DoNotOptimize(image);
    }
}

/// What the loading sequence does after the download: decode, crop the banner, make the
/// display element.
void decodeCropDisplay(benchmark::State &state)
{
    for (auto _ : state) {
        ImageEx container;
        container.bytes = chartBytes();
        container.image = ImageEx::decode(*container.bytes);
        container.imageCrop(container.width(), container.height());
        DisplayPicture picture = container.imageAsPng();
        benchmark::DoNotOptimize(picture);
    }
}

/// The same with the PNG bytes of the display element encoded too.
void decodeCropDisplayWithPng(benchmark::State &state)
{
    for (auto _ : state) {
        ImageEx container;
        container.bytes = chartBytes();
        container.image = ImageEx::decode(*container.bytes);
        container.imageCrop(container.width(), container.height());
        QByteArray png = container.imageAsPng().png();
        benchmark::DoNotOptimize(png);
    }
}

/// PNG encoding with the encoder's default settings, for comparison.
void defaultPngEncoding(benchmark::State &state)
{
    const QImage image = *ImageEx::decode(chartBytes());
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        benchmark::DoNotOptimize(png);
    }
}

} // namespace

BENCHMARK(decodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCropDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeCropDisplayWithPng)->Unit(benchmark::kMillisecond);
BENCHMARK(defaultPngEncoding)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the chart renderer needs fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
