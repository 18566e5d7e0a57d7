/*
 * Registers factories for the session window and the reserve pane under one storyboard name, then
 * creates the window through that storyboard. Registration runs once, triggered by static
 * initialisation or by the first call of storyboard(), whichever comes first.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesReserveSessionViewController.h"
#include "BVUI/UI/Windows/OLWindowController.h"

#include <QLayout>

#include <mutex>

namespace {
void registerControllers()
{
    OLStoryboard::registerController(kMobileResponsesStoryboardName, QString(), []() -> std::unique_ptr<QObject> {
        auto *container = new OLMobileResponsesContainerViewController();
        auto controller = std::make_unique<OLWindowController>(container);
        QWidget *window = controller->window();
        window->setObjectName(QStringLiteral("mobileResponsesWindow"));
        window->setWindowTitle(container->windowTitle());
        // The window takes the size of the pane it shows.
        window->layout()->setSizeConstraint(QLayout::SetFixedSize);
        // Loading happens here, before the caller receives the controller, instead of waiting for
        // the first show.
        container->loadViewIfNeeded();
        return controller;
    });
    OLStoryboard::registerController(
        kMobileResponsesStoryboardName, kReserveSessionViewControllerIdentifier,
        []() -> std::unique_ptr<QObject> { return std::make_unique<OLMobileResponsesReserveSessionViewController>(); });
}

// Also registered when the library is loaded, for callers that only know the name.
const bool kRegistered = [] {
    // Runs during static initialisation. The name constants it needs are inline variables defined
    // earlier in this translation unit through the headers, so they are already initialised.
    OLMobileResponsesStoryboard::storyboard();
    return true;
}();
} // namespace

OLStoryboard OLMobileResponsesStoryboard::storyboard()
{
    static std::once_flag once;
    // Concurrent first callers wait here until registration has finished, so none gets a
    // storyboard without its controllers.
    std::call_once(once, registerControllers);
    return OLStoryboard(kMobileResponsesStoryboardName);
}

std::unique_ptr<OLWindowController> OLMobileResponsesStoryboard::instantiateSessionWindowController()
{
    (void)kRegistered;
    return storyboard().instantiateInitialController<OLWindowController>();
}
