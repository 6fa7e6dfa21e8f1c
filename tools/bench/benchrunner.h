// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// What the start-up and memory benchmarks share: the display (offscreen, or an Xvfb of their own
// with an optional window manager that maximises every window), the stand-in on the application's
// compiled-in address, runs of a program as a new user would start it, and the statistics.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace bench {

struct Options
{
    int pairs = 20;
    QString platform = QStringLiteral("offscreen"); ///< "offscreen" or "xvfb"
    QString screen = QStringLiteral("1920x1080");   ///< Xvfb's screen
    bool maximised = false;                         ///< a window manager maximises every window
    QString app;
    QString floor;
    QString standin;
};

/// Parses the command line shared by both benchmarks; exits with a usage text on a bad one.
Options parseOptions(const QString &description);

/// What one run left: the stamps of the marker file, in ms since the program was started (and
/// the CPU time it had used by the first), the peak resident memory when the last awaited stamp
/// came, and what the program printed.
struct RunResult
{
    double homeMs = 0;
    double homeCpuMs = 0; ///< CPU time the program had used by then
    double chartMs = 0;
    qint64 peakRssKiB = 0;
    QByteArray output;
};

class Bench
{
public:
    explicit Bench(Options options);
    ~Bench();

    /// Starts the display and the stand-in; false (after saying why) when it cannot.
    bool start();

    /// Starts `program` with `arguments` as a new user would (empty settings), waits for the
    /// "home" stamp and, with `waitForChart`, the "chart" stamp, then ends it.
    std::optional<RunResult> run(const QString &program, const QStringList &arguments,
                                 bool waitForChart);

    [[nodiscard]] const Options &options() const { return m_options; }
    [[nodiscard]] QString label() const;
    [[nodiscard]] QString workDir() const { return m_dir.path(); }

private:
    bool startXvfb();
    bool startWindowManager();
    bool startStandIn();
    static void stop(std::unique_ptr<QProcess> &process);

    Options m_options;
    QTemporaryDir m_dir;
    QString m_display;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    std::unique_ptr<QProcess> m_standin;
    int m_runs = 0;
};

/// Median and quartiles of a sample.
struct Spread
{
    double median = 0;
    double low = 0;  ///< first quartile
    double high = 0; ///< third quartile
    double min = 0;
    double max = 0;
};
Spread spread(std::vector<double> values);

/// One line of the result table: name, median, quartiles and range.
void printRow(const char *name, const Spread &s, const char *unit);

} // namespace bench
