/*
 * Asks the web service to reserve the session ID typed into a small entry pane. Edits and the
 * m_reserving flag together decide, in updateButtonState, whether Reserve can be pressed. A press
 * in buttonClicked sends the ID, and the reply is handled on the main queue: an empty result
 * announces the ID by notification and closes the window, while other text is a refusal code that
 * refusalAlert turns into an alert. The pane then stays open for another try.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesReserveSessionViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

OLMobileResponsesReserveSessionViewController::OLMobileResponsesReserveSessionViewController(QWidget *parent)
    : OLPaneViewController(parent)
{
    setObjectName(QStringLiteral("reserveSession"));
    const TextEntryPane pane = buildTextEntryPane(
        OLLocalizedString("Reserve a Session ID", "reserve title"),
        OLLocalizedString("4 to 14 letters or digits", "reserve session id hint"), QStringLiteral("sessionIdTextField"), 280,
        OLLocalizedString("Reserve", "reserve button"), QStringLiteral("reserveButton"));
    m_sessionIdTextField = pane.field;
    m_cancelButton = pane.cancelButton;
    m_reserveButton = pane.actionButton;
    for (QPushButton *button : {m_cancelButton, m_reserveButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    // textChanged also fires when code sets the text, so the button follows the field however its
    // content changes.
    connect(m_sessionIdTextField, &QLineEdit::textChanged, this, [this] { controlTextDidChange(m_sessionIdTextField); });
}

void OLMobileResponsesReserveSessionViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    // Sets the button for the text the field starts with, since no change has to be signalled
    // before the first edit.
    updateButtonState();
}

void OLMobileResponsesReserveSessionViewController::updateButtonState()
{
    // One reservation at a time: a second press while the first runs would reserve twice.
    m_reserveButton->setEnabled(!m_sessionIdTextField->text().isEmpty() && !m_reserving);
}

void OLMobileResponsesReserveSessionViewController::controlTextDidChange(QObject *sender)
{
    if (sender == m_sessionIdTextField)
        updateButtonState();
}

// Turns the service's refusal code into an alert title and message. The comparison is exact and
// case-sensitive, and an unlisted code ends in the general connection error: "OVER_LIMIT_ERROR"
// gives "Reservation Limit", but "over_limit_error" gives "Connection Error". It uses no state of
// the pane, so the reply can still be explained once the pane has gone.
OLMobileResponsesReserveSessionViewController::Refusal
OLMobileResponsesReserveSessionViewController::refusalAlert(const QString &refusal)
{
    if (refusal == QLatin1String("BAD_REQUEST") || refusal == QLatin1String("INTERNAL_ERROR"))
        return {OLLocalizedString("Server Error", "alert title"),
                OLLocalizedString("There was an error communicating with the server.", "server communication error")};
    if (refusal == QLatin1String("SESSION_NOT_AVAILABLE"))
        return {OLLocalizedString("Session Reserved", "alert title"),
                OLLocalizedString("The session you are trying to reserve has already been reserved. Please try "
                                  "reserving a different session ID.",
                                  "reserved session exists message")};
    if (refusal == QLatin1String("SESSION_IN_USE"))
        return {OLLocalizedString("Session Id in use", "alert title"),
                OLLocalizedString("The session you are trying to reserve is in use, but not reserved. Please try "
                                  "reserving again later or reserving a different session ID.",
                                  "session in use message")};
    // buttonClicked itself turns away only empty text, so an ID that the service finds malformed
    // is reported through this case.
    if (refusal == QLatin1String("VALIDATION_ERROR"))
        return {OLLocalizedString("Invalid Id", "alert title"),
                OLLocalizedString("The session ID does not meet the requirements, 4-14 alphanumeric characters. Please "
                                  "try a different session ID.",
                                  "validation error message")};
    if (refusal == QLatin1String("OVER_LIMIT_ERROR"))
        return {OLLocalizedString("Reservation Limit", "alert title"),
                OLLocalizedString("The maximum number of allowed reserved session IDs has been reached. Please remove "
                                  "an existing reservation to reserve a new session ID.",
                                  "over limit message")};
    return {OLLocalizedString("Connection Error", "alert title"),
            OLLocalizedString("Unable to communicate with mobile responses.", "communication error message")};
}

void OLMobileResponsesReserveSessionViewController::buttonClicked(QObject *sender)
{
    if (sender == m_cancelButton) {
        // Cancel stays usable during a reservation and does not withdraw it; the completion still
        // announces the ID or shows the refusal.
        if (window() != this)
            window()->close();
        return;
    }
    // Tests the same conditions as updateButtonState, because this method can also be called
    // directly.
    if (sender != m_reserveButton || m_sessionIdTextField->text().isEmpty() || m_reserving)
        return;
    // Must be set before updateButtonState, which reads it to switch Reserve off.
    m_reserving = true;
    updateButtonState();
    // The announcement names the ID that was reserved, whatever the field holds later.
    const QString sentId = m_sessionIdTextField->text();
    // Turns null if the pane is destroyed before the reply, so each later use of the pane tests it
    // first.
    QPointer<OLMobileResponsesReserveSessionViewController> self = this;
    OLMobileResponsesWebService::sharedInstance()->createReservedSession(sentId, [self, sentId](const QString &result) {
        // Widgets may be touched only on the main thread, whichever thread the reply comes in on.
        // The ID and result are captured by value, as they must outlive this callback.
        OLQueue::main()->async([self, sentId, result] {
            if (self) {
                // Lowered for either outcome and before an alert opens, so that after a refusal
                // Reserve works again with the text still in the field.
                self->m_reserving = false;
                self->updateButtonState();
            }
            // An empty result means success. The notification is posted whether or not the pane
            // still exists, so observers learn of each reservation made here.
            if (result.isEmpty()) {
                OLNotificationCenter::defaultCenter().post(kNotificationSessionReserved, sentId);
                // Tested again after the post, since an observer might destroy the pane while
                // handling it.
                if (self && self->window() != self)
                    self->window()->close();
                return;
            }
            const Refusal alert = refusalAlert(result);
            OLAlertHandler::showAlert(alert.title, alert.message);
        });
    });
}
