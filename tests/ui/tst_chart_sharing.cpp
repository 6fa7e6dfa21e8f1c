// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The chart kept and shared: copy, save and print of the chart as shown, fit to the window, and
// the forecast area's context menu.

#include "appfixture.h"
#include "base/commandactions.h"
#include "core/chartexport.h"
#include "core/preferencesstore.h"
#include "forecast/blendmodewidgetstate.h"
#include "forecast/freshnessline.h"
#include "sharing/chartmenu.h"
#include "sharing/chartsharing.h"
#include "toolkit/scaffold.h"
#include "toolkit/zoompanview.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <unistd.h>

using namespace nubeska;

namespace {

/// The share of pixels of two pictures of one size that differ by more than `tolerance` in a
/// channel.
double differingShare(const QImage &a, const QImage &b, int tolerance)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++differing;
        }
    return double(differing) / double(x.width() * x.height());
}

/// Both pictures made small: what they show, without the detail that scaling blurs.
double differingShareSmall(const QImage &a, const QImage &b, QSize small = {27, 33})
{
    return differingShare(a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                          b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 24);
}

/// What `program` writes to its standard output; nothing when it fails.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ChartSharingTest : public QObject
{
    Q_OBJECT

private:
    AppFixture m_fx;
    QTemporaryDir m_out;

    [[nodiscard]] ForecastView *view() const { return m_fx.state()->forecastView(); }
    [[nodiscard]] CommandAction *action(KeyCommand command) const
    {
        return m_fx.state()->commands()->action(command);
    }

    /// Presses `key` where a user's key press would go: the focused widget, else the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target =
            QApplication::focusWidget() ? QApplication::focusWidget() : m_fx.app.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }

    void startWithChart(const QByteArray &ini = {}, QSize size = {700, 1000})
    {
        m_fx.start(m_fx.preferencesFile(ini), {}, size);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(view()->isChartShown(), 10000);
    }

    /// The chart as the screen shows it: the view's own drawing, cut to where the chart stands.
    [[nodiscard]] QImage chartOnScreen() const
    {
        toolkit::ZoomPanView *chart = view()->chartView();
        const QRect where = view()->chartRect().translated(-QPointF(chart->pos())).toAlignedRect();
        return chart->grab(where).toImage();
    }

    /// The save dialog answers `path` (empty: cancel) and notes what it was offered.
    void answerSaveWith(const QString &path, QString *offered = nullptr)
    {
        m_fx.state()->sharing()->setSaveDialog([path, offered](QWidget *, const QString &proposed) {
            if (offered)
                *offered = proposed;
            return path;
        });
    }

