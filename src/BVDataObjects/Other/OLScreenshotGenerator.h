#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

// Whether the screen can be captured, and if not, why in the presenter's words.
struct OLScreenCaptureStatus {
    bool available = true;
    QString reason;
};

// Posted (on any thread) when the capture status changes; user info "available" (bool),
// "reason" (text) and "tellPresenter" (bool: true once per run, for the first failure).
inline const QString kScreenCaptureStatusChangedNotification = QStringLiteral("OLScreenCaptureStatusChanged");

// Captures a whole screen as shown (all windows, no scaling, no cropping). In a Wayland
// session the screen is read through the desktop portal, off the main thread; elsewhere
// through the platform's own grab.
class OLScreenshotGenerator {
public:
    OLScreenshotGenerator() = default;
    virtual ~OLScreenshotGenerator() = default;

    static std::shared_ptr<OLScreenshotGenerator> sharedGenerator();
    static void setSharedGenerator(std::shared_ptr<OLScreenshotGenerator> generator);

    // The capture at its pixel size; nothing for a null screen, a screen that is no
    // longer attached, or a failed capture. Safe from any thread (the grab itself runs
    // on the main thread). Through the portal it waits on a worker thread and gives
    // nothing on the main thread, which never waits for it.
    virtual std::optional<QImage> screenshot(QScreen *screen);

    // The same without waiting: call on the main thread; the completion runs once, on
    // any thread.
    using Completion = std::function<void(std::optional<QImage>)>;
    void takeScreenshot(QScreen *screen, Completion completion);

    // A rectangle of the desktop in global coordinates; from a worker thread (it waits
    // for the main thread and, through the portal, for the portal's answer).
    std::optional<QImage> screenArea(const QRect &area);

    // A Wayland session on a platform that shows windows: captures go through the portal.
    static bool usesPortal();
    static OLScreenCaptureStatus status();
    // Asks the portal, once per run, whether it takes screenshots; the answer comes as
    // the status notification. Nothing to ask outside a Wayland session.
    static void checkAvailability();
};
