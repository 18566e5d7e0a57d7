/*
 * Reads a screen or a rectangle of the desktop by one of two paths, chosen by usesPortal(): a
 * direct grab on the main thread, or a portal picture of the whole desktop that is cut down to the
 * wanted part. On the portal path the geometry is read before the request goes out, so the
 * completion can crop on its own thread without touching a screen. Blocking callers wait on a
 * semaphore that the completion signals, while takeScreenshot passes the caller's completion
 * along. Portal failures go through record(), which keeps a process-wide status under a mutex and
 * posts a notification.
 */
#include "BVDataObjects/Other/OLScreenshotGenerator.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLDesktopPortalScreenshot.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <atomic>
#include <mutex>

namespace {

const QString kComponent = QStringLiteral("OLScreenshotGenerator");

void log(const QString &message, OLLogLevel level)
{
    if (auto logger = OLLogger::sharedLogger())
        logger->logMessage(message, kComponent, level);
}

// The slot is allocated once and never deleted, so code still running while static objects are
// destroyed can load from it.
std::atomic<std::shared_ptr<OLScreenshotGenerator>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLScreenshotGenerator>>(std::make_shared<OLScreenshotGenerator>());
    return *slot;
}

// Must run on the main thread; screenshot() sees to that. The membership test compares pointers
// only, so a stale pointer is rejected without being dereferenced.
std::optional<QImage> capture(QScreen *screen)
{
    // A screen the application no longer lists has no display to read from.
    if (!screen || !QGuiApplication::screens().contains(screen))
        return std::nullopt;
    const QPixmap pixmap = screen->grabWindow(0);
    if (pixmap.isNull())
        return std::nullopt;
    // A QPixmap belongs to the GUI thread, whereas a QImage may be handed on to the worker that
    // asked.
    QImage image = pixmap.toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// The screen under the centre of the area serves the whole area, even when the rectangle reaches
// onto a neighbouring screen.
std::optional<QImage> captureArea(const QRect &area)
{
    // The centre can fall into a gap between screens of different sizes; the primary screen then
    // stands in.
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // The grab counts from the screen's own corner: on a screen at (1920, 0), an area at (2000,
    // 100) is read from (80, 100).
    const QRect local = area.translated(-screen->geometry().topLeft());
    const QPixmap pixmap = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
    if (pixmap.isNull())
        return std::nullopt;
    QImage image = pixmap.toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// Where an area of the desktop (global coordinates) lies in the portal's picture, which
// shows all screens together. Read on the main thread, where the screens live.
struct PortalCrop {
    QRect area;
    // Bounds of all screens together, in logical pixels. The top left can be negative, for example
    // when a screen lies to the left of the one at the origin.
    QRect desktop;
};

// Needs the main thread. The virtual geometry spans all sibling screens, so the primary screen is
// enough to learn the bounds of the desktop.
std::optional<PortalCrop> portalCrop(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || !area.isValid())
        return std::nullopt;
    return PortalCrop{area, screen->virtualGeometry()};
}

std::optional<QImage> cropped(const QImage &desktop, const PortalCrop &crop)
{
    // A valid rectangle is at least 1 by 1, which also keeps the two divisions below from dividing
    // by zero.
    if (desktop.isNull() || !crop.desktop.isValid())
        return std::nullopt;
    // The picture is in device pixels; the desktop's geometry in logical ones.
    const double sx = double(desktop.width()) / crop.desktop.width();
    const double sy = double(desktop.height()) / crop.desktop.height();
    // For a desktop of 3840 by 1080 at (-1920, 0) and a picture of 7680 by 2160, both factors are
    // 2. The area (0, 0) of 1920 by 1080 moves to (1920, 0) here and becomes (3840, 0) of 3840 by
    // 2160 in the picture.
    const QRect local = crop.area.translated(-crop.desktop.topLeft());
    const QRect inPicture = QRect(qRound(local.x() * sx), qRound(local.y() * sy), qRound(local.width() * sx),
                                  qRound(local.height() * sy))
                                .intersected(desktop.rect());
    // The intersection has cut off what lies beyond the picture; an area wholly outside leaves
    // nothing.
    if (inPicture.isEmpty())
        return std::nullopt;
    if (inPicture == desktop.rect())
        return desktop;
    return desktop.copy(inPicture);
}

// Guards both statusValue() and presenterTold(), which record() changes together from the portal's
// thread.
std::mutex &statusMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

OLScreenCaptureStatus &statusValue()
{
    static auto *status = new OLScreenCaptureStatus;
    return *status;
}

// Goes from false to true once and is not reset. Use it only while holding statusMutex().
bool &presenterTold()
{
    static bool told = false;
    return told;
}

QString reasonFor(OLDesktopPortalScreenshot::Failure failure)
{
    using F = OLDesktopPortalScreenshot::Failure;
    switch (failure) {
    case F::unavailable:
        return OLLocalizedString("This desktop has no screenshot service (its desktop portal is missing or takes no "
                                 "screenshots), so no picture of your screen can be taken: participants see questions "
                                 "without one. Polling goes on as usual.",
                                 "screen capture unavailable message");
    case F::refused:
        return OLLocalizedString("The desktop refused a picture of your screen, so participants see questions without one. "
                                 "Polling goes on as usual. To send pictures of your screen, allow screenshots for this "
                                 "program in the desktop's settings.",
                                 "screen capture refused message");
    case F::failed:
    case F::none:
        break;
    }
    return OLLocalizedString("The desktop could not take a picture of your screen this time, so participants see this "
                             "question without one. Polling goes on as usual.",
                             "screen capture failed message");
}

// Records what a portal call said; a missing or refusing portal makes captures unavailable
// for the run (a single failed capture does not), and the presenter hears of it once.
void record(const OLDesktopPortalScreenshot::Result &result, bool fromCapture)
{
    using F = OLDesktopPortalScreenshot::Failure;
    if (result.failure == F::none)
        return;
    log(QStringLiteral("Screen capture through the desktop portal failed: ") + result.detail, OLLogLevel::error);
    const bool unavailable = result.failure == F::unavailable || result.failure == F::refused;
    // A probe that merely failed says nothing about later captures, so it is logged and changes no
    // state.
    if (!unavailable && !fromCapture)
        return;
    bool tell = false;
    const QString reason = reasonFor(result.failure);
    {
        // Reading and setting the flag under one lock lets only a single failure get tell = true,
        // even if two are recorded at once.
        std::lock_guard lock(statusMutex());
        if (unavailable)
            statusValue() = OLScreenCaptureStatus{false, reason};
        tell = !presenterTold();
        presenterTold() = true;
    }
    // A one-time failure leaves the status as it was, so it is posted only if the presenter has
    // not been told yet.
    if (!unavailable && !tell)
        return;
    // Posted after the lock is released: an observer that calls status() from its handler would
    // otherwise block on the same mutex.
    OLNotificationCenter::defaultCenter().post(kScreenCaptureStatusChangedNotification, {},
                                               QVariantMap{{QStringLiteral("available"), !unavailable},
                                                           {QStringLiteral("reason"), reason},
                                                           {QStringLiteral("tellPresenter"), tell}});
}

void throughPortal(const PortalCrop &crop, OLScreenshotGenerator::Completion completion)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The crop is captured by value because this function returns before the answer arrives. The
    // result is recorded first, so the status is already current when the caller's completion
    // runs.
    OLDesktopPortalScreenshot::take([crop, clock, completion = std::move(completion)](const OLDesktopPortalScreenshot::Result &result) {
        record(result, true);
        std::optional<QImage> image;
        if (result.image)
            image = cropped(*result.image, crop);
        if (image)
            log(QStringLiteral("Screen captured through the desktop portal in %1 ms").arg(clock->elapsed()), OLLogLevel::debug);
        if (completion)
            completion(std::move(image));
    });
}

