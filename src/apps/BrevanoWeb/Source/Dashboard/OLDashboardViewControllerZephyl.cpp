// Zephyl mode on the dashboard's side: the start-Zephyl button, the detour through
// sign-in, the session window that creates the hosted session, the bar's window, the
// delegate's zephylPolling flag, the analytics polling-session record, and the way
// back when the Zephyl session has ended. Main thread.
#include "Dashboard/OLDashboardViewController.h"

#include "AppDelegate.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "MainWindow/OLWebApplication.h"
#include "UI/OLWebScenes.h"
#include "Zephyl/OLZephylPollingSession.h"

#include <QWidget>

namespace {
void closeSessionWindow(QObject *controller)
{
    if (QWidget *window = OLWebScenes::windowOf(controller))
        window->close();
}
} // namespace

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
    // The flag stays set: the next press of sign-in or start-Zephyl sets it again.
    if (m_launchZephylAfterSignIn && notificationName == kNotificationUserSignedIn)
        connectMobileResponses();
}

void OLDashboardViewController::connectMobileResponses()
{
    if (QWidget *dashboard = window())
        dashboard->hide();
    auto service = OLMobileResponsesWebService::sharedInstance();
    if (service && service->connected())
        launchZephyl();
    else
        showMobileResponses();
}

void OLDashboardViewController::showMobileResponses()
{
    if (!m_mobileResponsesWindowController) {
        // Asking the storyboard by its own accessor also loads its registrations.
        (void)OLMobileResponsesStoryboard::storyboard();
        m_mobileResponsesWindowController = m_mobileResponsesStoryboard.instantiateInitialController();
        if (!m_mobileResponsesWindowController || !OLWebScenes::windowOf(m_mobileResponsesWindowController.get())) {
            m_mobileResponsesWindowController.reset();
            return;
        }
        // The dashboard closes the session window and opens the bar once the session
        // connects, so the window does not turn to its status page.
        if (auto *container = qobject_cast<OLMobileResponsesContainerViewController *>(
                OLWebScenes::contentViewControllerOf(m_mobileResponsesWindowController.get())))
            container->setShowStatusOnConnect(false);
    }
    OLWebScenes::showWindow(m_mobileResponsesWindowController.get());
}

void OLDashboardViewController::launchZephyl()
{
    if (!m_zephylWindowController)
        m_zephylWindowController = m_zephylStoryboard.instantiateInitialController();
    if (m_zephylWindowController)
        OLWebScenes::showWindow(m_zephylWindowController.get());
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setZephylPolling(true);
}

void OLDashboardViewController::mobileResponseSessionCreated()
{
    AppDelegate *delegate = AppDelegate::shared();
    const bool polling = delegate && delegate->zephylPolling();
    // The controller stays for the end of the session.
    closeSessionWindow(m_mobileResponsesWindowController.get());
    if (polling)
        return;
    launchZephyl();
    auto reporter = OLAnalyticsReporter::sharedReporter();
    reporter->startPollingSession();
    reporter->logMobileResponseInfoToCurrentSession();
}

void OLDashboardViewController::mobileResponseConnectionCancelled()
{
    if (QWidget *dashboard = window()) {
        dashboard->show();
        dashboard->raise();
        dashboard->activateWindow();
    }
    OLWebApplication::shared().activate(true);
    m_mobileResponsesWindowController.reset();
}

void OLDashboardViewController::endSessionZephyl()
{
    // The next Zephyl run starts with an empty table and numbering.
    auto session = OLZephylPollingSession::sharedSession();
    session->clearQuestions();
    session->clearPolledQuestions();
    closeSessionWindow(m_mobileResponsesWindowController.get());
    m_mobileResponsesWindowController.reset();
    OLAnalyticsReporter::sharedReporter()->endPollingSession();
    if (QWidget *dashboard = window()) {
        dashboard->show();
        dashboard->raise();
        dashboard->activateWindow();
    }
    OLWebApplication::shared().activate(true);
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->setZephylPolling(false);
    m_zephylWindowController.reset();
    OLClikraController::sharedController()->setDelegate({});
}
