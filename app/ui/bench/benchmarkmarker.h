// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace nubeska {

class MyApp;

/// Stamps for the start-up and memory benchmarks (tools/bench/). Only when the environment
/// variable NUBESKA_BENCH_MARKER names a file, which the benchmarks alone set: one line
/// "home <ns> <cpu ns>" after the first paint of the home screen's first build, and one line
/// "chart <ns> <cpu ns>" after the first paint of a chart, each with the steady clock's time and
/// the CPU time the process has used so far, in nanoseconds. Without the variable nothing is
/// watched.
void installBenchmarkMarker(MyApp &root);

} // namespace nubeska