// Waits on a worker thread for the portal (the main thread never waits).
std::optional<QImage> waitForPortal(const std::optional<PortalCrop> &crop)
{
    if (!crop)
        return std::nullopt;
    // Semaphore and result are shared with the completion, not kept on this stack: after a timeout
    // this function is gone, and a late answer must still find living objects to write to.
    auto semaphore = std::make_shared<OLSemaphore>();
    auto image = std::make_shared<std::optional<QImage>>();
    throughPortal(*crop, [semaphore, image](std::optional<QImage> taken) {
        *image = std::move(taken);
        // Signalled after the picture is stored, so the waiter reads a finished value.
        semaphore->signal();
    });
    // The wait is in seconds: 30000 / 1000.0 + 5 gives 35, five more than the portal's own limit,
    // so that its timeout answer can arrive first.
    if (!semaphore->wait(OLDesktopPortalScreenshot::kAnswerTimeoutMs / 1000.0 + 5))
        return std::nullopt;
    return *image;
}

} // namespace

std::shared_ptr<OLScreenshotGenerator> OLScreenshotGenerator::sharedGenerator() { return sharedSlot().load(); }

// Null is ignored, so sharedGenerator() has an object to return at all times. Callers holding the
// former generator keep it alive.
void OLScreenshotGenerator::setSharedGenerator(std::shared_ptr<OLScreenshotGenerator> generator)
{
    if (generator)
        sharedSlot().store(std::move(generator));
}

