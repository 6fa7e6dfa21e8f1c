// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws a chart of the stand-in under its mask, the way the forecast view shows it, for reviewing
// the masks and for the README.

#include "assetpictures.h"
#include "chartrenderer.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

// Parses the options, loads the mask for the requested width from the built-in resources, renders
// a chart of that width and passes both to chartUnderMask, whose result is saved as PNG. The mask
// is looked up first, so a width without one ends the run before a chart is drawn. A missing mask
// and a picture that cannot be made or saved each give a message on stderr and exit code 1.
int main(int argc, char *argv[])
{
    // Has to come before QGuiApplication, which picks its platform plugin on construction;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws a stand-in chart under the shipped mask for its width."));
    parser.addHelpOption();
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("540 or 630."),
                                   QStringLiteral("pixels"), QStringLiteral("540"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Chart height."),
                                    QStringLiteral("pixels"), QStringLiteral("660"));
    const QCommandLineOption removed(QStringLiteral("banner-removed"),
                                     QStringLiteral("Cut the banner strip off first."));
    const QCommandLineOption run(QStringLiteral("run"), QStringLiteral("Run stamp yyyyMMddHH."),
                                 QStringLiteral("stamp"), QStringLiteral("2025011500"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                 QStringLiteral("file"), QStringLiteral("preview.png"));
    parser.addOptions({width, height, removed, run, out});
    parser.process(app);

    const int w = parser.value(width).toInt();
    // The default width asks for mgram_mask_540.png; text that is not a number becomes 0 and asks
    // for mgram_mask_0.png.
    const QImage mask(QStringLiteral(":/assets/images/mgram_mask_%1.png").arg(w));
    if (mask.isNull()) {
        std::fprintf(stderr, "nubeska-maskpreview: no mask for charts %d wide\n", w);
        return 1;
    }
    const QImage chart =
        standin::renderChart(339, 241, parser.value(run), w, parser.value(height).toInt());
    const QImage shown = assetpictures::chartUnderMask(chart, mask, parser.isSet(removed));
    // A null chart also ends here, since chartUnderMask returns a null image for it.
    if (shown.isNull() || !shown.save(parser.value(out), "png")) {
        std::fprintf(stderr, "nubeska-maskpreview: cannot write %s\n",
                     qPrintable(parser.value(out)));
        return 1;
    }
    return 0;
}
