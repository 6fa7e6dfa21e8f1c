// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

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

/// PNG with the encoder's default settings, as a web service would send it.
QByteArray encodeWithDefaults(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

/// A 540x900 synthetic meteogram as the service would send it.
const QByteArray &chartBytes()
{
    static const QByteArray bytes =
        encodeWithDefaults(standin::renderChart(339, 241, QStringLiteral("2026121506"), 540, 900));
    return bytes;
}

/// What the loading sequence does after the download: decode, crop the banner, make the
/// display element.
DisplayPicture displayedChart()
{
    ImageEx container;
    container.bytes = chartBytes();
    container.image = ImageEx::decode(*container.bytes);
    container.imageCrop(container.width(), container.height());
    return container.imageAsPng();
}

void decodeOnly(benchmark::State &state)
{
    for (auto _ : state) {
        auto image = ImageEx::decode(chartBytes());
        benchmark::DoNotOptimize(image);
    }
}

void decodeCropDisplay(benchmark::State &state)
{
    for (auto _ : state) {
        DisplayPicture picture = displayedChart();
        benchmark::DoNotOptimize(picture);
    }
}

/// The same with the PNG bytes of the display element encoded too.
void decodeCropDisplayWithPng(benchmark::State &state)
{
    for (auto _ : state) {
        QByteArray png = displayedChart().png();
        benchmark::DoNotOptimize(png);
    }
}

/// PNG encoding with the encoder's default settings, for comparison.
void defaultPngEncoding(benchmark::State &state)
{
    const QImage image = *ImageEx::decode(chartBytes());
    for (auto _ : state) {
        QByteArray png = encodeWithDefaults(image);
        benchmark::DoNotOptimize(png);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the chart renderer needs fonts
    benchmark::RegisterBenchmark("decodeOnly", decodeOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decodeCropDisplay", decodeCropDisplay)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decodeCropDisplayWithPng", decodeCropDisplayWithPng)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("defaultPngEncoding", defaultPngEncoding)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
