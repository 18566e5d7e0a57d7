#pragma once

#include <QImage>

#include <memory>
#include <optional>

class QScreen;

// Captures a whole screen as shown (all windows, no scaling, no cropping).
class OLScreenshotGenerator {
public:
    OLScreenshotGenerator() = default;
    virtual ~OLScreenshotGenerator() = default;

    static std::shared_ptr<OLScreenshotGenerator> sharedGenerator();
    static void setSharedGenerator(std::shared_ptr<OLScreenshotGenerator> generator);

    // The capture at its pixel size; nothing for a null screen, a screen that is no
    // longer attached, or a failed capture. Safe from any thread (the capture itself
    // runs on the main thread).
    virtual std::optional<QImage> screenshot(QScreen *screen);
};
