// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Writes chart store entries in a loop until it is killed: the grid points 0..4 x 0..4 by turns,
// each picture painted with its own grid point, so that whatever a killed write leaves behind
// can be checked to belong where it is found. Prints "wrote <n>" after every entry.
#include "chartstorepicture.h"
#include "core/chartstore.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <seed>\n", argv[0]);
        return 2;
    }
    nubeska::ChartStore store(QString::fromLocal8Bit(argv[1]));
    const int seed = QByteArray(argv[2]).toInt();
    for (int n = 0;; ++n) {
        const int turn = seed + n;
        const int row = turn % 5;
        const int col = (turn / 5) % 5;
        if (!store.put(chartstoretest::chartFor(row, col, turn)))
            return 1;
        std::printf("wrote %d\n", n);
        std::fflush(stdout);
    }
}
