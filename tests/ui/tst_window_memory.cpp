#include "desktop/windowmemory.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>

using namespace nubeska;

using Rects = QList<QRect>;

class WindowMemoryTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString freshFile()
    {
        return m_dir.filePath(QStringLiteral("s%1/nubeska-window.conf").arg(m_files++));
    }

private slots:
    void placement_data()
    {
        QTest::addColumn<std::optional<QRect>>("saved");
        QTest::addColumn<Rects>("screens");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("expected");
        const QRect primary(0, 0, 1920, 1050);
        const QRect right(1920, 0, 1280, 1000);
        const Rects one{primary};
        const Rects two{primary, right};
        const QMargins none;
        QTest::newRow("first run: the first size, centred")
            << std::optional<QRect>() << one << none << QRect(460, 175, 1000, 700);
        QTest::newRow("first run on a small screen: fits it")
            << std::optional<QRect>() << Rects{QRect(0, 0, 800, 560)} << none
            << QRect(0, 0, 800, 560);
        QTest::newRow("kept where it was")
            << std::optional(QRect(100, 80, 700, 900)) << one << none << QRect(100, 80, 700, 900);
        QTest::newRow("partly off the edge, enough on screen: moved in")
            << std::optional(QRect(1700, 500, 800, 600)) << one << none
            << QRect(1120, 450, 800, 600);
        QTest::newRow("on the second screen") << std::optional(QRect(2000, 100, 800, 600)) << two
                                              << none << QRect(2000, 100, 800, 600);
        QTest::newRow("second screen gone: back on the primary")
            << std::optional(QRect(2000, 100, 800, 600)) << one << none
            << QRect(560, 225, 800, 600);
        QTest::newRow("a sliver on screen only: back on the primary")
            << std::optional(QRect(1900, 1000, 800, 600)) << one << none
            << QRect(560, 225, 800, 600);
        QTest::newRow("far away, huge: centred and no larger than the screen")
            << std::optional(QRect(-9000, -9000, 4000, 3000)) << one << none
            << QRect(0, 0, 1920, 1050);
        QTest::newRow("title bar above the screen: moved down")
            << std::optional(QRect(100, -40, 800, 600)) << one << none << QRect(100, 0, 800, 600);

        // With the frame: the title bar above the window and the borders lie on the screen too.
        const QMargins frame = WindowMemory::assumedFrame;
        const QRect laptop(0, 0, 1366, 740); // 1366x768 less a panel
        QTest::newRow("tall window kept on a larger screen, now on a laptop's")
            << std::optional(QRect(300, 100, 600, 900)) << Rects{laptop} << frame
            << QRect(300, frame.top(), 600, 740 - frame.top() - frame.bottom());
        QTest::newRow("near the right edge of a wider screen: moved left, not shrunk")
            << std::optional(QRect(1000, 100, 600, 500)) << Rects{laptop} << frame
            << QRect(1366 - frame.right() - 600, 100, 600, 500);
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
        const QRect placed = WindowMemory::placement(saved, screens, screens.first(), frame);
        QCOMPARE(placed, expected);
        // The whole window, frame included, lies on one screen.
        const QRect framed = placed.marginsAdded(frame);
        QVERIFY(std::any_of(screens.cbegin(), screens.cend(),
                            [&](const QRect &screen) { return screen.contains(framed); }));
    }

    void fileFollowsXdgStateHome()
    {
        const QByteArray before = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/srv/state");
        QCOMPARE(WindowMemory::defaultFile(),
                 QStringLiteral("/srv/state/brannik/nubeska-window.conf"));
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
            QWidget window;
            auto *memory = new WindowMemory(&window, file);
            memory->restore();
            QCOMPARE(window.minimumSize(), WindowMemory::minimumSize);
            window.setGeometry(40, 60, 640, 480);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.close();
        }
        QVERIFY(QFileInfo::exists(file));
        QWidget again;
        auto *memory = new WindowMemory(&again, file);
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
            QTRY_VERIFY(window.isMaximized());
            memory->save();
        }
        QWidget again;
        auto *memory = new WindowMemory(&again, file);
        QVERIFY(memory->read()->maximized);
        QCOMPARE(memory->read()->geometry.size(), QSize(500, 600));
        memory->restore();
        QVERIFY(again.windowState() & Qt::WindowMaximized);
    }

    void unreadableFileMeansTheFirstWindow_data()
    {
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
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        QWidget window;
        auto *memory = new WindowMemory(&window, file);
        QVERIFY(!memory->read());
        memory->restore();
        // The first size, as far as the screen's free area holds it with the window's frame.
        QCOMPARE(window.size(),
                 WindowMemory::defaultSize.boundedTo(QGuiApplication::primaryScreen()
                                                         ->availableGeometry()
                                                         .marginsRemoved(WindowMemory::assumedFrame)
                                                         .size()));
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
        QCOMPARE(QSettings(file, QSettings::IniFormat).allKeys().size(), 5);
    }
};

QTEST_MAIN(WindowMemoryTest)
#include "tst_window_memory.moc"
