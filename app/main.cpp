// SPDX-FileCopyrightText: 2026 Nubeska developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bench/benchmarkmarker.h"
#include "core/buildsettings.h"
#include "core/myhttpoverrides.h"
#include "desktop/platformfacilities.h"
#include "desktop/singleinstance.h"
#include "desktop/windowmemory.h"
#include "myapp.h"
#include "toolkit/nextframe.h"
#include "toolkit/theme.h"

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QSocketNotifier>

#ifdef NUBESKA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // Only what is safe inside a signal handler: the event loop does the rest.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
}

/// SIGTERM and SIGINT end the event loop, so the application is torn down in order and exits
/// with status 0 instead of dying in the middle of whatever it was doing.
void quitOnTermination(QCoreApplication &app)
{
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the default action stays
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

/// The application icon, drawn by the build at each size (16 px has its own simpler drawing).
/// Each size is read when asked for, and read as the PNG it is: QIcon::addFile() would ask
/// every installed image format plugin about each file, loading them all (and their libraries)
/// at start.
class AppIconEngine : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // The smallest drawing at least as large, else the largest, scaled to the size asked.
        int drawn = sizes.back();
        for (const int candidate : sizes) {
            if (candidate >= std::max(size.width(), size.height())) {
                drawn = candidate;
                break;
            }
        }
        // Not kept: the window system keeps its own copy of the window's icon.
        QImageReader reader(QStringLiteral(":/assets/icons/app/%1x%1/%2.png")
                                .arg(drawn)
                                .arg(QLatin1String(nubeska::buildsettings::applicationId)),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QPixmap picture = QPixmap::fromImage(reader.read());
        if (picture.isNull() || picture.size() == size)
            return picture;
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> list;
        for (const int size : sizes)
            list << QSize(size, size);
        return list;
    }

    QIconEngine *clone() const override { return new AppIconEngine(*this); }

private:
    static constexpr std::array sizes{16, 32, 48, 64, 128, 256};
};

/// Reads the font configuration (about ten milliseconds of parsing its files) on a thread of its
/// own while Qt connects to the display; Qt's font database finds it read. Joined before the
/// first use of fonts, so the two never read it at once.
std::jthread warmFontConfiguration()
{
#ifdef NUBESKA_HAVE_FONTCONFIG
    return std::jthread([] { (void)FcInit(); });
#else
    return {};
#endif
}

/// The pictures (chart, mask, legend, icons; decoded, scaled, cropped) are large blocks that come
/// and go. glibc's allocator would keep freed ones in its heap after the first large block is
/// freed (it then raises the size it maps blocks at, and the height it trims its heap from): each
/// picture gets pages of its own instead, returned when freed. Fewer heaps for the few threads.
void tuneAllocator()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    tuneAllocator();
    nubeska::PlatformFacilities::registerAll();
    // Before anything else, so no network client is ever made another way.
    nubeska::MyHttpOverrides::setGlobal(std::make_unique<nubeska::MyHttpOverrides>());

    std::jthread fontConfiguration = warmFontConfiguration();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nubeska"));
    QApplication::setOrganizationName(QStringLiteral("brannik"));
    // Matches the installed desktop entry, so desktop shells find the icon and the name.
    QGuiApplication::setDesktopFileName(QLatin1String(nubeska::buildsettings::applicationId));
    quitOnTermination(app);
    // A second start brings the running window to the front and ends.
    nubeska::SingleInstance instance;
    switch (instance.claim()) {
    case nubeska::SingleInstance::Claim::Run:
        break;
    case nubeska::SingleInstance::Claim::Raised:
        return 0;
    case nubeska::SingleInstance::Claim::Unanswered:
        return 1; // said on standard error: nothing came to the front
    }
    toolkit::theme::apply(app);

    nubeska::MyApp root;
    instance.raiseOnRequest(&root);
    // Where it stood last time, or a first size that fits the screen.
    (new nubeska::WindowMemory(&root))->restore();
    // Before the window is laid out, where texts are first measured (making the home page above
    // measures none; were it to, the configuration would only be read twice, never torn).
    if (fontConfiguration.joinable())
        fontConfiguration.join();
    nubeska::installBenchmarkMarker(root);
    // On the main window alone: as the application's default, every window Qt makes (menus,
    // tooltips) would get it too, each sending all its sizes to the X server. Given once the
    // first frame is out: reading and sending every size would hold that frame back.
    toolkit::afterNextFrame(&root, [&root] { root.setWindowIcon(QIcon(new AppIconEngine)); });
    // The window itself is held back until the home page lets its first frame be drawn: on the
    // desktop a start this short needs no splash window, and the launcher's start-up notice
    // already shows that something is coming.
    QObject::connect(&root, &nubeska::MyApp::firstFrameReleased, &root, &QWidget::show,
                     Qt::SingleShotConnection);
    return QApplication::exec();
}
