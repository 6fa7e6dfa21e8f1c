// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Peak memory against the floor: the resident high-water mark of the application once its chart
// is painted, against the floor showing the same chart picture and heading, and against the bare
// floor window, in alternating rounds.

#include "benchrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

#include <cstdio>

namespace {

/// The chart the application downloaded in a run, as its log names it.
QByteArray chartOfRun(const QByteArray &output)
{
    static const QRegularExpression line(QStringLiteral("-> getImage\\(forecast\\):\\s+(\\S+)"));
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(output));
    if (!match.hasMatch())
        return {};
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(match.captured(1))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

int requests(const QByteArray &output, const char *step)
{
    return int(output.count(step));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::Bench bench(bench::parseOptions(QStringLiteral(
        "Peak memory of nubeska with its chart shown, against a bare Qt window showing the same "
        "chart and heading.")));
    if (!bench.start())
        return 1;
    const bench::Options &options = bench.options();

    // An unmeasured run of the application tells which chart it shows; the floor shows the same.
    const std::optional<bench::RunResult> warmUp = bench.run(options.app, {}, true);
    if (!warmUp)
        return 1;
    const QByteArray chart = chartOfRun(warmUp->output);
    const QString chartPath = bench.workDir() + QStringLiteral("/chart.png");
    QFile chartFile(chartPath);
    if (chart.isEmpty() || !chartFile.open(QIODevice::WriteOnly) || chartFile.write(chart) < 0) {
        std::fprintf(stderr, "cannot fetch the chart the application showed\n");
        return 1;
    }
    chartFile.close();
    const QStringList withChart{QStringLiteral("--chart"), chartPath, QStringLiteral("--heading"),
                                QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)")};

    std::vector<double> appMiB, chartFloorMiB, bareFloorMiB, chartRatios, bareRatios;
    int mostPages = 0;
    int mostCharts = 0;
    for (int round = 0; round < options.pairs; ++round) {
        std::optional<bench::RunResult> a, c, b;
        // Rotating the order cancels a drift of the machine's state.
        for (int slot = 0; slot < 3; ++slot) {
            switch ((slot + round) % 3) {
            case 0:
                a = bench.run(options.app, {}, true);
                break;
            case 1:
                c = bench.run(options.floor, withChart, true);
                break;
            default:
                b = bench.run(options.floor, {}, false);
                break;
            }
        }
        if (!a || !c || !b)
            return 1;
        appMiB.push_back(double(a->peakRssKiB) / 1024.0);
        chartFloorMiB.push_back(double(c->peakRssKiB) / 1024.0);
        bareFloorMiB.push_back(double(b->peakRssKiB) / 1024.0);
        chartRatios.push_back(double(a->peakRssKiB) / double(c->peakRssKiB));
        bareRatios.push_back(double(a->peakRssKiB) / double(b->peakRssKiB));
        mostPages = std::max(mostPages, requests(a->output, "-> getPage(mainpage)"));
        mostCharts = std::max(mostCharts, requests(a->output, "-> getImage(forecast)"));
    }

    std::printf("peak resident memory with the chart shown, %s, %d rounds (medians)\n",
                qPrintable(bench.label()), options.pairs);
    bench::printRow("nubeska", bench::spread(appMiB), "MiB");
    bench::printRow("floor with the chart", bench::spread(chartFloorMiB), "MiB");
    bench::printRow("floor (bare window)", bench::spread(bareFloorMiB), "MiB");
    bench::printRow("ratio to floor + chart", bench::spread(chartRatios), "x");
    bench::printRow("ratio to bare floor", bench::spread(bareRatios), "x");
    std::printf("  requests per start (most in a run): %d page, %d chart\n", mostPages, mostCharts);
    return 0;
}
