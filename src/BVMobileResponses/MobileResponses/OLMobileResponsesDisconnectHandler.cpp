#include "BVMobileResponses/MobileResponses/OLMobileResponsesDisconnectHandler.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"

std::shared_ptr<OLMobileResponsesDisconnectHandler> OLMobileResponsesDisconnectHandler::sharedInstance()
{
    static auto *instance =
        new std::shared_ptr<OLMobileResponsesDisconnectHandler>(std::make_shared<OLMobileResponsesDisconnectHandler>());
    return *instance;
}

void OLMobileResponsesDisconnectHandler::handleDisconnect()
{
    // One question at a time: a failed retry is reported twice (the channel's loss
    // and the retry's own failure), and the second report arrives while the alert of
    // the first is open, so it would stack a second alert for the same loss.
    if (m_asking)
        return;
    m_asking = true;
    const int pressed =
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("The connection for mobile responses has been lost.", "alert text"),
                                  {OLLocalizedString("Retry", "button text"), OLLocalizedString("Ignore", "button text")});
    m_asking = false;
    auto service = OLMobileResponsesWebService::sharedInstance();
    if (pressed == 0) {
        service->reconnectToSession();
        return;
    }
    service->cleanupDisconnectedSession();
    OLNotificationCenter::defaultCenter().post(kNotificationIgnoreReconnect);
}
