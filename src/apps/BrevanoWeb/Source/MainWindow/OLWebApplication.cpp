/*
 * Runs the application's quit and keeps its activation policy. A normal quit enters terminate(),
 * which asks the delegate, lets it shut down and then calls the exit function. A system quit first
 * stops modal runs and closes the poll session, then comes through the same terminate(). The flags
 * m_terminating and m_systemQuit record how far a quit has come, so a repeated request does not
 * start it again.
 */
#include "MainWindow/OLWebApplication.h"

#include "AppDelegate.h"

#include "Zephyl/OLZephylPollingSession.h"

#include "BVPolling/Polling/OLSystemQuit.h"
#include "BVUI/UI/Windows/OLModalSession.h"

#include <QApplication>
#include <QWidget>

namespace {
// Allocated once and not deleted, so it stays usable during static destruction. While it is empty,
// terminate() falls back on QCoreApplication::exit().
OLWebApplication::ExitFunction &exitSlot()
{
    static auto *slot = new OLWebApplication::ExitFunction;
    return *slot;
}
} // namespace

OLWebApplication &OLWebApplication::shared()
{
    static auto *application = new OLWebApplication;
    return *application;
}

OLWebApplication::ExitFunction OLWebApplication::setExitFunction(ExitFunction exit)
{
    ExitFunction previous = exitSlot();
    exitSlot() = std::move(exit);
    return previous;
}

void OLWebApplication::terminateForSystem()
{
    if (m_terminating)
        return; // the shut-down runs already, and is bounded
    if (m_systemQuit) {
        OLSystemQuit::hurry();
        return;
    }
    // Raised before the calls below, so a request arriving while they work takes the branch above
    // instead of closing the poll a second time.
    m_systemQuit = true;
    OLModalSession::refuseNewSessions(true);
    OLModalSession::stopAll();
    OLSystemQuit::closePollAndEndSession(OLZephylPollingSession::sharedSession(),
                                         [] { OLWebApplication::shared().terminate(nullptr); });
}

void OLWebApplication::terminate(QObject *sender)
{
    if (m_terminating)
        return;
    if (m_delegate && m_delegate->applicationShouldTerminate(sender) == AppDelegate::TerminateReply::terminateCancel)
        return;
    // Set only once the delegate has agreed, so a cancelled quit can be requested again later.
    m_terminating = true;
    // The quit's own work turns the event loop: nothing may open a modal window now.
    OLModalSession::refuseNewSessions(true);
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    if (exitSlot())
        exitSlot()(0);
    else
        QCoreApplication::exit(0);
}

void OLWebApplication::resetTermination()
{
    m_terminating = false;
    m_systemQuit = false;
    OLModalSession::refuseNewSessions(false);
}

void OLWebApplication::setActivationPolicy(OLActivationPolicy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    emit activationPolicyChanged(policy);
}

void OLWebApplication::activate(bool /*ignoringOtherApps*/)
{
    if (QWidget *window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
}
