// Start-up against the floor: from starting the process to the first painted home screen, for the
// application and for a bare Qt window of the same size, in alternating pairs.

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

    // One unmeasured run of each, so both start from warm file caches.
    if (!bench.run(options.app, {}, false) || !bench.run(options.floor, {}, false))
        return 1;

    std::vector<double> appMs, floorMs, ratios, appCpuMs, floorCpuMs, cpuRatios;
    for (int pair = 0; pair < options.pairs; ++pair) {
        // Alternating which goes first cancels a drift of the machine's load.
        const bool appFirst = pair % 2 == 0;
        std::optional<bench::RunResult> first =
            bench.run(appFirst ? options.app : options.floor, {}, false);
        std::optional<bench::RunResult> second =
            bench.run(appFirst ? options.floor : options.app, {}, false);
        if (!first || !second)
            return 1;
        const bench::RunResult &app = appFirst ? *first : *second;
        const bench::RunResult &floor = appFirst ? *second : *first;
        appMs.push_back(app.homeMs);
        floorMs.push_back(floor.homeMs);
        ratios.push_back(app.homeMs / floor.homeMs);
        appCpuMs.push_back(app.homeCpuMs);
        floorCpuMs.push_back(floor.homeCpuMs);
        cpuRatios.push_back(app.homeCpuMs / floor.homeCpuMs);
    }

    std::printf("start-up to the first painted home screen, %s, %d pairs (medians)\n",
                qPrintable(bench.label()), options.pairs);
    bench::printRow("nubeska", bench::spread(appMs), "ms");
    bench::printRow("floor (bare window)", bench::spread(floorMs), "ms");
    bench::printRow("ratio", bench::spread(ratios), "x");
    // CPU time used by then depends less on what else the machine is doing.
    std::printf("CPU time used by then\n");
    bench::printRow("nubeska", bench::spread(appCpuMs), "ms");
    bench::printRow("floor (bare window)", bench::spread(floorCpuMs), "ms");
    bench::printRow("ratio", bench::spread(cpuRatios), "x");
    return 0;
}
