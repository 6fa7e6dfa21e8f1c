// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Draws the pictures shipped with the application into a folder; the build runs it and compiles
// the results into the resources under :/assets/.

#include "assetpictures.h"
#include "chartlayout.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPicture>

#include <cstdio>

namespace {

// Turns the command line into a folder of pictures: images/ for the legend, the masks, the QR code
// and the gesture picture, icons/ for the application icon and the recorded outlines. The drawing
// functions report failure with an empty result, which is turned into a message on stderr and a
// cleared flag. The work goes on after a failure, so one run names as many problems as it can, and
// the exit code tells the build whether the set is complete.
constexpr int AppIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int InfoPictureSize = 64;
constexpr int MaterialIconBox = 24; // the icons' own view box, which the application scales from
const QColor InfoTint(0xFF116682u); // the theme's primary colour

// The one way a PNG gets to disk. It takes the image straight from a drawing function, so a null
// image is reported here as a failure of that file, and missing folders are created on the way.
// Returns false after printing the reason.
bool save(const QImage &image, const QString &file)
{
    if (image.isNull()) {
        std::fprintf(stderr, "nubeska-assetgen: nothing drawn for %s\n", qPrintable(file));
        return false;
    }
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        std::fprintf(stderr, "nubeska-assetgen: cannot create the folder of %s\n",
                     qPrintable(file));
        return false;
    }
    // The format is named, so it does not hang on the file's ending.
    QImageWriter writer(file, "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "nubeska-assetgen: %s: %s\n", qPrintable(file),
                     qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Text needs a GUI application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is constructed, so the variable must be set before
    // it. With "offscreen" the tool also runs on a build machine without a display.
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Draws the legend, the chart masks, the QR code of the download page, the "
                       "gesture picture and the application icon as PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outDir(QStringLiteral("out-dir"),
                                    QStringLiteral("Folder to write images/ and icons/ into."),
                                    QStringLiteral("dir"));
    const QCommandLineOption qrText(QStringLiteral("qr-text"),
                                    QStringLiteral("Address the QR code holds."),
                                    QStringLiteral("url"));
    const QCommandLineOption appIcon(QStringLiteral("app-icon"),
                                     QStringLiteral("SVG of the application icon."),
                                     QStringLiteral("svg"));
    const QCommandLineOption appIconSmall(
        QStringLiteral("app-icon-small"),
        QStringLiteral("SVG drawn for the 16 pixel icon (default: --app-icon)."),
        QStringLiteral("svg"));
    const QCommandLineOption appIconName(QStringLiteral("app-icon-name"),
                                         QStringLiteral("File name of the icon PNGs."),
                                         QStringLiteral("name"));
    const QCommandLineOption gesture(QStringLiteral("gesture-icon"),
                                     QStringLiteral("SVG of the gesture help's picture."),
                                     QStringLiteral("svg"));
    const QCommandLineOption iconDir(QStringLiteral("icon-dir"),
                                     QStringLiteral("Folder of the Material icons' SVGs."),
                                     QStringLiteral("dir"));
    const QCommandLineOption materialIcon(
        QStringLiteral("material-icon"),
        QStringLiteral("An icon under --icon-dir, as filled/<name> or outlined/<name>, recorded to "
                       "icons/<that>.pic (repeatable)."),
        QStringLiteral("icon"));
    parser.addOptions(
        {outDir, qrText, appIcon, appIconSmall, appIconName, gesture, iconDir, materialIcon});
    // Handles --help and unknown options by itself: it prints a text and ends the program, so
    // nothing is drawn in those cases.
    parser.process(app);
    // An empty value counts as missing, which also catches a build variable that expanded to
    // nothing. The small icon and the two options for Material icons may be left out.
    for (const QCommandLineOption &required : {outDir, qrText, appIcon, appIconName, gesture}) {
        if (parser.value(required).isEmpty()) {
            std::fprintf(stderr, "nubeska-assetgen: --%s is required\n",
                         qPrintable(required.names().constFirst()));
            // Distinct from the 1 returned when a picture could not be drawn or written. No file
            // has been touched yet.
            return 2;
        }
    }

    const QDir out(parser.value(outDir));
    // The slash at the end is needed, as the file names are simply appended to this string.
    const QString images = out.filePath(QStringLiteral("images/"));
    bool ok = save(assetpictures::legend(), images + QStringLiteral("leg_um_ru_cbase_256.png"));
    for (const int width : {540, 630}) {
        // &= always evaluates its right side. With `ok = ok && save(...)` the first failure would
        // keep the remaining pictures from being drawn.
        ok &= save(assetpictures::mask(width, ChartLayout::StandardHeight),
                   images + QStringLiteral("mgram_mask_%1.png").arg(width));
    }
    ok &= save(assetpictures::transparentMask(), images + QStringLiteral("transp_mask.png"));
    ok &= save(assetpictures::qrCode(parser.value(qrText).toUtf8()),
               images + QStringLiteral("qrcode-transp.png"));
    ok &= save(assetpictures::svgPicture(parser.value(gesture), InfoPictureSize, InfoTint),
               images + QStringLiteral("info.png"));

    // Without its own drawing the smallest icon is made from the main one, like the other sizes.
    const QString small =
        parser.isSet(appIconSmall) ? parser.value(appIconSmall) : parser.value(appIcon);
    for (const int size : AppIconSizes) {
        // Only the first entry of AppIconSizes, 16, is small enough for the simplified drawing.
        const QString svg = size <= 16 ? small : parser.value(appIcon);
        ok &= save(
            assetpictures::svgPicture(svg, size),
            out.filePath(
                QStringLiteral("icons/app/%1x%1/%2.png").arg(size).arg(parser.value(appIconName))));
    }
    const QDir icons(parser.value(iconDir));
    for (const QString &icon : parser.values(materialIcon)) {
        // The icon's name carries its subfolder: filled/add is read from filled/add.svg under
        // --icon-dir and recorded to icons/filled/add.pic. The loop does nothing when no icon is
        // asked for.
        const QString svg = icons.filePath(icon + QStringLiteral(".svg"));
        QPicture outline = assetpictures::recordedSvg(svg, MaterialIconBox);
        const QString file = out.filePath(QStringLiteral("icons/%1.pic").arg(icon));
        // The order matters: an SVG that gave no outline leaves neither a folder nor a file
        // behind, and save() needs the folder that mkpath() has just made.
        if (outline.isNull() || !QDir().mkpath(QFileInfo(file).absolutePath()) ||
            !outline.save(file)) {
            std::fprintf(stderr, "nubeska-assetgen: cannot record %s into %s\n", qPrintable(svg),
                         qPrintable(file));
            ok = false;
        }
    }
    // 0 only if nothing failed. Files that were written stay in place even when the result is 1.
    return ok ? 0 : 1;
}