bool OLScreenshotGenerator::usesPortal()
{
    // Neither the offscreen nor the minimal platform shows anything to capture.
    if (!qGuiApp)
        return false;
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal"))
        return false;
    // Either variable is enough. The platform plugin is not required to be Wayland, so a program
    // running through X11 inside a Wayland session uses the portal as well.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
           || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0;
}

OLScreenCaptureStatus OLScreenshotGenerator::status()
{
    std::lock_guard lock(statusMutex());
    return statusValue();
}

void OLScreenshotGenerator::checkAvailability()
{
    static std::atomic<bool> asked{false};
    // The session is tested first, so a call made where no portal is used does not spend the
    // single question. The exchange lets one of several simultaneous callers through.
    if (!usesPortal() || asked.exchange(true))
        return;
    OLDesktopPortalScreenshot::probe([](const OLDesktopPortalScreenshot::Result &result) { record(result, false); });
}

std::optional<QImage> OLScreenshotGenerator::screenshot(QScreen *screen)
{
    if (!qGuiApp)
        return std::nullopt;
    if (usesPortal()) {
        // Waiting here could freeze the interface for up to 35 seconds.
        if (OLQueue::isMainThread()) {
            log(QStringLiteral("A screen capture through the portal was asked for on the main thread, which never waits for it"),
                OLLogLevel::error);
            return std::nullopt;
        }
        std::optional<PortalCrop> crop;
        // The call blocks until the block has run, which makes capturing locals by reference
        // valid. The screen is looked up in the list before its geometry is read, as it may have
        // been detached meanwhile.
        OLQueue::syncOnMain([&] {
            if (screen && QGuiApplication::screens().contains(screen))
                crop = portalCrop(screen->geometry());
        });
        return waitForPortal(crop);
    }
    if (OLQueue::isMainThread())
        return capture(screen);
    std::optional<QImage> result;
    OLQueue::syncOnMain([&] { result = capture(screen); });
    return result;
}

void OLScreenshotGenerator::takeScreenshot(QScreen *screen, Completion completion)
{
    // Without the portal the completion runs before this call returns, and the picture comes from
    // the virtual screenshot(), so an override applies here. The portal path below bypasses it.
    if (!usesPortal()) {
        if (completion)
            completion(screenshot(screen));
        return;
    }
    const std::optional<PortalCrop> crop =
        screen && QGuiApplication::screens().contains(screen) ? portalCrop(screen->geometry()) : std::nullopt;
    if (!crop) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    throughPortal(*crop, std::move(completion));
}

// With the portal in use, a call on the main thread gives nothing at once; a worker fetches the
// geometry from the main thread and then waits for the answer.
std::optional<QImage> OLScreenshotGenerator::screenArea(const QRect &area)
{
    if (!area.isValid() || !qGuiApp)
        return std::nullopt;
    if (usesPortal()) {
        if (OLQueue::isMainThread())
            return std::nullopt;
        std::optional<PortalCrop> crop;
        OLQueue::syncOnMain([&] { crop = portalCrop(area); });
        return waitForPortal(crop);
    }
    std::optional<QImage> captured;
    // Screens belong to the main thread.
    if (OLQueue::isMainThread())
        captured = captureArea(area);
    else
        OLQueue::syncOnMain([&] { captured = captureArea(area); });
    return captured;
}
