// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "toolkit/materialicon.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scaffold.h"
#include "toolkit/theme.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

using namespace toolkit;

// Drives the toolkit's frame, dialog and icon drawing through real widgets and compares geometry,
// signals and pixels with fixed expectations. The slots share no state: those that need a window
// build one on the stack. Qt Test runs a slot whose name ends in _data before its namesake and
// then calls the namesake once per row. Effects that arrive in a later turn of the event loop are
// polled with QTRY macros, while plain checks directly after a call require the effect to be there
// already.
class ToolkitFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void noticeShowsAlongTheBottomForFourSecondsByDefault()
    {
        Scaffold frame;
        frame.resize(400, 600);
        frame.setBody(new QLabel(QStringLiteral("body")));
        frame.show();
        frame.showNotice(QStringLiteral("notice"));
        QVERIFY(frame.isNoticeVisible());
        QCOMPARE(frame.noticeText(), QStringLiteral("notice"));
        auto *bar = frame.findChild<QLabel *>(QStringLiteral("bottomNotice"));
        // QRect::bottom() is top + height - 1, so a bar that touches the lower edge of a 600 pixel
        // frame ends at 599.
        QCOMPARE(bar->geometry().bottom(), 599);
        QCOMPARE(bar->width(), 400);
        // Looks only at the frame's direct children, so a timer deeper in the widget tree would
        // not be counted. Exactly one is expected, which makes first() below the notice's timer.
        const QList<QTimer *> timers = frame.findChildren<QTimer *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(timers.size(), 1);
        QCOMPARE(timers.first()->interval(), 4000);
        QVERIFY(timers.first()->isActive());
    }

    void laterNoticeReplacesTheEarlierAndItsTime()
    {
        Scaffold frame;
        frame.resize(400, 600);
        frame.show();
        // The first notice's short time must not end the second: a probe due long after that
        // time finds the second still shown. Timers fire in the order they fall due, however
        // late the event loop comes to them, so this holds on any machine.
        frame.showNotice(QStringLiteral("first"), 20);
        frame.showNotice(QStringLiteral("second"), 3600 * 1000);
        // Stays empty until the probe has run, so that "not run yet" and "ran and saw no notice"
        // remain different results. The wait below ends on the first, the check after it tests the
        // second.
        std::optional<bool> shownAtProbe;
        QTimer::singleShot(400, Qt::PreciseTimer, &frame,
                           [&] { shownAtProbe = frame.isNoticeVisible(); });
        QTRY_VERIFY_WITH_TIMEOUT(shownAtProbe.has_value(), 60000);
        QVERIFY(*shownAtProbe);
        QCOMPARE(frame.noticeText(), QStringLiteral("second"));

        // The other way round, the second's short time ends it.
        frame.showNotice(QStringLiteral("third"), 3600 * 1000);
        frame.showNotice(QStringLiteral("fourth"), 20);
        QCOMPARE(frame.noticeText(), QStringLiteral("fourth"));
        // The minute is only an upper bound: polling stops as soon as the notice is gone, normally
        // soon after its 20 ms.
        QTRY_VERIFY_WITH_TIMEOUT(!frame.isNoticeVisible(), 60000);
    }

    void floatingLayerTakesClicksOnlyOnItsChildren()
    {
        Scaffold frame;
        frame.resize(400, 600);
        auto *body = new QPushButton(QStringLiteral("body"));
        frame.setBody(body);
        auto *floating = new QPushButton(QStringLiteral("fab"), frame.floatingLayer());
        // Covers x 320 to 375 and y 20 to 75 of the layer, so the point (340, 40) used below is on
        // the button and (100, 300) is well away from it.
        floating->setGeometry(320, 20, 56, 56);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QSignalSpy bodyClicks(body, &QPushButton::clicked);
        QSignalSpy floatingClicks(floating, &QPushButton::clicked);
        // The layer's mask follows its children in a later turn.
        QTRY_VERIFY(frame.floatingLayer()->mask().contains(QPoint(340, 40)));
        // Means something only after the wait above: a widget with no mask set returns an empty
        // region, which contains no point at all.
        QVERIFY(!frame.floatingLayer()->mask().contains(QPoint(100, 300)));

        // Through the window, so the click goes to whatever widget lies under it.
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(340, 40));
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, QPoint(100, 300));
        // One click on each button shows that neither press reached both, and that the layer did
        // not swallow the one meant for the body.
        QCOMPARE(floatingClicks.size(), 1);
        QCOMPARE(bodyClicks.size(), 1);
    }

    void dialogClosesOnATapOutsideOnly()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *dialog = new ModalDialog(&window);
        dialog->setTitle(QStringLiteral("Заголовок"));
        dialog->setContent(new QLabel(QStringLiteral("Текст")));
        dialog->setShape({20.0, theme::blue, 3.0});
        // Becomes null when the dialog is destroyed, which lets the last line wait for the
        // deletion without touching a dangling pointer.
        QPointer<ModalDialog> guard(dialog);
        QSignalSpy dismissed(dialog, &ModalDialog::dismissed);
        dialog->open();

        // The dialog covers the whole window, so the card's position inside it also serves as a
        // window position for the clicks below.
        QCOMPARE(dialog->geometry(), window.rect());
        const QRect card = dialog->card()->geometry();
        QVERIFY(card.width() >= 280);
        // One pixel of slack, because QRect::center() works on whole pixels: a card 280 wide at x
        // 260 has its right edge at 539 and its centre at 399, not 400.
        QVERIFY(qAbs(card.center().x() - 400) <= 1);
        QVERIFY(qAbs(card.center().y() - 300) <= 1);
        // The barrier dims the window by 0x8A/0xFF.
        const QColor under = window.palette().window().color();
        const QColor dimmed = window.grab().toImage().pixelColor(5, 5);
        // Black at alpha 138 leaves 117/255 of the colour beneath: a red of 240 becomes 110. The
        // pixel (5, 5) lies outside the card, and it must be grabbed before the clicks, since the
        // last one closes the dialog.
        QVERIFY(qAbs(dimmed.red() - under.red() * (255 - 0x8A) / 255) <= 2);

        // The tap on the card has to come first, while the dialog is still open. It must leave the
        // dismissed count at zero.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          card.topLeft() + QPoint(30, 30));
        QCOMPARE(dismissed.size(), 0);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(!guard);
    }

    void dialogActionRunsAfterClosing()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto *dialog = new ModalDialog(&window);
        // Starts as true so that an action that never ran fails the test as well as one that ran
        // with the dialog still showing.
        bool visibleDuringAction = true;
        QPushButton *ok = dialog->addAction(QStringLiteral("ОК"),
                                            [&] { visibleDuringAction = dialog->isVisible(); });
        dialog->open();
        QTest::mouseClick(ok, Qt::LeftButton);
        // Checked without a wait, so the action has to run within the click itself. It also reads
        // the dialog, which must therefore still exist at that moment, though hidden.
        QVERIFY(!visibleDuringAction);
    }

    void escapeClosesTheDialog()
    {
        QWidget window;
        window.resize(400, 300);
        window.show();
        auto *dialog = new ModalDialog(&window);
        QSignalSpy dismissed(dialog, &ModalDialog::dismissed);
        dialog->open();
        // Sent straight to the dialog, so the result does not depend on which widget has the
        // focus.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QCOMPARE(dismissed.size(), 1);
    }

    void iconNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("filled") << "star"
                                << ":/assets/icons/filled/star.pic";
        QTest::newRow("outlined") << "location_on_outlined"
                                  << ":/assets/icons/outlined/location_on.pic";
        // The exception to the naming rule: it ends in "_outline", not "_outlined", yet still
        // leads to the outlined folder, under the plain name "info".
        QTest::newRow("info outline") << "info_outline"
                                      << ":/assets/icons/outlined/info.pic";
    }

    void iconNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QCOMPARE(MaterialIcon::resourcePath(name), path);
        const QImage picture = MaterialIcon{name, 25, theme::red}.pixmap().toImage();
        QCOMPARE(picture.size(), QSize(25, 25));
        // Counts only fully opaque pixels of exactly the requested colour, since antialiased edges
        // are partly transparent. More than 20 of the 625 are enough to show that something was
        // drawn and tinted.
        int tinted = 0;
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 25; ++x)
                if (picture.pixelColor(x, y).alpha() == 255)
                    tinted += picture.pixelColor(x, y).rgb() == theme::red.rgb();
        QVERIFY(tinted > 20);
    }

    // The build records each icon's SVG; what the application draws from the recording must be
    // what the SVG draws, at the sizes and pixel ratios buttons use, and no SVG may be left out.
    void iconsDrawAsTheirSvgs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("svg");
        const QDir sources(QStringLiteral(NUBESKA_ICON_SOURCES));
        for (const QString &style : {QStringLiteral("filled"), QStringLiteral("outlined")}) {
            const QStringList svgs =
                QDir(sources.filePath(style)).entryList({QStringLiteral("*.svg")}, QDir::Files);
            // An empty folder or a wrong source path would otherwise yield no rows for that style,
            // and its icons would go unchecked unnoticed.
            QVERIFY(!svgs.isEmpty());
            for (const QString &file : svgs) {
                // Turns a file name back into an icon name, the reverse of the mapping in
                // iconNames_data(). "star.svg" loses its four last characters and gives "star"; in
                // the outlined folder "location_on.svg" gives "location_on_outlined" and
                // "info.svg" gives "info_outline".
                QString name = file.chopped(4);
                if (style == QLatin1String("outlined"))
                    name = name == QLatin1String("info") ? QStringLiteral("info_outline")
                                                         : name + QStringLiteral("_outlined");
                QTest::newRow(qPrintable(name)) << name << sources.filePath(style + u'/' + file);
            }
        }
    }

    void iconsDrawAsTheirSvgs()
    {
        QFETCH(QString, name);
        QFETCH(QString, svg);
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        for (const auto &[size, ratio] : {std::pair{24, 1.0}, {24, 1.5}, {56, 2.0}, {18, 1.25}}) {
            const QImage drawn = MaterialIcon{name, size, theme::red}.pixmap(ratio).toImage();
            // The ratios give 24, 36, 112 and 23 pixels a side; the last is 18 * 1.25 = 22.5
            // rounded up, so a pixmap that truncated its size would fail here.
            const int pixels = qRound(size * ratio);
            QCOMPARE(drawn.size(), QSize(pixels, pixels));
            QImage expected(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory, and whatever the icon leaves unpainted must
            // compare as transparent.
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
            // SourceIn keeps the alpha already drawn and replaces the colour, so the SVG serves
            // purely as a shape and its own colours do not matter.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(expected.rect(), theme::red);
            painter.end();
            // Both images need the same pixel format before their raw channel values can be
            // compared.
            const QImage got = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            int largest = 0;
            for (int y = 0; y < pixels; ++y) {
                for (int x = 0; x < pixels; ++x) {
                    const QRgb a = got.pixel(x, y);
                    const QRgb b = expected.pixel(x, y);
                    largest =
                        std::max({largest, qAbs(qAlpha(a) - qAlpha(b)), qAbs(qRed(a) - qRed(b)),
                                  qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                }
            }
            // One level of difference in a channel is allowed for rounding. The largest difference
            // over the whole image is kept, so a single wrong pixel is enough to fail.
            QVERIFY2(largest <= 1, qPrintable(QStringLiteral("%1 px at %2: %3 levels apart")
                                                  .arg(size)
                                                  .arg(ratio)
                                                  .arg(largest)));
        }
    }

    void unknownIconDrawsNothing()
    {
        const MaterialIcon unknown{QStringLiteral("no_such_icon"), 24, theme::red};
        // An unknown name must give a null pixmap, not a transparent one of 24 by 24.
        QVERIFY(unknown.pixmap().isNull());
    }
};

// Widgets and pixmaps need the application object that QTEST_MAIN creates before it runs the
// slots. The .moc include follows because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(ToolkitFrameTest)
#include "tst_toolkit_frame.moc"
