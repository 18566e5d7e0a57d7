#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

// A screenshot of the whole desktop through the desktop portal
// (org.freedesktop.portal.Screenshot, non-interactive), the one way to read the screen
// in a Wayland session. The D-Bus traffic runs on a thread of its own; the main thread
// never waits for it.
class OLDesktopPortalScreenshot {
public:
    enum class Failure {
        none,
        // No session bus, no portal, or a portal without a screenshot service.
        unavailable,
        // The presenter (or the desktop's policy) said no.
        refused,
        // The portal tried and failed, gave no file, or did not answer in time.
        failed,
    };

    struct Result {
        std::optional<QImage> image;
        Failure failure = Failure::none;
        // What went wrong, for the log.
        QString detail;
    };
    using Completion = std::function<void(const Result &)>;

    // Takes one screenshot; the completion runs once, on the portal's thread. The file
    // the portal names is read and removed.
    static void take(Completion completion);
    // Whether the portal offers screenshots at all (image stays empty); on the portal's
    // thread too.
    static void probe(Completion completion);

    // How long to wait for the portal's answer (a desktop may ask the presenter first).
    static constexpr int kAnswerTimeoutMs = 30000;
};
