/*
 * Holds the application-wide state for quitting and for the activation policy; terminate asks the
 * delegate first, then lets it finish, then leaves through the replaceable exit function.
 */
#include "MainWindow/OLApplication.h"

#include "AppDelegate.h"

#include <QApplication>
#include <QWidget>

namespace {
OLApplication::ExitFunction &exitSlot()
{
    // Never deleted, so it stays usable while other static objects are being destroyed.
    static auto *slot = new OLApplication::ExitFunction;
    return *slot;
}
} // namespace

OLApplication &OLApplication::shared()
{
    static auto *application = new OLApplication;
    return *application;
}

// Returns the former function so that a caller can put it back; an empty one restores the normal
// exit.
OLApplication::ExitFunction OLApplication::setExitFunction(ExitFunction exit)
{
    ExitFunction previous = exitSlot();
    exitSlot() = std::move(exit);
    return previous;
}

void OLApplication::terminate(QObject *sender)
{
    if (m_terminating)
        return;
    if (m_delegate && m_delegate->applicationShouldTerminate(sender) == AppDelegate::TerminateReply::terminateCancel)
        return;
    // Set only after the delegate has agreed, so a cancelled attempt can be repeated, and before
    // its last call, so a nested terminate returns at once.
    m_terminating = true;
    if (m_delegate)
        m_delegate->applicationWillTerminate();
    if (exitSlot())
        exitSlot()(0);
    else
        QCoreApplication::exit(0);
}

void OLApplication::setActivationPolicy(OLActivationPolicy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    emit activationPolicyChanged(policy);
}

void OLApplication::activate(bool /*ignoringOtherApps*/)
{
    if (QWidget *window = QApplication::activeWindow()) {
        window->raise();
        window->activateWindow();
    }
}
