#include "core/myhttpoverrides.h"
#include "myapp.h"
#include "platformfacilities.h"
#include "toolkit/theme.h"

#include <QApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QSplashScreen>

#include <csignal>
#include <fcntl.h>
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

QPixmap splashPicture()
{
    QPixmap picture(360, 200);
    picture.fill(toolkit::theme::primary);
    QPainter painter(&picture);
    painter.setPen(toolkit::theme::onPrimary);
    QFont font = painter.font();
    font.setPixelSize(toolkit::theme::titleFontPx);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, nubeska::MyApp::title);
    return picture;
}

} // namespace

int main(int argc, char *argv[])
{
    nubeska::PlatformFacilities::registerAll();
    // Before anything else, so no network client is ever made another way.
    nubeska::MyHttpOverrides::setGlobal(std::make_unique<nubeska::MyHttpOverrides>());

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nubeska"));
    QApplication::setOrganizationName(QStringLiteral("brannik"));
    quitOnTermination(app);
    toolkit::theme::apply(app);

    // The splash stays up until the home page lets its first frame be drawn.
    QSplashScreen splash(splashPicture());
    splash.show();

    nubeska::MyApp root;
    root.resize(1000, 700);
    QObject::connect(&root, &nubeska::MyApp::firstFrameReleased, &splash, [&root, &splash] {
        root.show();
        splash.finish(&root);
    });
    return QApplication::exec();
}
