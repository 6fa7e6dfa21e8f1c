// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/accessibility.h"
#include "base/commandactions.h"
#include "base/screenvalues.h"
#include "core/appstate.h"
#include "core/citycatalogue.h"
#include "core/global.h"
#include "core/linksettings.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/cityselectiondialog.h"
#include "dialogs/gesturehelpdialog.h"
#include "dialogs/legenddialog.h"
#include "dialogs/linkline.h"
#include "dialogs/mainmenu.h"
#include "dialogs/menurowtext.h"
#include "home/myhomepagestate.h"
#include "quick_text.h"
#include "testsupport.h"
#include "toolkit/modaldialog.h"
#include "toolkit/scrollview.h"
#include "toolkit/theme.h"
#include "toolkit/zoompanview.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFutureInterface>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace nubeska;

// Opens the about, gesture help, legend, main menu and city selection dialogs over a real window
// and checks their texts, geometry and ways of closing. Before each test init() resets the
// application state, empties both record lists and shows a fresh window, which cleanup() destroys.
// A clicked link ends either in openUrl(), which stands in for the system's browser or mail client
// and records the address, or in a log line kept by the log observer. Tests compare these two
// records to tell a launch from a failure. A closed dialog is deleted in a later turn, so such
// tests hold it in a QPointer and wait for null.
class InfoDialogsTest : public QObject
{
    Q_OBJECT

public slots:
    /// The system handler for the schemes the tests install it for.
    void openUrl(const QUrl &url) { m_opened << url.toString(); }

private:
    // Owns the window the dialogs open over. Tests hand out only the raw pointer, which is stale
    // once showWindow() or cleanup() has run.
    std::unique_ptr<QWidget> m_window;
    // Addresses in the order they were opened, written as QUrl::toString() gives them, so a space
    // stays a space and is not shown as %20.
    QStringList m_opened;
    // Every line the log observer received since init(), not just failures; launchFailures() does
    // the filtering.
    QStringList m_log;

