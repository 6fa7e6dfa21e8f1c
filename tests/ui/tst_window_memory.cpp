// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "desktop/windowmemory.h"

#include "testsupport.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nubeska;

using Rects = QList<QRect>;

// Checks how a window's geometry and maximised state are remembered, from the arithmetic of
// placing a window on the screens to what lies on disk after a save. The tests that use a file
// follow parts of one cycle: restore() before the window is shown, a change of geometry, a save by
// closing the window or calling save(), then read() or a second window on the same file. QTest
// runs the private slots in turn, and a slot ending in _data fills the table whose rows the slot
// of the same name fetches. One temporary folder and one counter are shared, so the tests get
// separate file names and do not depend on each other's files.
class WindowMemoryTest : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so the tests leave their files,
    // links and FIFOs where they are.
    QTemporaryDir m_dir;
    // Numbers the names made in m_dir. The link targets and FIFOs count on from it too, so a
    // number is not used twice.
    int m_files = 0;

    /// A window kept in `file`, shown at `geometry` and closed, which saves its place.
    static void showAndClose(const QString &file, const QRect &geometry)
    {
        QWidget window;
        // restore() comes before setGeometry(), or the remembered place would override the one the
        // caller asked for.
        auto *memory = new WindowMemory(&window, file);
        memory->restore();
        window.setGeometry(geometry);
        window.show();
        // A failed check returns from this helper only, not from the test that called it. Callers
        // therefore look at QTest::currentTestFailed() before they go on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();
    }

    // Only makes up a name: neither the file nor its folder s0, s1 and so on exists yet. A test
    // that puts something there itself has to create the folder first, while the saving code is
    // left to cope with a missing one.
    QString freshFile()
    {
        return m_dir.filePath(QStringLiteral("s%1/nubeska-window.conf").arg(m_files++));
    }

    static void write(const QString &file, const QByteArray &content)
    {
        // freshFile() does not create the folder, and opening a file for writing would fail
        // without it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A short write is a failure here. The rest reaches the disk when `out` is destroyed at
        // the end of the function.
        QCOMPARE(out.write(content), qint64(content.size()));
    }

    // The file type bits of what stands at the path itself, or 0 when nothing is there. The tests
    // compare them with S_IFREG or S_IFIFO, or with the value found before the window was used.
    static mode_t kindOf(const QString &file)
    {
        struct stat info
        {
        };
        // lstat() does not follow a symbolic link, where stat() would report its target. A link to
        // a regular file would then look like the regular file that should have replaced it.
        if (::lstat(QFile::encodeName(file).constData(), &info) != 0)
            return 0;
        return info.st_mode & S_IFMT;
    }

    // What restore() should give when the file holds nothing usable. It is computed from the real
    // screen, since the tests may run on one smaller than the default size.
    static QSize firstWindowSize()
    {
        // As far as the screen's free area holds it with the window's frame.
        return WindowMemory::defaultSize.boundedTo(QGuiApplication::primaryScreen()
                                                       ->availableGeometry()
                                                       .marginsRemoved(WindowMemory::assumedFrame)
                                                       .size());
    }

