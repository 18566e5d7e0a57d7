// The late library behind OLMobileResponsesWindows: it registers the mobile-response
// windows' entry points as it loads.
#include "Toolbar/OLMobileResponsesWindows.h"

#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesDisconnectHandler.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVUI/UI/Windows/OLWindowController.h"

namespace {

// Null when the window's content is not the mobile-response container; the callers below then
// leave the window alone.
OLMobileResponsesContainerViewController *container(OLWindowController &window)
{
    return qobject_cast<OLMobileResponsesContainerViewController *>(window.contentViewController());
}

// Its initialiser runs while the library is being loaded, and that side effect is the constant's
// whole purpose. The entries follow the member order of Functions: making the window, status, end
// of session, disconnect. Swapping the middle two would still compile, since their signatures
// match.
const bool kRegistered = [] {
    OLMobileResponsesWindows::setFunctions(
        {[] { return OLMobileResponsesStoryboard::instantiateSessionWindowController(); },
         [](OLWindowController &window) {
             if (auto *content = container(window))
                 content->showStatus();
         },
         [](OLWindowController &window) {
             if (auto *content = container(window))
                 content->showEndSession();
         },
         [] { OLMobileResponsesDisconnectHandler::sharedInstance()->handleDisconnect(); }});
    return true;
}();

} // namespace
