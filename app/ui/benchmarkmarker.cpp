/*
 * Appends up to two timing lines, "home" and "chart", to the file that an environment variable
 * names. installBenchmarkMarker() listens to the home screen's builds; the first build leads to
 * the home line, and builds also bring the forecast views to watch until a chart has been stamped.
 * Both lines go through writeStamp() once the next frame is out. The callbacks share their flags
 * through shared pointers, which outlive the installing call.
 */
#include "benchmarkmarker.h"

#include "forecast/forecastview.h"
#include "myapp.h"
#include "myhomepage.h"
#include "toolkit/buildablewidget.h"

#include <QFile>
#include <QPointer>

#include <chrono>
#include <ctime>
#include <memory>

namespace nubeska {

namespace {

// The file is opened and closed for each stamp, and appending keeps the lines already there. If it
// cannot be opened, the stamp is dropped silently.
void writeStamp(const QString &path, const char *what)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // Seconds and the nanosecond remainder become one number: 2 s and 5 ns give 2000000005.
    const qint64 cpuNs = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray(what) + ' ' + QByteArray::number(ns) + ' ' +
                   QByteArray::number(cpuNs) + '\n');
}

} // namespace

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
            toolkit::afterNextFrame(state, [path] { writeStamp(path, "home"); });
        }
        ForecastView *view = state->forecastView();
        if (!view || *chartStamped || *watched == view)
            return;
        *watched = view;
        // Stamped when the frame is out; a view replaced before its paint leaves it to the next.
        QObject::connect(view, &ForecastView::showingChanged, view,
                         [=](ForecastView::Showing showing) {
                             // Other states are passed over, and the connection stays for a later
                             // change to the chart.
                             if (showing != ForecastView::Showing::Chart)
                                 return;
                             toolkit::afterNextFrame(view, [=] {
                                 if (!*chartStamped) {
                                     *chartStamped = true;
                                     writeStamp(path, "chart");
                                 }
                             });
                         });
    });
}

} // namespace nubeska