private slots:
    void placement_data()
    {
        // Column names and types must match the QFETCH lines in placement() exactly, or the fetch
        // aborts the test.
        QTest::addColumn<std::optional<QRect>>("saved");
        QTest::addColumn<Rects>("screens");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        // The second screen begins at x = 1920, where the first one ends, so x alone tells on
        // which of them a saved window lies.
        const QRect primary(0, 0, 1920, 1050);
        const QRect right(1920, 0, 1280, 1000);
        const Rects one{primary};
        const Rects two{primary, right};
        const QMargins none;
        // Centring by hand: (1920 - 1000) / 2 = 460 and (1050 - 700) / 2 = 175.
        QTest::newRow("first run: the first size, centred")
            << std::optional<QRect>() << one << none << QRect(460, 175, 1000, 700);
        // The first size is larger than this screen both ways, so it is cut to 800x560 and no room
        // is left to centre in.
        QTest::newRow("first run on a small screen: fits it")
            << std::optional<QRect>() << Rects{QRect(0, 0, 800, 560)} << none
            << QRect(0, 0, 800, 560);
        QTest::newRow("kept where it was")
            << std::optional(QRect(100, 80, 700, 900)) << one << none << QRect(100, 80, 700, 900);
        // A part of 220x550 is still visible, which is enough to keep the window near its place.
        // It moves only as far as needed: 1920 - 800 = 1120 and 1050 - 600 = 450, with its size
        // unchanged.
        QTest::newRow("partly off the edge, enough on screen: moved in")
            << std::optional(QRect(1700, 500, 800, 600)) << one << none
            << QRect(1120, 450, 800, 600);
        QTest::newRow("on the second screen") << std::optional(QRect(2000, 100, 800, 600)) << two
                                              << none << QRect(2000, 100, 800, 600);
        // The rectangle begins at x = 2000, past the right edge of the only screen. The size
        // survives but the place does not: (1920 - 800) / 2 = 560 and (1050 - 600) / 2 = 225.
        QTest::newRow("second screen gone: back on the primary")
            << std::optional(QRect(2000, 100, 800, 600)) << one << none
            << QRect(560, 225, 800, 600);
        // Only 20x50 of the window would show, too little to count as being on the screen. It is
        // centred as if the screen were gone, unlike the row with 220x550 visible, which is merely
        // moved in.
        QTest::newRow("a sliver on screen only: back on the primary")
            << std::optional(QRect(1900, 1000, 800, 600)) << one << none
            << QRect(560, 225, 800, 600);
        // The size is cut to the screen before centring; centring 4000x3000 as it is would put the
        // top left corner off the screen.
        QTest::newRow("far away, huge: centred and no larger than the screen")
            << std::optional(QRect(-9000, -9000, 4000, 3000)) << one << none
            << QRect(0, 0, 1920, 1050);
        // Only y is corrected, from -40 to 0. The x of 100 was fine and has to stay.
        QTest::newRow("title bar above the screen: moved down")
            << std::optional(QRect(100, -40, 800, 600)) << one << none << QRect(100, 0, 800, 600);

        // With the frame: the title bar above the window and the borders lie on the screen too.
        const QMargins frame = WindowMemory::assumedFrame;
        const QRect laptop(0, 0, 1366, 740); // 1366x768 less a panel
        // The height of 900 cannot fit in 740, so it becomes what the frame leaves of the screen
        // and the window starts right below its title bar. The x and the width already fit and are
        // kept.
        QTest::newRow("tall window kept on a larger screen, now on a laptop's")
            << std::optional(QRect(300, 100, 600, 900)) << Rects{laptop} << frame
            << QRect(300, frame.top(), 600, 740 - frame.top() - frame.bottom());
        // The right edge would be at 1000 + 600 = 1600, beyond 1366. The window ends one border
        // width before the screen's edge, so its left edge is at 766 less that border, and y stays
        // at 100.
        QTest::newRow("near the right edge of a wider screen: moved left, not shrunk")
            << std::optional(QRect(1000, 100, 600, 500)) << Rects{laptop} << frame
            << QRect(1366 - frame.right() - 600, 100, 600, 500);
        // The window itself is on the screen at y = 10, but a title bar taller than that would be
        // cut off. Without the frame taken into account this row would come back unchanged.
        QTest::newRow("title bar just above the top: moved down by it")
            << std::optional(QRect(100, 10, 800, 600)) << Rects{laptop} << frame
            << QRect(100, frame.top(), 800, 600);
        QTest::newRow("first run on a small screen, framed")
            << std::optional<QRect>() << Rects{QRect(0, 0, 800, 560)} << frame
            << QRect(frame.left(), frame.top(), 800 - frame.left() - frame.right(),
                     560 - frame.top() - frame.bottom());
    }

    void placement()
    {
        QFETCH(std::optional<QRect>, saved);
        QFETCH(Rects, screens);
        QFETCH(QMargins, frame);
        QFETCH(QRect, expected);
        // The first screen in the list stands for the primary one, so rows with two screens must
        // name the primary first.
        const QRect placed = WindowMemory::placement(saved, screens, screens.first(), frame);
        QCOMPARE(placed, expected);
        // The whole window, frame included, lies on one screen.
        const QRect framed = placed.marginsAdded(frame);
        // Checked apart from the expected values, so that a row with a wrong expectation cannot
        // approve a window that hangs over an edge or lies across two screens.
        QVERIFY(std::any_of(screens.cbegin(), screens.cend(),
                            [&](const QRect &screen) { return screen.contains(framed); }));
    }

    void fileFollowsXdgStateHome()
    {
        // The environment belongs to the whole process, and later tests run in it too, so the
        // value found here is put back after the last check.
        const QByteArray before = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/srv/state");
        QCOMPARE(WindowMemory::defaultFile(),
                 QStringLiteral("/srv/state/brannik/nubeska-window.conf"));
        // A relative path in an XDG variable is to be ignored, so the result must equal the one
        // for an unset variable below, not a path under the current folder.
        qputenv("XDG_STATE_HOME", "relative/state");
        QCOMPARE(WindowMemory::defaultFile(),
                 QDir::homePath() + QStringLiteral("/.local/state/brannik/nubeska-window.conf"));
        qunsetenv("XDG_STATE_HOME");
        QCOMPARE(WindowMemory::defaultFile(),
                 QDir::homePath() + QStringLiteral("/.local/state/brannik/nubeska-window.conf"));
        qputenv("XDG_STATE_HOME", before);
    }

    void sizeAndPlaceComeBackAfterARestart()
    {
        const QString file = freshFile();
        {
            // The inner block destroys the first window and its memory before the second pair is
            // made. What comes back can then only have come through the file.
            QWidget window;
            auto *memory = new WindowMemory(&window, file);
            memory->restore();
            // restore() also sets the smallest size of the window. The 640x480 used next is above
            // it both ways, so the window takes that size unaltered.
            QCOMPARE(window.minimumSize(), QSize(360, 420));
            window.setGeometry(40, 60, 640, 480);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.close();
        }
        QVERIFY(QFileInfo::exists(file));
        QWidget again;
        auto *memory = new WindowMemory(&again, file);
        // read() is checked before restore(), which tells a wrong file apart from a wrong
        // placement of right values.
        QCOMPARE(memory->read()->geometry, QRect(40, 60, 640, 480));
        QVERIFY(!memory->read()->maximized);
        memory->restore();
        QCOMPARE(again.geometry(), QRect(40, 60, 640, 480));
        QVERIFY(!again.isMaximized());
    }

    void maximisedStateComesBackWithItsNormalSize()
    {
        const QString file = freshFile();
        {
            QWidget window;
            auto *memory = new WindowMemory(&window, file);
            memory->restore();
            window.setGeometry(50, 50, 500, 600);
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window system may apply the state some time after the window is exposed, so the
            // check is repeated until it holds or times out.
            QTRY_VERIFY(window.isMaximized());
            // Saved while still maximised. The geometry written must be the 500x600 the window
            // returns to, not the size it has at this moment.
            memory->save();
        }
        QWidget again;
        auto *memory = new WindowMemory(&again, file);
        QVERIFY(memory->read()->maximized);
        // Only the size is compared; the position is left open.
        QCOMPARE(memory->read()->geometry.size(), QSize(500, 600));
        memory->restore();
        // The second window is never shown, so this looks at the state restore() has set on it and
        // not at what a window manager made of it.
        QVERIFY(again.windowState() & Qt::WindowMaximized);
    }

    void unreadableFileMeansTheFirstWindow_data()
    {
        // In these rows the file exists and can be opened, but its content gives no complete
        // geometry. Zero and negative sizes count as absent, and so does a set of keys without the
        // height.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not numbers") << QByteArray("[General]\nx=a\ny=b\nwidth=c\nheight=d\n");
        QTest::newRow("no size") << QByteArray("[General]\nx=1\ny=2\nwidth=0\nheight=-5\n");
        QTest::newRow("a key missing") << QByteArray("[General]\nx=1\ny=2\nwidth=500\n");
    }

    void unreadableFileMeansTheFirstWindow()
    {
        QFETCH(QByteArray, content);
        const QString file = freshFile();
        write(file, content);
        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        // read() reports that there is nothing, instead of returning a geometry filled up with
        // zeros.
        QVERIFY(!memory->read());
        memory->restore();
        QCOMPARE(window.size(), firstWindowSize());
    }

    void valuesAreBroughtWithinScreenBounds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QRect>("expected");
        // The rows are written in terms of the limit, so they still hold if it changes. Positions
        // are kept within -bound to bound, and sizes go no higher than bound.
        constexpr int bound = WindowMemory::maxCoordinate;
        QTest::newRow("width of 2^31-1")
            << QByteArray("[General]\nx=100\ny=80\nwidth=2147483647\nheight=600\n")
            << QRect(100, 80, bound, 600);
        // These numbers do not fit in 32 bits, where the range ends near 2.1 thousand million.
        // They must be cut to the limit on their own side, neither wrapped round nor taken for
        // unreadable text.
        QTest::newRow("beyond the int range")
            << QByteArray("[General]\nx=-99999999999\ny=80\nwidth=640\nheight=99999999999\n")
            << QRect(-bound, 80, 640, bound);
        // A QRect finds its right edge as x + width - 1 in int, which would overflow with these
        // values. The limit has to be applied before a rectangle is built.
        QTest::newRow("the extremes of int")
            << QByteArray("[General]\nx=2147483647\ny=-2147483648\nwidth=2147483647\n"
                          "height=2147483647\n")
            << QRect(bound, -bound, bound, bound);
        // A negative position is valid, for a window partly off the edge or on a screen left of
        // the primary one, so it must not be raised to 0.
        QTest::newRow("ordinary values are kept as they are")
            << QByteArray("[General]\nx=-20\ny=30\nwidth=640\nheight=480\n")
            << QRect(-20, 30, 640, 480);
    }

    void valuesAreBroughtWithinScreenBounds()
    {
        QFETCH(QByteArray, content);
        QFETCH(QRect, expected);
        const QString file = freshFile();
        write(file, content);
        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        QCOMPARE(memory->read()->geometry, expected);
        memory->restore();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // A size cut to the limit may still be far larger than a screen, so restore() has to fit
        // it a second time.
        QVERIFY2(window.width() <= screen.width() && window.height() <= screen.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    }

    void aLinkInPlaceOfTheFileIsReplacedNotWrittenThrough()
    {
        const QString file = freshFile();
        const QString other = m_dir.filePath(QStringLiteral("other%1.txt").arg(m_files++));
        // Valid settings with a size other than the one saved later. A write through the link
        // would change these bytes, and a save that did nothing would leave read() returning
        // 700x500.
        const QByteArray precious("[General]\nx=1\ny=2\nwidth=700\nheight=500\n# keep me\n");
        write(other, precious);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(QFile::link(other, file));
        showAndClose(file, QRect(40, 60, 640, 480));
        if (QTest::currentTestFailed())
            return;
        QFile target(other);
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), precious);
        // kindOf() looks at the path itself, so this fails if the link is still there.
        QCOMPARE(kindOf(file), mode_t(S_IFREG));
        QWidget again;
        auto *memory = new WindowMemory(&again, file);
        QCOMPARE(memory->read()->geometry, QRect(40, 60, 640, 480));
    }

    void aFileTheUserMadeReadOnlyIsLeftAloneAndSaidInTheLog()
    {
        const QString file = freshFile();
        // The stored place differs from the one shown below, so an overwritten file cannot pass
        // for an untouched one.
        const QByteArray kept("[General]\nx=30\ny=40\nwidth=700\nheight=500\n");
        write(file, kept);
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser));
        // The capture has to exist before the window is used, or a warning from restoring or
        // closing would be missed.
        testsupport::LogCapture log;
        showAndClose(file, QRect(40, 60, 640, 480));
        if (QTest::currentTestFailed())
            return;
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), kept);
        // The owner's bits: the "user" ones tell what this process may do, and root may write.
        const auto ownerBits =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QCOMPARE(stored.permissions() & ownerBits, QFileDevice::ReadOwner);
        // Comparing with a list of one also proves that the warning does not come twice in the
        // life of one window.
        QCOMPARE(log.messages("-> WARNING: The window's place"),
                 QStringList{QStringLiteral("-> WARNING: The window's place is not saved to %1: "
                                            "the file is read-only")
                                 .arg(file)});
    }

    void otherThingsInPlaceOfTheFileMeanTheFirstWindow_data()
    {
        // The test picks its setup by looking for words in this text: "link" puts a symbolic link
        // at the path and "fifo" creates a FIFO. Changing a kind therefore changes what is built,
        // not just a label.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("replacedOnSave"); // by a regular file with the window's place
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("directory") << "directory" << false;
        // Too large to be read, but our own regular file: replaced, or the place would never be
        // saved again.
        QTest::newRow("file of 64 KiB and a byte") << "huge" << true;
        QTest::newRow("link to a FIFO") << "link to fifo" << true;
        QTest::newRow("dangling link") << "dangling link" << true;
    }

    void otherThingsInPlaceOfTheFileMeanTheFirstWindow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, replacedOnSave);
        const QString file = freshFile();
        QDir().mkpath(QFileInfo(file).absolutePath());
        // For the link rows the FIFO gets a path of its own, as the file's path is taken by the
        // link. With "dangling link" the name is made up but no FIFO is created.
        const QString fifo = kind.contains(QLatin1String("link"))
                                 ? m_dir.filePath(QStringLiteral("fifo%1").arg(m_files++))
                                 : file;
        QByteArray huge = "[General]\nx=10\ny=20\nwidth=500\nheight=400\n";
        if (kind.contains(QLatin1String("fifo")))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(file));
        if (kind == QLatin1String("huge")) {
            // One byte over the limit. The settings take 41 bytes, so with a limit of 65536 there
            // is a '#' and 65495 letters, 65537 in all. The settings at the start are valid, so
            // only the size can be the reason to refuse the file.
            huge += '#' + QByteArray(WindowMemory::maxFileSize - huge.size(), 'c');
            write(file, huge);
        }
        if (kind.contains(QLatin1String("link")))
            QVERIFY(QFile::link(kind == QLatin1String("dangling link")
                                    ? m_dir.filePath(QStringLiteral("nowhere"))
                                    : fifo,
                                file));
        const mode_t before = kindOf(file);

        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        // Opening a FIFO that nobody writes to blocks; a reader that tried would never return.
        auto reading = std::async(std::launch::async, [memory] { return memory->read(); });
        // Not a measure of speed: the wait only ends a reader that blocked.
        const bool returned =
            reading.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
        // The future of std::async waits for its thread when destroyed, so leaving the test with a
        // stuck reader would hang the whole program. If the reader has returned, the first check
        // ends the loop. O_NONBLOCK makes the open fail at once while nobody reads the FIFO, and
        // trying again covers a reader that opens it later or more than once.
        while (reading.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
            // A writer that comes and goes gives a blocked reader its end of file.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        QVERIFY2(returned, "the window memory blocked on its file");
        // get() may be called only once on this future; the checks further down call read()
        // afresh.
        QVERIFY(!reading.get());

        memory->restore();
        QCOMPARE(window.size(), firstWindowSize());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.close();

        if (replacedOnSave) {
            QCOMPARE(kindOf(file), mode_t(S_IFREG));
            // The new file must also be readable by the next start, not merely be of the right
            // kind.
            QCOMPARE(memory->read()->geometry, window.geometry());
            // Only the link was to be replaced. The FIFO it pointed to must still be one.
            if (kind.contains(QLatin1String("fifo")))
                QCOMPARE(kindOf(fifo), mode_t(S_IFIFO));
        } else {
            // Here the save must leave the path as it was: the FIFO is still a FIFO and the
            // directory a directory.
            QCOMPARE(kindOf(file), before);
            if (kind == QLatin1String("huge"))
                QCOMPARE(QFileInfo(file).size(), qint64(huge.size()));
        }
    }

    void aFileOfExactlyTheLimitIsRead()
    {
        const QString file = freshFile();
        QByteArray content = "[General]\nx=10\ny=20\nwidth=500\nheight=400\n";
        // One letter fewer than in the oversized file: 41 + 1 + 65494 = 65536 bytes with a limit
        // of 64 KiB. Together the two tests fix the limit as the largest size still accepted.
        content += '#' + QByteArray(WindowMemory::maxFileSize - content.size() - 1, 'c');
        QCOMPARE(qint64(content.size()), WindowMemory::maxFileSize);
        write(file, content);
        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        QCOMPARE(memory->read()->geometry, QRect(10, 20, 500, 400));
    }

    void preferenceFileIsLeftAlone()
    {
        // The place is kept in its own file; the preference store keeps its own keys only.
        const QString file = freshFile();
        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        memory->restore();
        memory->save();
        const QString prefs =
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/brannik/nubeska.conf");
        QVERIFY(!QFileInfo::exists(prefs));
        // The keys are x, y, width, height and one for the maximised state. A sixth would mean
        // that something else is being stored in this file.
        QCOMPARE(QSettings(file, QSettings::IniFormat).allKeys().size(), 5);
    }
};

// Supplies main() with the application object that the widgets need and runs the private slots.
// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(WindowMemoryTest)
#include "tst_window_memory.moc"
