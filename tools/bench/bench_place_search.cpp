// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The place search over the whole table, one key press at a time: every prefix of names typed
// in each of the ways the search forgives, and texts that match nothing (the full walk).

#include "core/places.h"
#include "core/placesearch.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace nubeska;

namespace {

// Times one key press of the place search for each prefix of a list of sample texts, and
// separately the loading of the table. The main function touches the shared table first, then
// registers one benchmark per prefix, and only after that lets the library run them. The searches
// share one table held in a function-local static, whereas the loading benchmark builds its own in
// each iteration.
const PlaceTable &table()
{
    static const std::shared_ptr<const PlaceTable> loaded =
        loadPlaceTable(QStringLiteral(NUBESKA_PLACES_FILE));
    return *loaded;
}

void search(benchmark::State &state, const QString &typed)
{
    // Fetched before the timed loop, so that loading on first use cannot count as search time.
    const PlaceTable &places = table();
    for (auto _ : state) {
        // Built inside the loop, so preparing the typed text is part of the measured time.
        const CitySearchQuery query(typed);
        auto hits = searchPlaces(places, query);
        auto point = parseTypedPoint(typed);
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(point);
    }
}

void loadTable(benchmark::State &state)
{
    for (auto _ : state) {
        auto loaded = loadPlaceTable(QStringLiteral(NUBESKA_PLACES_FILE));
        benchmark::DoNotOptimize(loaded);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    (void)table();
    const QStringList typed = {
        QStringLiteral("Оструда"),       QStringLiteral("ostroda"), QStringLiteral("Сигулда"),
        QStringLiteral("zynfhysq"),      QStringLiteral("ышпгдвф"), QStringLiteral("Nowa Wieś"),
        QStringLiteral("St Petersburg"), QStringLiteral("qxzwj"),   QStringLiteral("ъъъ"),
        QStringLiteral("54.95 20.22"),   QStringLiteral("ск"),      QStringLiteral("ow"),
        QStringLiteral("Ивангород"),     QStringLiteral("ivan"),
    };
    for (const QString &name : typed) {
        for (qsizetype length = 1; length <= name.size(); ++length) {
            const QString prefix = name.left(length);
            // The lambda keeps its own copy of the prefix, as it runs only after these loops have
            // ended.
            benchmark::RegisterBenchmark(("search/" + prefix.toStdString()).c_str(),
                                         [prefix](benchmark::State &s) { search(s, prefix); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("loadTable", loadTable)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