    // Replaces the present window, destroying the old one. A test that needs another size
    // therefore calls this before it opens its dialog.
    void showWindow(QSize size)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_window->show();
    }

    // Matches the phrase anywhere in a line, so whatever the log puts in front of it does not
    // matter.
    [[nodiscard]] QStringList launchFailures() const
    {
        QStringList lines;
        for (const QString &line : m_log)
            if (line.contains(QStringLiteral("Could not launch ")))
                lines << line;
        return lines;
    }

    /// The gap between two widgets of one column, from the bottom of `above` to the top of
    /// `below`.
    static int gapBetween(const QWidget *above, const QWidget *below)
    {
        // Both y values are relative to the widget's own parent, so the result means something
        // only for siblings. A 64 high picture at y 20 with the next widget at y 89 gives 89 - (20
        // + 64) = 5. Overlapping widgets give a negative gap.
        return below->y() - (above->y() + above->height());
    }

    /// The first part of `dialog` that is cut off where no scrolling brings it into view, as a
    /// description; empty when everything can be seen.
    static QString unreachablePart(const toolkit::ModalDialog *dialog)
    {
        const QWidget *card = dialog->card();
        // The card's geometry is in its parent's coordinates, so this comparison relies on the
        // card being a direct child of the dialog.
        if (!dialog->rect().contains(card->geometry()))
            return QStringLiteral("the card lies outside the window");
        // Names the class, object name and geometry, the position being relative to the widget's
        // parent, so that a failed comparison points at the widget.
        const auto describe = [](const QWidget *w) {
            return QStringLiteral("%1 %2 at (%3, %4) %5x%6")
                .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                .arg(w->x())
                .arg(w->y())
                .arg(w->width())
                .arg(w->height());
        };
        for (const QWidget *w : card->findChildren<QWidget *>()) {
            // Visibility is asked relative to the card, so only widgets hidden within it are
            // skipped. Hidden or empty widgets have nothing that could be cut off.
            if (!w->isVisibleTo(card) || w->size().isEmpty())
                continue;
            // The walk up does not stop at the first match, so with nested views this ends as the
            // outermost one below the card.
            const toolkit::ScrollView *scroll = nullptr;
            for (const QWidget *up = w->parentWidget(); up && up != card; up = up->parentWidget())
                if (const auto *view = qobject_cast<const toolkit::ScrollView *>(up))
                    scroll = view;
            // A view's own viewport and scroll bars are not part of its content, so they fall
            // through to the check against the card.
            if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(w)) {
                // Inside scrolled content: within the content, which scrolls only vertically.
                const QWidget *content = scroll->widget();
                // Measured in the content's coordinates, which do not change with scrolling: a row
                // that is scrolled out of sight at the moment still counts as reachable.
                if (!content->rect().contains(QRect(w->mapTo(content, QPoint()), w->size())))
                    return describe(w) + QStringLiteral(" sticks out of the scrolled content");
                if (content->width() > scroll->viewport()->width())
                    return describe(w) + QStringLiteral(" in content wider than its view");
                // The scroll range must cover what the viewport cannot show. Content 500 high in a
                // viewport 300 high needs a maximum of at least 200; with 150 the last 50 pixels
                // could never be reached.
                if (content->height() - scroll->viewport()->height() >
                    scroll->verticalScrollBar()->maximum())
                    return describe(w) + QStringLiteral(" below the end of the scrolling");
            } else if (!card->rect().contains(QRect(w->mapTo(card, QPoint()), w->size()))) {
                return describe(w) + QStringLiteral(" is cut off by the card");
            }
        }
        return {};
    }

    // Delivers one event straight to `target`, before returning. `buttons` is the state after the
    // event, so a release passes Qt::NoButton, while a move names no button as its cause but still
    // passes the one held down.
    static void sendMouse(QWidget *target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

private slots:
    void initTestCase()
    {
        // Qt calls the handler by its name through the meta-object, so openUrl() has to stay a
        // slot taking a QUrl. The registration holds for the whole process, hence once for all
        // tests.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
    }

    void cleanupTestCase()
    {
        // The handlers refer to this object, so they are removed while it still exists.
        for (const char *scheme : {"mailto", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void init()
    {
        // State and lists are cleared before the observer is set and the window shown, so a test
        // starts with default state and sees only lines logged from here on.
        resetAppState();
        m_opened.clear();
        m_log.clear();
        setLogObserver([this](const QString &line) { m_log << line; });
        showWindow({1000, 800});
    }

    void cleanup()
    {
        // The window goes first, while the observer is still in place; the empty function then
        // detaches the observer, which captures this object.
        m_window.reset();
        setLogObserver({});
    }

    void aboutShowsTheVersion()
    {
        QPointer<toolkit::ModalDialog> dialog = AboutDialog::open(m_window.get(), "2.7.1");
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->shape().radius, dlgShape.radius);
        QCOMPARE(dialog->shape().lineColor, dlgShape.lineColor);
        auto *text = dialog->findChild<quick_text::QuickText *>(QStringLiteral("aboutText"));
        // The document's plain text is what the reader sees after the markup is rendered, so the
        // line breaks checked below are real ones.
        const QString shown = text->document()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("\n\nВерсия 2.7.1\n")), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("Прогноз погоды на Северо-Западе РФ, республике "
                                                "Беларусь и республике Польша по данным сайта ")));
        // A version that looks like format placeholders must come out unchanged, which shows that
        // it is inserted as plain text and never used as a format.
        QVERIFY(AboutDialog::aboutText(QStringLiteral("%s %d"))
                    .contains(QStringLiteral("Версия %s %d\n")));

        QWidget *qr = dialog->findChild<QWidget *>(QStringLiteral("qrCode"));
        QCOMPARE(qr->size(), QSize(256, 256));
        // Half of the 256 wide code is 128. In a parent 401 wide, x may be 72 or 73, giving 200 or
        // 201 against 401 / 2 = 200, so one pixel of rounding is allowed.
        QVERIFY(qAbs(qr->x() + 128 - qr->parentWidget()->width() / 2) <= 1); // centred
        // The place table's data named, with its licence, in small text under the rest.
        auto *attribution = dialog->findChild<QLabel *>(QStringLiteral("dataAttribution"));
        QVERIFY(attribution && attribution->isVisible());
        QVERIFY(attribution->text().contains(QStringLiteral("GeoNames")));
        QVERIFY(attribution->text().contains(QStringLiteral("CC BY 4.0")));
        QVERIFY(attribution->text().contains(QStringLiteral("отобраны и преобразованы")));
        QVERIFY(attribution->geometry().top() > text->geometry().bottom());
        // QFontInfo reports the font really in use, in pixels, so the sizes compare even if one
        // was set in points.
        QVERIFY(attribution->fontInfo().pixelSize() < text->fontInfo().pixelSize());
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        // The QPointer turns null when the dialog is deleted, so this checks that it is destroyed
        // and not merely hidden.
        QTRY_VERIFY(!dialog);
    }

    void aboutBeforeThePackageInformationSaysUnknown()
    {
        // Declared before the state object and so destroyed after it: the preferences file's
        // directory exists for as long as the page may write to it. The user's own preferences
        // stay untouched.
        QTemporaryDir dir;
        HomeServices services;
        services.forecastBaseUrl = QStringLiteral("http://127.0.0.1:9");
        services.preferencesFile = dir.filePath(QStringLiteral("prefs.conf"));
        services.packageInfo = [] {
            // Started but never finished, so the page keeps waiting for the package information. A
            // QPromise would not do here, as its destruction cancels and finishes the future.
            QFutureInterface<PackageInfo> never;
            never.reportStarted();
            return never.future();
        };
        MyHomePageState state(services);
        state.resize(600, 800);
        state.show();
        state.initState();
        state._showAbout();
        auto *text = state.findChild<quick_text::QuickText *>(QStringLiteral("aboutText"));
        QVERIFY(text);
        QVERIFY(text->document()->toPlainText().contains(QStringLiteral("Версия Unknown\n")));
    }

    void aboutLinksOpenTheirAddresses_data()
    {
        const LinkSettings &links = LinkSettings::build();
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("opened");
        // Only the e-mail row opens something other than what it shows: the scheme is added for
        // launching and left out of the label.
        QTest::newRow("e-mail") << "E-Mail: " << links.supportEmail
                                << "mailto:" + links.supportEmail;
        QTest::newRow("web version")
            << "Web-версия: " << links.webVersionAbout << links.webVersionAbout;
        QTest::newRow("download page")
            << "Загрузить: " << links.downloadPageAbout << links.downloadPageAbout;
    }

    void aboutLinksOpenTheirAddresses()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        QFETCH(QString, opened);
        QPointer<toolkit::ModalDialog> dialog = AboutDialog::open(m_window.get(), "1");
        LinkLine *line = nullptr;
        // Finds the line by the label beside the address, since the LinkLine widgets are otherwise
        // alike.
        for (LinkLine *candidate : dialog->findChildren<LinkLine *>())
            if (candidate->findChild<QLabel *>(QStringLiteral("linkLabel"))->text() == label)
                line = candidate;
        QVERIFY(line);
        QCOMPARE(line->address()->accessibleName(), shown);
        // Shown as it is, with places to wrap in a narrow window.
        QCOMPARE(line->address()->text().remove(QChar(0x200B)), shown);
        QCOMPARE(line->address()->palette().color(QPalette::WindowText), QColor(0x2196F3));
        QVERIFY(line->address()->font().underline());
        QCOMPARE(line->address()->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(line->findChild<QLabel *>(QStringLiteral("linkLabel"))
                     ->palette()
                     .color(QPalette::WindowText),
                 QColor(Qt::black));

        QTest::mouseClick(line->address(), Qt::LeftButton);
        // Compares the whole list, so a wrong address or a second launch recorded by then fails as
        // well.
        QTRY_COMPARE(m_opened, QStringList{opened});
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(launchFailures().isEmpty());
    }

    void anUnopenableLinkGivesOneLineAndTheDialogStays()
    {
        LinkSettings links = LinkSettings::build();
        // The bracket opens an IPv6 host that is never closed, so QUrl cannot parse the address
        // and the launch fails before any handler is reached.
        links.webVersionAbout = QStringLiteral("https://[broken/");
        QPointer<toolkit::ModalDialog> dialog = AboutDialog::open(m_window.get(), "1", links);
        LinkLine *web = nullptr;
        for (LinkLine *candidate : dialog->findChildren<LinkLine *>())
            if (candidate->address()->accessibleName() == links.webVersionAbout)
                web = candidate;
        QVERIFY(web);
        QTest::mouseClick(web->address(), Qt::LeftButton);
        QTRY_COMPARE(launchFailures().size(), 1);
        QVERIFY(
            launchFailures().first().endsWith(QStringLiteral("Could not launch https://[broken/")));
        // Counted again once things have settled, so that a second report arriving late would also
        // fail the test.
        QVERIFY(testsupport::settle());
        QCOMPARE(launchFailures().size(), 1);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(dialog && dialog->isVisible());
    }

    void launchingFailsWithTheAddressAndSucceedsThroughTheHandler()
    {
        QString failure;
        // The continuation writes to the local `failure` by reference, so the test must wait for
        // `bad` to finish before it leaves.
        QFuture<void> bad =
            _launchUrl(QStringLiteral("http://[::1"))
                .onFailed([&failure](const LaunchError &error) { failure = error.message(); });
        // Even an address that cannot be parsed fails only after control returns to the event
        // loop, so callers can attach their continuations first.
        QVERIFY(!bad.isFinished()); // a later turn
        QTRY_VERIFY(bad.isFinished());
        QCOMPARE(failure, QStringLiteral("Could not launch http://[::1"));
        QCOMPARE(launchFailures().size(), 1);

        bool failed = false;
        QFuture<void> good =
            openUri(QUrl(QStringLiteral("https://example.org/a b"))).onFailed([&failed] {
                failed = true;
            });
        QTRY_VERIFY(good.isFinished());
        QVERIFY(!failed);
        // A single entry shows that the failed launch before it never reached the handler.
        QCOMPARE(m_opened, QStringList{"https://example.org/a b"});
        // Still the one line from the broken address: a successful launch adds none.
        QCOMPARE(launchFailures().size(), 1);
    }

    void aboutScrollsInALowWindow()
    {
        showWindow({600, 300});
        toolkit::ModalDialog *dialog = AboutDialog::open(m_window.get(), "1");
        auto *view = dialog->findChild<toolkit::ScrollView *>();
        QVERIFY(view);
        // The card keeps 24 pixels free above and below, so a window 300 high leaves it 252, too
        // little for the text, which then has to scroll.
        QCOMPARE(dialog->card()->height(), 300 - 2 * 24);
        QTRY_VERIFY(view->verticalScrollBar()->isVisible());
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
    }

    void everyDialogCanBeSeenWholeInASmallWindow_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("window");
        // Two window sizes, one narrow and one low and wide, with six dialogs each give twelve
        // rows, named like "about, 360x420".
        for (const QSize size : {QSize(360, 420), QSize(800, 560)}) {
            for (const char *dialog : {"main menu", "main menu, banner removed", "about",
                                       "gesture help", "legend", "city selection"}) {
                QTest::addRow("%s, %dx%d", dialog, size.width(), size.height())
                    << QString::fromLatin1(dialog) << size;
            }
        }
    }

    void everyDialogCanBeSeenWholeInASmallWindow()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, window);
        showWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Set before the menu is opened so that it is built for this state; true for just one
        // dialog name in the table.
        adsRemoved = dialog.endsWith(QStringLiteral("banner removed"));
        toolkit::ModalDialog *open = nullptr;
        // Declared outside the branch because the menu receives a reference to it and is still
        // examined further down.
        std::unique_ptr<CommandActions> actions;
        if (dialog.startsWith(QStringLiteral("main menu"))) {
            actions = std::make_unique<CommandActions>(nullptr);
            actions->followState();
            open = MainMenu::open(m_window.get(), *actions);
        } else if (dialog == QStringLiteral("about")) {
            open = AboutDialog::open(m_window.get(), QStringLiteral("1.0.0"));
        } else if (dialog == QStringLiteral("gesture help")) {
            open = GestureHelpDialog::open(m_window.get());
        } else if (dialog == QStringLiteral("legend")) {
            open = LegendDialog::open(
                m_window.get(), QImage(QStringLiteral(":/assets/images/leg_um_ru_cbase_256.png")));
        } else {
            // Uses the full city list from the resources, so the dialog is measured with real
            // content; the empty callback ignores any choice.
            QFile cities(QStringLiteral(":/assets/cities.json"));
            QVERIFY(cities.open(QIODevice::ReadOnly));
            open = CitySelectionDialog::open(m_window.get(),
                                             decodeCitiesDocument(cities.readAll()).document, {},
                                             [](const CityRecord &) {});
        }
        QVERIFY(open && open->isVisible());
        // Laid out as shown.
        QCoreApplication::sendPostedEvents();
        // Retried until nothing is unreachable; on a timeout the failure message shows the
        // description of the offending widget.
        QTRY_COMPARE(unreachablePart(open), QString());
        // The menu opens at its first row.
        if (dialog.startsWith(QStringLiteral("main menu")))
            QCOMPARE(open->findChild<toolkit::ScrollView *>()->verticalScrollBar()->value(), 0);

        // Every button and row keeps its height; rows never overlap.
        const QList<QAbstractButton *> buttons = open->card()->findChildren<QAbstractButton *>();
        for (const QAbstractButton *button : buttons) {
            // A button squeezed below its minimum hint would have its text clipped even though its
            // rectangle lies fully inside the card.
            if (button->isVisibleTo(open))
                QVERIFY2(button->height() >= button->minimumSizeHint().height(),
                         qPrintable(button->objectName()));
        }
        const QList<MenuRowText *> rows = open->card()->findChildren<MenuRowText *>();
        // Compares each row with the one before it, so it starts at the second. Dialogs without
        // menu rows skip the loop.
        for (qsizetype i = 1; i < rows.size(); ++i) {
            QCOMPARE(rows[i]->height(), int(menuHeight));
            QVERIFY(rows[i]->y() >= rows[i - 1]->y() + rows[i - 1]->height());
        }
        // The flag is global, so it is put back for whatever runs next.
        adsRemoved = false;
    }

    void gestureHelpLayout()
    {
        // Has to precede the first accessibility query below, because Qt creates a widget's
        // interface on that query and keeps it.
        accessibility::install(); // the application's roles, as MyApp installs them
        toolkit::ModalDialog *dialog = GestureHelpDialog::open(m_window.get());
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->findChild<toolkit::ScrollView *>()); // in a low window it scrolls
        QCOMPARE(dialog->shape().lineWidth, dlgShape.lineWidth);

        QWidget *picture = dialog->findChild<QWidget *>(QStringLiteral("infoPicture"));
        auto *heading =
            dialog->findChild<quick_text::QuickText *>(QStringLiteral("gestureHeading"));
        // Children are found in the order they were added to their parent, which is what makes the
        // indexes below match the lines from top to bottom.
        const QList<quick_text::QuickText *> lines =
            dialog->findChildren<quick_text::QuickText *>(QStringLiteral("gestureLine"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
        QCOMPARE(picture->size(), QSize(64, 64));
        QCOMPARE(picture->y(), 20);
        QCOMPARE(heading->text(), QStringLiteral("СПРАВКА ПО ЖЕСТАМ"));
        QCOMPARE(heading->alignment(), std::optional<Qt::Alignment>(Qt::AlignHCenter));
        // Also guards the indexing up to lines[4] below, as a failed comparison leaves the test at
        // once.
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0]->text(),
                 QStringLiteral("**Двойной тап по прогнозу** - убрать/показать легенду"));
        // Read by a screen reader as the words they show, markup left out.
        for (QWidget *text :
             QList<QWidget *>{heading} + QList<QWidget *>(lines.begin(), lines.end())) {
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(text);
            QVERIFY(face);
            QVERIFY(face->role() == QAccessible::StaticText ||
                    face->role() == QAccessible::Heading);
            // text() still holds the ** markers, as the comparison above shows, so the accessible
            // name must be derived from it without them.
            QVERIFY(!face->text(QAccessible::Name).contains(QLatin1Char('*')));
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(lines[0])->text(QAccessible::Name),
                 QStringLiteral("Двойной тап по прогнозу - убрать/показать легенду"));
        QCOMPARE(lines[3]->text(),
                 QStringLiteral("**Свайп вправо** - следующий город из списка избранных"));

        QCOMPARE(gapBetween(picture, heading), 5);
        QCOMPARE(gapBetween(heading, lines[0]), 20);
        QCOMPARE(gapBetween(lines[0], lines[1]), 15);
        QCOMPARE(gapBetween(lines[1], lines[2]), 15);
        QCOMPARE(gapBetween(lines[2], lines[3]), 5);
        QCOMPARE(gapBetween(lines[3], lines[4]), 15);
        // The keyboard equivalents stand in a block of their own under the gesture lines.
        auto *keys = dialog->findChild<QLabel *>(QStringLiteral("keyboardHelp"));
        QVERIFY(keys);
        QCOMPARE(gapBetween(lines[4], keys), 15);
        QCOMPARE(gapBetween(keys, ok), 20);
        for (const char *key : {"F5, Ctrl+R", "Ctrl+0", "Alt+←, Alt+→", "Ctrl+D", "F10", "Ctrl+L",
                                "F1", "Esc", "Ctrl+Q"})
            QVERIFY2(keys->text().contains(QString::fromUtf8(key)), key);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // QRect::right() is x + width - 1, so a button flush with the edge of a parent 300 wide
        // reports 299.
        QCOMPARE(ok->geometry().right(), ok->parentWidget()->width() - 1);
    }

    void legendDialogFrameAndZoomLimits()
    {
        const QImage legend(QStringLiteral(":/assets/images/leg_um_ru_cbase_256.png"));
        QVERIFY(!legend.isNull());
        toolkit::ModalDialog *dialog = LegendDialog::open(m_window.get(), legend);
        QCOMPARE(dialog->shape().radius, 0.0);
        QCOMPARE(dialog->shape().lineColor, QColor(Qt::black));
        QCOMPARE(dialog->shape().lineWidth, 1.0);
        QCOMPARE(dialog->shape().background, QColor(0xFFFDF9EEu));
        auto *view = dialog->findChild<toolkit::ZoomPanView *>();
        QCOMPARE(view->geometry().topLeft(), QPoint(5, 5));
        // The view starts 5 pixels in from the top left corner, and the same 5 below it make up
        // the 10.
        QCOMPARE(dialog->card()->height(), view->height() + 10);
        QCOMPARE(view->minScale(), 0.8);
        QCOMPARE(view->maxScale(), 2.0);
        QCOMPARE(view->transformState().scale(), 1.0);
    }

    void legendDialogClosesOnASingleClickOnly()
    {
        const QImage legend(QStringLiteral(":/assets/images/leg_um_ru_cbase_256.png"));
        QPointer<toolkit::ModalDialog> dialog = LegendDialog::open(m_window.get(), legend);
        auto *view = dialog->findChild<toolkit::ZoomPanView *>();

        // Zoom in with the wheel, then drag: the picture pans and the dialog stays.
        const QPointF centre = QRectF(view->rect()).center();
        // One wheel notch is 120 units, so 480 stands for four notches at the picture's centre,
        // enough to pass 1.5 while the scale stays limited to 2.0.
        QWheelEvent wheel(centre, view->mapToGlobal(centre), QPoint(), QPoint(0, 480), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QVERIFY(view->transformState().scale() > 1.5);
        const QPointF before = view->transformState().offset();
        // Press, move and release are sent one by one because the movement in between is what sets
        // a drag apart from a click; the release must not close the dialog.
        sendMouse(view, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        sendMouse(view, QEvent::MouseMove, centre + QPointF(40, 60), Qt::LeftButton);
        sendMouse(view, QEvent::MouseButtonRelease, centre + QPointF(40, 60), Qt::NoButton);
        QVERIFY(view->transformState().offset() != before);
        // Gives a delayed close time to happen, so that the check below would notice it.
        QVERIFY(testsupport::settle());
        QVERIFY(dialog && dialog->isVisible());

        // A single click on the zoomed picture closes it.
        QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(!dialog);

        // The next opening starts unzoomed.
        dialog = LegendDialog::open(m_window.get(), legend);
        QCOMPARE(dialog->findChild<toolkit::ZoomPanView *>()->transformState().scale(), 1.0);
        // Without a position the click lands in the middle of the view.
        QTest::mouseClick(dialog->findChild<toolkit::ZoomPanView *>(), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
    }
};

// Creates the application object and runs the private slots as tests, in the order they are
// declared. The .moc include has to follow because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(InfoDialogsTest)
#include "tst_info_dialogs.moc"
