/*
 * Chooses the Qt platform through environment variables and turns termination signals into an
 * ordinary call from the event loop. Qt reads those variables while the application object is
 * built, so preparePlatform() must come before it. watchTerminationSignals() relies on a running
 * event loop: the signal handler writes a byte to one end of a socket pair, and a notifier on the
 * other end calls quit.
 */
#include "BVUI/UI/Windows/OLProgramSignals.h"

#include "BVUI/UI/Web/OLWebEngineEnvironment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The notifier reads from index 0 and the handler writes to index 1. At file scope because a
// signal handler receives no context of ours.
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    // write() is allowed inside a signal handler; Qt calls and memory allocation are not.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

void OLProgramSignals::watchTerminationSignals(QObject *owner, std::function<void()> quit)
{
    // On failure no handler is installed, so the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [quit = std::move(quit)] {
        char byte;
        // Takes one byte per activation; a further signal leaves its own byte and calls quit
        // again.
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        quit();
    });
    // Installed last, when the sockets and the notifier are ready for the first byte.
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool OLProgramSignals::hasDisplay()
{
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
}

bool OLProgramSignals::preparePlatform(const char *programName)
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if ((!platform || !*platform) && !hasDisplay()) {
        std::fprintf(stderr, "%s: no display found; running on the offscreen platform.\n", programName);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Kept in step with the environment, as the tests below read this variable.
        platform = "offscreen";
    }
    // In a Wayland session the programs run natively (measured on sway: the bars float,
    // take clicks and typing and give the keyboard back; through Xwayland they keep it),
    // falling back to Xwayland without the wayland plugin. GNOME keeps Qt's own choice.
    const char *waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    // Lower-cased and searched as a substring, so "ubuntu:GNOME" matches as well.
    const QByteArray desktop = QByteArray(std::getenv("XDG_CURRENT_DESKTOP")).toLower();
    if ((!platform || !*platform) && waylandDisplay && *waylandDisplay && !desktop.contains("gnome")) {
        setenv("QT_QPA_PLATFORM", "wayland;xcb", 1);
        platform = "wayland;xcb";
    }
    const bool offscreen = platform && QByteArray(platform) == "offscreen";
    OLWebEngineEnvironment::prepare();
    if (offscreen && !std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"))
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
    if (!std::getenv("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.debug=false\nqt.webenginecontext.info=false"));
    // Qt requires this attribute to be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return offscreen;
}
