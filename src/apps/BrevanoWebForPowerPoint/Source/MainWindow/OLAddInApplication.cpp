/*
 * Runs the application's end: an ordinary quit may be cancelled by the delegate, while a system
 * quit first closes modal runs and the poll, then joins the same path.
 */
#include "MainWindow/OLAddInApplication.h"

#include "AppDelegate.h"
#include "Polling/OLPowerPointPollingSession.h"

#include "BVPolling/Polling/OLSystemQuit.h"

#include "BVUI/UI/Windows/OLModalSession.h"

#include <QCoreApplication>

namespace {
OLAddInApplication::ExitFunction &exitSlot()
{
    // Never deleted, so it stays usable while static objects are destroyed at exit.
    static auto *slot = new OLAddInApplication::ExitFunction;
    return *slot;
}
} // namespace

OLAddInApplication &OLAddInApplication::shared()
{
    static auto *application = new OLAddInApplication;
    return *application;
}

void OLAddInApplication::setExitFunction(ExitFunction exit) { exitSlot() = std::move(exit); }

void OLAddInApplication::terminateForSystem()
{
    if (m_terminating)
        return; // the shut-down runs already, and is bounded
    if (m_systemQuit) {
        OLSystemQuit::hurry();
        return;
    }
    // Set before the closing starts, so a second request takes the branch above.
    m_systemQuit = true;
    OLModalSession::refuseNewSessions(true);
    OLModalSession::stopAll();
    // Without a delegate there is no poll closing to wait for.
    if (!m_delegate) {
        terminate();
        return;
    }
    OLSystemQuit::closePollAndEndSession(OLPowerPointPollingSession::sharedSession(),
                                         [] { OLAddInApplication::shared().terminate(); });
}

void OLAddInApplication::terminate()
{
    if (m_terminating)
        return;
    // A cancelled quit leaves m_terminating false, so a later request asks again.
    if (m_delegate && m_delegate->applicationShouldTerminate() == AppDelegate::TerminateReply::terminateCancel)
        return;
    // Set before the shut-down, so requests arriving during it return at the top.
    m_terminating = true;
    // The shut-down turns the event loop while analytics upload: no new modal window then.
    OLModalSession::refuseNewSessions(true);
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    if (exitSlot())
        exitSlot()(0);
    else
        QCoreApplication::exit(0);
}
