#include "BVDataObjects/Other/OLScreenshotGenerator.h"

#include "platform/OLQueue.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <atomic>

namespace {
std::atomic<std::shared_ptr<OLScreenshotGenerator>> &sharedSlot()
{
    static auto *slot = new std::atomic<std::shared_ptr<OLScreenshotGenerator>>(std::make_shared<OLScreenshotGenerator>());
    return *slot;
}

std::optional<QImage> capture(QScreen *screen)
{
    // A screen the application no longer lists has no display to read from.
    if (!screen || !QGuiApplication::screens().contains(screen))
        return std::nullopt;
    const QPixmap pixmap = screen->grabWindow(0);
    if (pixmap.isNull())
        return std::nullopt;
    QImage image = pixmap.toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}
} // namespace

std::shared_ptr<OLScreenshotGenerator> OLScreenshotGenerator::sharedGenerator() { return sharedSlot().load(); }

void OLScreenshotGenerator::setSharedGenerator(std::shared_ptr<OLScreenshotGenerator> generator)
{
    if (generator)
        sharedSlot().store(std::move(generator));
}

std::optional<QImage> OLScreenshotGenerator::screenshot(QScreen *screen)
{
    if (!qGuiApp)
        return std::nullopt;
    if (OLQueue::isMainThread())
        return capture(screen);
    std::optional<QImage> result;
    OLQueue::syncOnMain([&] { result = capture(screen); });
    return result;
}
