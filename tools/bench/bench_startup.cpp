// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Start-up against the floor: from starting the process to the first painted home screen, for the
// application and for a bare Qt window of the same size (once bare, once drawing the heading
// text), in rotating rounds.

#include "benchrunner.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    bench::Bench bench(bench::parseOptions(QStringLiteral(
        "Start-up of nubeska against a bare Qt window: process start to the first painted home "
        "screen.")));
    if (!bench.start())
        return 1;
    const bench::Options &options = bench.options();

    // The floor once more, drawing the heading text of the application's first screen: what
    // any window with text pays (the font set-up) is then told apart from the application's own.
    const QStringList heading{QStringLiteral("--heading"),
                              QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)")};

    // One unmeasured run of each, so all start from warm file caches.
    if (!bench.run(options.app, {}, false) || !bench.run(options.floor, {}, false) ||
        !bench.run(options.floor, heading, false))
        return 1;

    std::vector<double> appMs, floorMs, textMs, ratios, textRatios;
    std::vector<double> appCpuMs, floorCpuMs, textCpuMs, cpuRatios, textCpuRatios;
    for (int round = 0; round < options.pairs; ++round) {
        std::optional<bench::RunResult> app, floor, text;
        // Rotating the order cancels a drift of the machine's load.
        for (int slot = 0; slot < 3; ++slot) {
            switch ((slot + round) % 3) {
            case 0:
                app = bench.run(options.app, {}, false);
                break;
            case 1:
                floor = bench.run(options.floor, {}, false);
                break;
            default:
                text = bench.run(options.floor, heading, false);
                break;
            }
        }
        if (!app || !floor || !text)
            return 1;
        appMs.push_back(app->homeMs);
        floorMs.push_back(floor->homeMs);
        textMs.push_back(text->homeMs);
        ratios.push_back(app->homeMs / floor->homeMs);
        textRatios.push_back(app->homeMs / text->homeMs);
        appCpuMs.push_back(app->homeCpuMs);
        floorCpuMs.push_back(floor->homeCpuMs);
        textCpuMs.push_back(text->homeCpuMs);
        cpuRatios.push_back(app->homeCpuMs / floor->homeCpuMs);
        textCpuRatios.push_back(app->homeCpuMs / text->homeCpuMs);
    }

    std::printf("start-up to the first painted home screen, %s, %d rounds (medians)\n",
                qPrintable(bench.label()), options.pairs);
    bench::printRow("nubeska", bench::spread(appMs), "ms");
    bench::printRow("floor (bare window)", bench::spread(floorMs), "ms");
    bench::printRow("floor with heading text", bench::spread(textMs), "ms");
    bench::printRow("ratio to bare floor", bench::spread(ratios), "x");
    bench::printRow("ratio to floor + text", bench::spread(textRatios), "x");
    // CPU time used by then depends less on what else the machine is doing.
    std::printf("CPU time used by then\n");
    bench::printRow("nubeska", bench::spread(appCpuMs), "ms");
    bench::printRow("floor (bare window)", bench::spread(floorCpuMs), "ms");
    bench::printRow("floor with heading text", bench::spread(textCpuMs), "ms");
    bench::printRow("ratio to bare floor", bench::spread(cpuRatios), "x");
    bench::printRow("ratio to floor + text", bench::spread(textCpuRatios), "x");
    return 0;
}
