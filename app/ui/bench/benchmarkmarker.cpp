// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/benchmarkmarker.h"

#include "bench/benchmarkstamp.h"
#include "forecast/forecastview.h"
#include "home/myhomepage.h"
#include "myapp.h"
#include "toolkit/buildablewidget.h"
#include "toolkit/nextframe.h"

#include <QPointer>

#include <memory>

namespace nubeska {

// Call before the home screen's first build: a build that is already done is not seen, and the
// home line would then time a later one.
void installBenchmarkMarker(MyApp &root)
{
    const QString path = qEnvironmentVariable("NUBESKA_BENCH_MARKER");
    if (path.isEmpty())
        return;
    MyHomePageState *state = root.homePage()->state();
    auto homeStamped = std::make_shared<bool>(false);
    auto chartStamped = std::make_shared<bool>(false);
    auto watched = std::make_shared<QPointer<ForecastView>>();
    QObject::connect(state, &MyHomePageState::built, state, [=] {
        if (!*homeStamped) {
            *homeStamped = true;
            // The flag is set before the frame, so a second build ahead of the paint queues no
            // second stamp.
            toolkit::afterNextFrame(state, [path] { writeBenchmarkStamp(path, "home"); });
        }
        ForecastView *view = state->forecastView();
        // Rebuilds that keep the same view must not connect to it twice. The QPointer turns null
        // when its view is deleted, so a new view at the same address still counts as new.
        if (!view || *chartStamped || *watched == view)
            return;
        *watched = view;
        // Stamped when the frame is out; a view replaced before its paint leaves it to the next.
        QObject::connect(view, &ForecastView::showingChanged, view,
                         [=](ForecastView::Showing showing) {
                             if (showing != ForecastView::Showing::Chart)
                                 return;
                             toolkit::afterNextFrame(view, [=] {
                                 // Tested again here, since the chart may be shown more than once
                                 // before the frame is out.
                                 if (!*chartStamped) {
                                     *chartStamped = true;
                                     writeBenchmarkStamp(path, "chart");
                                 }
                             });
                         });
    });
}

} // namespace nubeska
