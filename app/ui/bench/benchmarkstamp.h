// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <ctime>

namespace nubeska {

/// Appends "<what> <monotonic ns> <process CPU ns>" to `path`: the one stamp format that the
/// start-up and memory benchmarks read, written alike by the application and the bare floor.
inline void writeBenchmarkStamp(const QString &path, const char *what)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const qint64 cpuNs = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QByteArray(what) + ' ' + QByteArray::number(ns) + ' ' +
                   QByteArray::number(cpuNs) + '\n');
}

} // namespace nubeska