private slots:
    void init() { m_fx.init(); }
    void cleanup()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        m_fx.cleanup();
    }

    void copyPutsTheChartAsShownOnTheClipboard_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("banner kept") << QByteArray();
        QTest::newRow("banner removed") << QByteArray("adv=true\n");
    }

    void copyPutsTheChartAsShownOnTheClipboard()
    {
        QFETCH(QByteArray, ini);
        startWithChart(ini);
        QVERIFY(!QTest::currentTestFailed());
        // At its own size in this window: the screen's pixels are the chart's.
        const QSize own = view()->picture().size();
        QCOMPARE(view()->chartRect().size(), QSizeF(own));
        QApplication::clipboard()->clear();

        press(Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        QCOMPARE(copied.size(), own);
        QCOMPARE(differingShare(copied, chartOnScreen(), 0), 0.0);
        // PNG among the formats, decoding to the same picture.
        const QMimeData *data = QApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat(QStringLiteral("image/png")));
        QCOMPARE(QImage::fromData(data->data(QStringLiteral("image/png")), "PNG")
                     .convertToFormat(QImage::Format_RGB32),
                 copied.convertToFormat(QImage::Format_RGB32));

        // Zoomed and fitted to the window, Ctrl+Insert still copies the chart at its own size.
        press(Qt::Key_F);
        press(Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(view()->chartRect().width() > own.width());
        QApplication::clipboard()->clear();
        press(Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
                 copied.convertToFormat(QImage::Format_RGB32));
    }

    void saveWritesThePictureOrSaysWhyNot_data()
    {
        QTest::addColumn<QString>("answer");  ///< relative to the output folder; empty: cancel
        QTest::addColumn<QString>("failure"); ///< what the window says; empty: no failure
        QTest::newRow("into a folder") << "chart.png"
                                       << "";
        QTest::newRow("cancelled") << ""
                                   << "";
        QTest::newRow("read-only folder") << "readonly/chart.png"
                                          << "нет прав на запись";
        // Nothing can be written under a regular file, whoever the user is (root included).
        QTest::newRow("under a regular file") << "file/chart.png"
                                              << "папки";
    }

    void saveWritesThePictureOrSaysWhyNot()
    {
        QFETCH(QString, answer);
        QFETCH(QString, failure);
        if (answer.startsWith(QLatin1String("readonly")) && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the row under a regular file fails for "
                  "everyone");
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        QTemporaryDir out;
        testsupport::writeFile(out.filePath(QStringLiteral("file")), "x");
        QVERIFY(QDir(out.path()).mkdir(QStringLiteral("readonly")));
        QVERIFY(QFile::setPermissions(out.filePath(QStringLiteral("readonly")),
                                      QFile::ReadOwner | QFile::ExeOwner));
        QString offered;
        answerSaveWith(answer.isEmpty() ? QString() : out.filePath(answer), &offered);

        press(Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!offered.isEmpty());
        QCOMPARE(QFileInfo(offered).absolutePath(),
                 QFileInfo(ChartSharing::picturesFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(offered).fileName(),
                 chartexport::proposedFileName(cityName, forecastRunDate));
        QVERIFY(QFileInfo(offered).fileName().startsWith(
            QStringLiteral("Калининград (РФ) %1-").arg(forecastRunDate.left(4))));

        const auto entries = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        const QStringList left = entries(out.path());
        const QStringList leftInReadOnly = entries(out.filePath(QStringLiteral("readonly")));
        QFile::setPermissions(out.filePath(QStringLiteral("readonly")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        toolkit::Scaffold *frame = m_fx.state()->scaffold();
        if (!answer.isEmpty() && failure.isEmpty()) {
            QCOMPARE(left, (QStringList{"chart.png", "file", "readonly"}));
            // The picture on screen, pixel for pixel (the chart stands at its own size here).
            const QImage saved(out.filePath(answer), "PNG");
            QCOMPARE(differingShare(saved, chartOnScreen(), 0), 0.0);
            QVERIFY(frame->noticeText().contains(QStringLiteral("chart.png")));
            return;
        }
        QCOMPARE(left, (QStringList{"file", "readonly"}));
        QCOMPARE(leftInReadOnly, QStringList{});
        QCOMPARE(QFileInfo(out.filePath(QStringLiteral("file"))).size(), 1);
        // A failure is said in the window; a cancel is not a failure.
        QCOMPARE(frame->isNoticeVisible(), !failure.isEmpty());
        if (!failure.isEmpty()) {
            QVERIFY2(frame->noticeText().startsWith(
                         QStringLiteral("Не удалось сохранить прогноз: ") + failure),
                     qPrintable(frame->noticeText()));
        }
    }

    void printToAPdfFileGivesOnePageWithHeadingAndChart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftoppm and pdftotext (poppler-utils, scripts/install-deps.sh) are needed");
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("forecast.pdf"));
        QPageLayout::Orientation offered = QPageLayout::Landscape;
        QRect paintRect;
        int resolution = 0;
        chartexport::PageLayout layout;
        m_fx.state()->sharing()->setPrintDialog([&](QPrinter &printer, QWidget *,
                                                    const std::function<void(QPrinter *)> &paint) {
            offered = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageSize(QPageSize(QPageSize::A4));
            resolution = printer.resolution();
            paintRect = printer.pageLayout().paintRectPixels(resolution);
            SharedChart upright;
            upright.image = view()->chartAsShown(); // the legend is beside it only on its side
            layout =
                ChartSharing::pageLayoutOn(&printer, QRectF(QPointF(), paintRect.size()), upright);
            paint(&printer);
        });
        press(Qt::Key_P, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(pdf));
        QCOMPARE(offered, QPageLayout::Portrait); // the chart is taller than wide

        // One page, whose words are the heading and the freshness line as on screen.
        const QString info = run(QStringLiteral("pdfinfo"), {pdf}).value_or(QString());
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(info));
        const QString text =
            run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).value_or(QString());
        QVERIFY2(text.contains(QStringLiteral("Прогноз на 48 часов для г. Калининград (РФ)")),
                 qPrintable(text));
        QVERIFY2(text.contains(view()->freshnessLine()->text()), qPrintable(text));

        // Rendered back: the chart as shown, across the page's width under the two lines, and
        // the heading's ink above it.
        constexpr int dpi = 72;
        QVERIFY(run(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), pdf, out.filePath(QStringLiteral("page"))}));
        const QImage rendered(out.filePath(QStringLiteral("page.png")));
        QVERIFY(!rendered.isNull());
        const qreal scale = qreal(dpi) / resolution;
        const auto onRendered = [&](const QRectF &onPaintRect) {
            const QRectF r = onPaintRect.translated(paintRect.topLeft());
            return QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect();
        };
        const QRect chartArea = onRendered(layout.chart);
        QCOMPARE(layout.chart.width(), qreal(paintRect.width()));
        QVERIFY(rendered.rect().contains(chartArea));
        QVERIFY(differingShareSmall(rendered.copy(chartArea.adjusted(1, 1, -1, -1)),
                                    view()->chartAsShown()) < 0.05);
        const QImage heading = rendered.copy(onRendered(layout.heading));
        int dark = 0;
        for (int y = 0; y < heading.height(); ++y)
            for (int x = 0; x < heading.width(); ++x)
                dark += qGray(heading.pixel(x, y)) < 96;
        QVERIFY2(dark > 50, qPrintable(QString::number(dark)));
        // Nothing of the chart outside its place: white above the heading's top.
        QCOMPARE(rendered.pixel(chartArea.center().x(), 2), qRgb(255, 255, 255));
    }

    void fitToWindowFillsTheAreaAndIsRemembered()
    {
        const QString prefs = m_fx.preferencesFile({});
        m_fx.start(prefs, {}, QSize(1920, 1080));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(view()->isChartShown(), 10000);
        const QSize own = view()->picture().size();
        QCOMPARE(view()->chartRect().size(), QSizeF(own)); // off by default
        QVERIFY(!action(KeyCommand::FitToWindow)->isChecked());

        press(Qt::Key_F);
        QVERIFY(action(KeyCommand::FitToWindow)->isChecked());
        QTRY_COMPARE(PreferencesStore(prefs).read().fit, std::optional<bool>(true));
        const auto checkFilled = [this, own] {
            const QRectF chart = view()->chartRect();
            // The area above the freshness line's row, which the chart at rest keeps clear of.
            const QRectF area = view()->chartView()->geometry().adjusted(
                0, 0, 0, -view()->freshnessLine()->reservedHeight());
            QVERIFY2(qAbs(chart.height() - area.height()) <= 1 ||
                         qAbs(chart.width() - area.width()) <= 1,
                     qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                    .arg(chart.width())
                                    .arg(chart.height())
                                    .arg(area.width())
                                    .arg(area.height())));
            QVERIFY(chart.height() > own.height());
            QVERIFY(qAbs(chart.width() / chart.height() - qreal(own.width()) / own.height()) <
                    0.01);
            // The mask drawn at the same scale: the chart as shown, scaled, is what the screen
            // shows there (a mask left out or shifted differs in about 1 % of the pixels).
            const QImage screen = chartOnScreen();
            const QImage scaled = view()->chartAsShown().scaled(
                screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QVERIFY(differingShare(scaled, screen, 24) < 0.002);
            QCOMPARE(view()
                         ->overlay()
                         ->findChild<QWidget *>(QStringLiteral("blendModeForeground"))
                         ->geometry(),
                     view()->overlay()->rect());
        };
        checkFilled();
        if (QTest::currentTestFailed())
            return;
        // Zoom works from there, and Ctrl+0 comes back to the fitted size.
        const QRectF fitted = view()->chartRect();
        press(Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(view()->chartRect().width() > fitted.width());
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(view()->chartRect(), fitted);

        // A restart keeps it on.
        m_fx.app.reset();
        resetAppState();
        m_fx.start(prefs, {}, QSize(1920, 1080));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(view()->isChartShown(), 10000);
        QVERIFY(fitToWindow);
        QVERIFY(action(KeyCommand::FitToWindow)->isChecked());
        checkFilled();
        if (QTest::currentTestFailed())
            return;

        // Turned off, the chart is at its own size again, also after a restart.
        press(Qt::Key_F);
        QCOMPARE(view()->chartRect().size(), QSizeF(own));
        QTRY_COMPARE(PreferencesStore(prefs).read().fit, std::optional<bool>(false));
        m_fx.app.reset();
        resetAppState();
        m_fx.start(prefs, {}, QSize(1920, 1080));
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(view()->isChartShown(), 10000);
        QCOMPARE(view()->chartRect().size(), QSizeF(own));
    }

    void contextMenuOpensAndItsRowsTriggerTheActions_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("row");
        QTest::addColumn<KeyCommand>("command");
        QTest::newRow("right button, reload") << "right button"
                                              << "chartMenuReload" << KeyCommand::Reload;
        QTest::newRow("Menu key, copy") << "Menu"
                                        << "chartMenuCopy" << KeyCommand::Copy;
        QTest::newRow("Shift+F10, save") << "Shift+F10"
                                         << "chartMenuSave" << KeyCommand::Save;
        QTest::newRow("right button, print") << "right button"
                                             << "chartMenuPrint" << KeyCommand::Print;
        QTest::newRow("Menu key, fit") << "Menu"
                                       << "chartMenuFit" << KeyCommand::FitToWindow;
        QTest::newRow("Shift+F10, original size") << "Shift+F10"
                                                  << "chartMenuZoomReset" << KeyCommand::ZoomReset;
    }

    void contextMenuOpensAndItsRowsTriggerTheActions()
    {
        QFETCH(QString, way);
        QFETCH(QString, row);
        QFETCH(KeyCommand, command);
        startWithChart();
        QVERIFY(!QTest::currentTestFailed());
        answerSaveWith({});
        m_fx.state()->sharing()->setPrintDialog([](QPrinter &, QWidget *, const auto &) {});
        QVERIFY(QApplication::activePopupWidget() == nullptr);

        if (way == QLatin1String("right button")) {
            // Through the window, as the platform delivers it: the press becomes the area's
            // context menu event.
            const QPoint at = view()->mapTo(m_fx.app.get(), view()->chartRect().center().toPoint());
            QTest::mouseClick(m_fx.app->windowHandle(), Qt::RightButton, {}, at);
        } else if (way == QLatin1String("Menu")) {
            press(Qt::Key_Menu);
        } else {
            press(Qt::Key_F10, Qt::ShiftModifier);
        }
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto *menu = qobject_cast<ChartMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu, m_fx.state()->chartMenu());

        auto *item = menu->findChild<QAction *>(row);
        QVERIFY(item);
        // Its keys shown beside its words, from the key table.
        QCOMPARE(item->shortcut().toString(QKeySequence::NativeText), keyName(command));
        QVERIFY(item->isEnabled());
        QSignalSpy triggered(action(command), &QAction::triggered);
        item->trigger();
        QCOMPARE(triggered.size(), 1);
        menu->close();
    }

    void copySaveAndPrintOnlyWhileAChartIsShown_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("loading") << "loading";
        QTest::newRow("failure") << "failure";
        QTest::newRow("chart") << "chart";
    }

    void copySaveAndPrintOnlyWhileAChartIsShown()
    {
        QFETCH(QString, layout);
        if (layout == QLatin1String("loading"))
            m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Hang});
        if (layout == QLatin1String("failure"))
            m_fx.server->setBehaviour(standin::Endpoint::Page, {standin::Fault::Status, 500});
        m_fx.start(m_fx.preferencesFile({}), {}, QSize(700, 1000));
        QVERIFY(!QTest::currentTestFailed());
        const ForecastView::Showing showing =
            layout == QLatin1String("loading")   ? ForecastView::Showing::Loading
            : layout == QLatin1String("failure") ? ForecastView::Showing::Error
                                                 : ForecastView::Showing::Chart;
        QTRY_COMPARE_WITH_TIMEOUT(view()->showing(), showing, 10000);
        const bool chart = layout == QLatin1String("chart");
        if (chart)
            QTRY_VERIFY(view()->isChartShown());
        QVERIFY(testsupport::settle());

        press(Qt::Key_Menu);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto *menu = m_fx.state()->chartMenu();
        for (const KeyCommand command : {KeyCommand::Copy, KeyCommand::Save, KeyCommand::Print})
            QCOMPARE(action(command)->isEnabled(), chart);
        for (const char *row : {"chartMenuCopy", "chartMenuSave", "chartMenuPrint"})
            QCOMPARE(menu->findChild<QAction *>(QLatin1String(row))->isEnabled(), chart);
        // Reload, fit and the original size are there in every layout.
        for (const char *row : {"chartMenuReload", "chartMenuFit", "chartMenuZoomReset"})
            QVERIFY(menu->findChild<QAction *>(QLatin1String(row))->isEnabled());
        menu->close();

        // A disabled key does nothing: no clipboard image, no dialog.
        QApplication::clipboard()->clear();
        bool asked = false;
        m_fx.state()->sharing()->setSaveDialog([&asked](QWidget *, const QString &) {
            asked = true;
            return QString();
        });
        press(Qt::Key_C, Qt::ControlModifier);
        press(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(!QApplication::clipboard()->image().isNull(), chart);
        QCOMPARE(asked, chart);
        if (layout == QLatin1String("loading")) {
            // The hanging run ends with the fixture's cleanup only when it fails; end it now.
            m_fx.server->setBehaviour(standin::Endpoint::Page, {});
            m_fx.state()->_reload();
        }
    }
};

QTEST_MAIN(ChartSharingTest)
#include "tst_chart_sharing.moc"
