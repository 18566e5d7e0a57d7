/*
 * The clicker link's reports arrive on whatever thread the link uses and are queued to the main
 * queue, where the windows and the retry state live. The first connection error opens the
 * reconnect window, and Retry passes the request to the controller. The outcome comes back either
 * as a status without a server error, which closes the window, or as a further connection error,
 * which gives the buttons back under a new message. m_retrying marks the time between the two.
 */
#include "Alerts/OLClikraAlertHandler.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QWidget>

std::shared_ptr<OLClikraAlertHandler> OLClikraAlertHandler::sharedInstance()
{
    // Held by a shared_ptr because weak_from_this() gives an empty pointer otherwise, and the
    // queued work would then do nothing. The heap copy is not deleted, so exit destroys no
    // handler.
    static auto *instance = new std::shared_ptr<OLClikraAlertHandler>(std::make_shared<OLClikraAlertHandler>());
    return *instance;
}

void OLClikraAlertHandler::setClikraController(std::shared_ptr<OLClikraController> controller)
{
    m_controller = std::move(controller);
}

std::shared_ptr<OLClikraController> OLClikraAlertHandler::controller() const
{
    return m_controller ? m_controller : OLClikraController::sharedController();
}

void OLClikraAlertHandler::clikraExited()
{
    OLQueue::main()->async([] {
        OLAlertHandler::showAlert(kAppName, OLLocalizedString("Clicker support has been disconnected.", "disconnected message"),
                                  {OLLocalizedString("Close", "button text")});
    });
}

void OLClikraAlertHandler::mobileResponsesConnectionError()
{
    std::weak_ptr<OLClikraAlertHandler> weak = weak_from_this();
    OLQueue::main()->async([weak] {
        const auto self = weak.lock();
        if (!self)
            return;
        // An existing controller means the window is already open, so a repeated error, such as a
        // failed retry, updates it instead of opening a second one.
        if (!self->m_clikraAlertController) {
            self->m_clikraAlertController = std::make_unique<OLClikraAlertWindowController>();
            self->m_clikraAlertController->setDelegate(self);
            self->m_clikraAlertController->show();
            return;
        }
        // Cleared so that a status still waiting in the main queue is ignored by statusUpdated()
        // and cannot close the window that now asks again.
        self->m_retrying = false;
        self->m_clikraAlertController->setMessage(
            OLLocalizedString("Clicker support has failed to reconnect. Do you want to retry?", "reconnect failed message"));
        self->m_clikraAlertController->updateUI(true);
    });
}

void OLClikraAlertHandler::displayError(const QString &message)
{
    OLQueue::main()->async([message] { OLAlertHandler::showAlert(kAppName, message); });
}

void OLClikraAlertHandler::clikraAlertRetryClicked()
{
    if (controller()->retry()) {
        m_retrying = true;
        // One observer serves later retries too; statuses that arrive while no retry is pending
        // are dropped by the m_retrying check.
        if (!m_observingStatus) {
            m_observingStatus = true;
            std::weak_ptr<OLClikraAlertHandler> weak = weak_from_this();
            // Posted on the clicker link's thread; its status is read again on the main queue.
            m_statusObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
                kNotificationClikraStatusUpdated, [weak](const OLNotification &) {
                    OLQueue::main()->async([weak] {
                        if (const auto self = weak.lock())
                            self->statusUpdated();
                    });
                }));
        }
        return;
    }
    // No hosted session to rejoin: the window goes.
    if (m_clikraAlertController) {
        if (QWidget *window = m_clikraAlertController->window())
            window->close();
    }
    // If the close already came here through windowWillClose(), the controller pointer is null and
    // this second call just clears the flag again.
    clikraAlertWindowClosed();
}

void OLClikraAlertHandler::statusUpdated()
{
    // A rejected join is reported as an error right after its status and keeps the window.
    if (!m_retrying || !m_clikraAlertController || controller()->lastServerErrorCode() != OLControlErrorCode::none)
        return;
    m_retrying = false;
    if (QWidget *window = m_clikraAlertController->window())
        window->close();
    clikraAlertWindowClosed();
}

// Releasing the pointer empties it at once, so the next connection error builds a new window even
// while the old controller still waits for its deletion.
void OLClikraAlertHandler::clikraAlertWindowClosed()
{
    m_retrying = false;
    // Deleting the controller inside its own button's click is left to the event loop.
    if (m_clikraAlertController)
        m_clikraAlertController.release()->deleteLater();
}
