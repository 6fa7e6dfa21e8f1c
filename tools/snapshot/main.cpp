// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Renders the home screen offscreen at a given window size and state, for the README and for
// reviewing screens. Talks only to the local stand-in.

#include "base/commandactions.h"
#include "core/appstate.h"
#include "core/preferencesstore.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/forecastview.h"
#include "home/myhomepage.h"
#include "myapp.h"
#include "sharing/chartsharing.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace nubeska;

// Builds the application against a temporary preferences file, runs its event loop by hand until
// the forecast has settled, and saves a grab of the window. Control runs straight down: the
// options are parsed and checked, the stored state is written, and then the application starts on
// it. A first loop waits for the chart, the zoom and dialogs are applied, and a second loop lets
// them paint before the grab. There is no app.exec(), so timers, network replies and painting get
// their turn in these two loops. Malformed options and a failed save return 1.
int main(int argc, char *argv[])
{
    // Has to be set before QApplication is constructed, because Qt picks its platform plugin
    // there. With the offscreen plugin the program needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    toolkit::theme::apply(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the home screen to a PNG file."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Window size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"), QStringLiteral("1000x700"));
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                                       QStringLiteral("file"), QStringLiteral("home.png"));
    const QCommandLineOption cityOption(QStringLiteral("city"),
                                        QStringLiteral("Stored city: NAME,ROW,COL."),
                                        QStringLiteral("city"));
    const QCommandLineOption adsOption(QStringLiteral("ads-removed"),
                                       QStringLiteral("Store banner removal switched on."));
    const QCommandLineOption favOption(QStringLiteral("favorites"),
                                       QStringLiteral("Stored favourites, e.g. [3,17]."),
                                       QStringLiteral("json"));
    const QCommandLineOption noInfoOption(
        QStringLiteral("no-package-info"),
        QStringLiteral("Never deliver the package information (the first screen)."));
    const QCommandLineOption serviceOption(
        QStringLiteral("service"), QStringLiteral("Base URL of the stand-in."),
        QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8765"));
    const QCommandLineOption waitOption(QStringLiteral("wait"),
                                        QStringLiteral("Longest wait for the chart, in ms."),
                                        QStringLiteral("ms"), QStringLiteral("5000"));
    const QCommandLineOption settleOption(QStringLiteral("settle"),
                                          QStringLiteral("Extra time before the grab, in ms."),
                                          QStringLiteral("ms"), QStringLiteral("300"));
    const QCommandLineOption zoomOption(QStringLiteral("zoom"),
                                        QStringLiteral("Zoom the chart by this factor (up to 5)."),
                                        QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption zoomAtOption(
        QStringLiteral("zoom-at"),
        QStringLiteral("Point of the chart kept in place while zooming, as fractions of its "
                       "width and height."),
        QStringLiteral("fx,fy"), QStringLiteral("0.5,0.5"));
    const QCommandLineOption chartStoreOption(
        QStringLiteral("chart-store"),
        QStringLiteral("Folder of stored charts to use (default: an empty one of its own)."),
        QStringLiteral("folder"));
    const QCommandLineOption fitOption(QStringLiteral("fit"),
                                       QStringLiteral("Store fit to window switched on."));
    parser.addOptions({sizeOption, outOption, cityOption, adsOption, favOption, noInfoOption,
                       serviceOption, waitOption, settleOption, zoomOption, zoomAtOption,
                       chartStoreOption, fitOption});

    // Dialogs opened over the home screen once it has settled.
    const QCommandLineOption cityDialogOption(QStringLiteral("city-dialog"),
                                              QStringLiteral("Open the city selection dialog."));
    const QCommandLineOption menuOption(QStringLiteral("menu"),
                                        QStringLiteral("Open the main menu."));
    const QCommandLineOption aboutOption(QStringLiteral("about"),
                                         QStringLiteral("Open the About dialog."));
    const QCommandLineOption gestureHelpOption(QStringLiteral("gesture-help"),
                                               QStringLiteral("Open the gesture help."));
    const QCommandLineOption legendDialogOption(QStringLiteral("legend-dialog"),
                                                QStringLiteral("Open the legend dialog."));
    const QCommandLineOption citySearchOption(
        QStringLiteral("city-search"),
        QStringLiteral("Open the city selection dialog with this text in its search field."),
        QStringLiteral("text"));
    const QCommandLineOption contextMenuOption(
        QStringLiteral("context-menu"),
        QStringLiteral("Open the forecast area's context menu (drawn into the picture)."));
    const QCommandLineOption printOption(
        QStringLiteral("print-pdf"),
        QStringLiteral("Print the chart on screen to this PDF file (A4), as Ctrl+P would."),
        QStringLiteral("file"));
    parser.addOptions({cityDialogOption, citySearchOption, menuOption, aboutOption,
                       gestureHelpOption, legendDialogOption, contextMenuOption, printOption});
    // Ends the process itself for --help and for unknown options, so both addOptions calls have to
    // come before it. Option values can be read from here on.
    parser.process(app);

    const QStringList wh = parser.value(sizeOption).split(QLatin1Char('x'));
    if (wh.size() != 2) {
        std::fprintf(stderr, "nubeska-snapshot: --size takes WIDTHxHEIGHT\n");
        return 1;
    }
    const QSize size(wh[0].toInt(), wh[1].toInt());
    const qreal zoom = parser.value(zoomOption).toDouble();
    const QStringList zoomAt = parser.value(zoomAtOption).split(QLatin1Char(','));
    if (zoom <= 0 || zoomAt.size() != 2) {
        std::fprintf(stderr, "nubeska-snapshot: --zoom takes a factor > 0, --zoom-at FX,FY\n");
        return 1;
    }

    // Declared before the application object and therefore destroyed after it: the preferences
    // file, and the chart folder unless --chart-store names another, stay in place as long as the
    // window exists. The folder is deleted on return.
    QTemporaryDir dir;
    PreferencesStore store(dir.filePath(QStringLiteral("prefs.conf")));
    // With none of these four options nothing is written, and the application starts without a
    // preferences file prepared here. With one of them, a complete set of values is written,
    // including those whose option was left out.
    if (parser.isSet(cityOption) || parser.isSet(adsOption) || parser.isSet(favOption) ||
        parser.isSet(fitOption)) {
        // Starts from the program's current city values, so --favorites or --fit alone keeps that
        // city while storing the other settings.
        PreferenceValues values{cityId, cityName, cityRow, cityCol, adsRemoved, {}};
        if (parser.isSet(cityOption)) {
            const QStringList city = parser.value(cityOption).split(QLatin1Char(','));
            if (city.size() != 3) {
                std::fprintf(stderr, "nubeska-snapshot: --city takes NAME,ROW,COL\n");
                return 1;
            }
            // Replaces the whole set with the given city under id 0. Row and column stay text, as
            // split from the option: "Town,400,250" gives "400" and "250". The flags and
            // favourites are filled in below, so this has to come first.
            values = {0, city[0], city[1], city[2], values.adv, {}};
        }
        values.adv = parser.isSet(adsOption);
        // A list that cannot be decoded ends as an empty one and does not stop the program.
        values.favorites =
            PreferencesStore::decodeFavorites(parser.value(favOption)).value_or(QList<qint64>{});
        values.fit = parser.isSet(fitOption);
        // Has to happen before MyApp is built, which is given the same file through
        // preferencesFile.
        store.write(values);
    }

    MyApp::Options options;
    options.configBaseUrl = parser.value(serviceOption);
    options.home.forecastBaseUrl = parser.value(serviceOption);
    options.home.preferencesFile = store.fileName();
    options.home.chartStoreDirectory = parser.isSet(chartStoreOption)
                                           ? parser.value(chartStoreOption)
                                           : dir.filePath(QStringLiteral("charts"));
    // Keeps the default template from "/um/" on and puts the service address in front:
    // HOST/um/REST becomes SERVICE/um/REST. The kept part begins with a slash, so a service
    // address ending in one would give two in a row.
    mgramUrlTemplate =
        parser.value(serviceOption) +
        defaultMgramUrlTemplate().mid(defaultMgramUrlTemplate().indexOf(QStringLiteral("/um/")));
    if (parser.isSet(noInfoOption)) {
        // Each call hands out a future that is started but not finished. Whatever waits for the
        // package information keeps waiting, which holds the application on its first screen.
        options.home.packageInfo = [] {
            QFutureInterface<PackageInfo> never;
            never.reportStarted();
            return never.future();
        };
    }

    MyApp root(options);
    root.resize(size);
    root.show();

    const int wait = parser.value(waitOption).toInt();
    QElapsedTimer clock;
    clock.start();
    // Wait until the forecast area has settled on an error or a chart under its mask, or for
    // the first screen.
    while (clock.elapsed() < wait) {
        // Handles what is pending, for up to 20 ms, and comes back so that the state and the clock
        // can be looked at again. The view is fetched anew each round because it may not exist
        // yet.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const ForecastView *view = root.homePage()->state()->forecastView();
        // An error alone is not enough when there is an overlay: its mask must be ready too, or
        // the grab could catch a half-built screen.
        if (view && view->showing() == ForecastView::Showing::Error &&
            (!view->overlay() || view->overlay()->isMaskReady()))
            break;
        if (view && view->overlay() && view->overlay()->isMaskReady())
            break;
        // Without package information the chart conditions above are not expected to come true, so
        // 300 ms stand in for them. If the wait runs out instead, the program carries on and grabs
        // what is on screen.
        if (parser.isSet(noInfoOption) && clock.elapsed() > 300)
            break;
    }
    if (const ForecastView *view = root.homePage()->state()->forecastView();
        zoom != 1 && view && view->chartView()) {
        const QRectF chart = view->chartRect();
        // Turns the fractions into a point of the chart: with the left edge at 100, a width of 540
        // and a fraction of 0.25, x is 100 + 135 = 235.
        const QPointF focal(chart.left() + chart.width() * zoomAt[0].toDouble(),
                            chart.top() + chart.height() * zoomAt[1].toDouble());
        toolkit::ZoomTransform transform = view->chartView()->transformState();
        // The focal point is moved into the chart view's own coordinates by taking off the view's
        // position. The transform is a local copy, so it takes effect when it is set back in the
        // next statement.
        transform.zoomBy(zoom, focal - view->chartView()->pos());
        view->chartView()->setTransformState(transform);
    }
    {
        // The city list is read in a turn of its own at start, long before the chart is there.
        MyHomePageState *home = root.homePage()->state();
        // A search text implies the dialog, since the field it goes into is looked up right
        // afterwards. The call has to return with the dialog still open for that lookup to find
        // the field.
        if (parser.isSet(cityDialogOption) || parser.isSet(citySearchOption))
            home->_selectCity();
        if (auto *search = root.findChild<QLineEdit *>(QStringLiteral("citySearchField")))
            search->setText(parser.value(citySearchOption));
        if (parser.isSet(menuOption))
            home->_menuMain();
        if (parser.isSet(aboutOption))
            home->_showAbout();
        if (parser.isSet(gestureHelpOption))
            home->_showInfo();
        if (parser.isSet(legendDialogOption))
            home->msgLegend();
        if (parser.isSet(printOption)) {
            const QString pdf = parser.value(printOption);
            // Must be installed before the print action is triggered. The replacement sets up the
            // printer for an A4 PDF and calls paint at once, without asking the user. The file
            // name is captured by value because the function outlives this block.
            home->sharing()->setPrintDialog(
                [pdf](QPrinter &printer, QWidget *, const std::function<void(QPrinter *)> &paint) {
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(pdf);
                    printer.setPageSize(QPageSize(QPageSize::A4));
                    paint(&printer);
                });
            home->commands()->action(KeyCommand::Print)->trigger();
        }
        if (parser.isSet(contextMenuOption))
            home->commands()->action(KeyCommand::ContextMenu)->trigger();
    }

    QElapsedTimer settle;
    settle.start();
    // Gives the dialogs and the zoomed chart time to lay out and paint. A value of 0 skips the
    // loop.
    while (settle.elapsed() < parser.value(settleOption).toInt())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    const QString out = parser.value(outOption);
    QPixmap picture = root.grab();
    // A menu is a window of its own: drawn where it stands over the window.
    if (QWidget *popup = QApplication::activePopupWidget()) {
        // Popup positions are global, so they are mapped into the window: a popup at (130, 90)
        // over a window at (100, 50) is drawn at (30, 40). Parts beyond the window's edge are cut
        // off. The painter ends with this block, before the picture is saved.
        QPainter painter(&picture);
        painter.drawPixmap(root.mapFromGlobal(popup->pos()), popup->grab());
    }
    // No format is passed, so Qt chooses it from the file name's suffix.
    if (!picture.save(out)) {
        std::fprintf(stderr, "nubeska-snapshot: cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
