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

    std::vector<double> appMs, floorMs, ratios;
    for (int pair = 0; pair < options.pairs; ++pair) {
        // Alternating which goes first cancels a drift of the machine's load.
        const bool appFirst = pair % 2 == 0;
        std::optional<bench::RunResult> first =
            bench.run(appFirst ? options.app : options.floor, {}, false);
        std::optional<bench::RunResult> second =
            bench.run(appFirst ? options.floor : options.app, {}, false);
        if (!first || !second)
            return 1;
        const double a = appFirst ? first->homeMs : second->homeMs;
        const double f = appFirst ? second->homeMs : first->homeMs;
        appMs.push_back(a);
        floorMs.push_back(f);
        ratios.push_back(a / f);
    }

    std::printf("start-up to the first painted home screen, %s, %d pairs (medians)\n",
                qPrintable(bench.label()), options.pairs);
    bench::printRow("nubeska", bench::spread(appMs), "ms");
    bench::printRow("floor (bare window)", bench::spread(floorMs), "ms");
    bench::printRow("ratio", bench::spread(ratios), "x");
    return 0;
}
