// Zephyl mode on the dashboard's side: the start-Zephyl button, the detour through
// sign-in and the session notifications.
//
// ZEPHYL HOOK: the mode's entry and exit (session window, the bar's window, the
// delegate's zephylPolling flag, the analytics polling-session record) are written
// by the Zephyl mode code, which replaces the bodies below. Until then the button
// only takes the sign-in detour, and a signed-in press is logged.
#include "Dashboard/OLDashboardViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSignIn/SignIn/OLSignInController.h"

void OLDashboardViewController::zephylEntry()
{
    if (OLAccountInfo::sharedInfo()->account()) {
        m_launchZephylAfterSignIn = false;
        connectMobileResponses();
        return;
    }
    m_launchZephylAfterSignIn = true;
    handleSignIn();
}

void OLDashboardViewController::zephylFollowUp(const QString &notificationName)
{
    if (m_launchZephylAfterSignIn && notificationName == kNotificationUserSignedIn)
        connectMobileResponses();
}

void OLDashboardViewController::connectMobileResponses()
{
    OLLogger::sharedLogger()->logMessage(QStringLiteral("Zephyl mode is not available yet"),
                                         QStringLiteral("OLDashboardViewController"), OLLogLevel::info);
}

void OLDashboardViewController::showMobileResponses() {}

void OLDashboardViewController::launchZephyl() {}

void OLDashboardViewController::mobileResponseSessionCreated() {}

void OLDashboardViewController::mobileResponseConnectionCancelled() {}

void OLDashboardViewController::endSessionZephyl() {}
