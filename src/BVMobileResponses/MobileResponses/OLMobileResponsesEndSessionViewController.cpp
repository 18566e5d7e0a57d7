/*
 * Ends the running session under the name typed into the pane's single text field. Both buttons
 * lead to buttonClicked and each edit to controlTextDidChange, while updateState works out from
 * m_ending, m_cancelEnabled and the field's text what the user may touch. End leads to
 * handleEndSession, which raises m_ending, asks the service, and on completion returns to the main
 * queue to lower the flag and inform the delegate. Cancel closes the window instead and tells the
 * delegate that.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"

#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <limits>

OLMobileResponsesEndSessionViewController::OLMobileResponsesEndSessionViewController(QWidget *parent)
    : OLPaneViewController(parent)
{
    setObjectName(QStringLiteral("endSession"));
    const TextEntryPane pane = buildTextEntryPane(
        OLLocalizedString("End Mobile Responses Session", "end session title"),
        OLLocalizedString("Name the results of this session:", "end session prompt"), QStringLiteral("sessionNameTextField"), 320,
        OLLocalizedString("End Session", "end session button"), QStringLiteral("endButton"));
    m_sessionNameTextField = pane.field;
    m_cancelButton = pane.cancelButton;
    m_endButton = pane.actionButton;
    for (QPushButton *button : {m_cancelButton, m_endButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    // textEdited fires for the user's typing but not for setText, so code that fills the field
    // must call updateState itself, as viewDidLoad does.
    connect(m_sessionNameTextField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_sessionNameTextField); });
}

void OLMobileResponsesEndSessionViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    auto formatter =
        std::make_shared<OLLimitingFormatter>(std::numeric_limits<qint64>::max(), OLLimitingFormatterType::serverSessionName);
    // setValidator takes no ownership; the field as parent is what deletes the validator.
    m_sessionNameTextField->setValidator(new OLLimitingValidator(formatter, m_sessionNameTextField));
    if (const auto session = OLMobileResponsesWebService::sharedInstance()->currentSession())
        m_sessionNameTextField->setText(session->sessionName);
    updateState();
}

void OLMobileResponsesEndSessionViewController::updateState()
{
    m_sessionNameTextField->setEnabled(!m_ending);
    // End follows the name as it is edited, so it is usable once a name is typed.
    m_endButton->setEnabled(!m_ending && !m_sessionNameTextField->text().isEmpty());
    m_cancelButton->setEnabled(!m_ending && m_cancelEnabled);
}

void OLMobileResponsesEndSessionViewController::controlTextDidChange(QObject *sender)
{
    if (sender == m_sessionNameTextField)
        updateState();
}

void OLMobileResponsesEndSessionViewController::buttonClicked(QObject *sender)
{
    // Ends any editing of the name first.
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
    if (sender == m_cancelButton) {
        if (!m_cancelEnabled || m_ending)
            return;
        // A pane shown as its own top-level window is not closed here, yet the delegate is still
        // told.
        if (window() != this) {
            // close() delivers the close event before it returns, so the flag covers exactly that
            // call and a close handler can tell Cancel from another way of closing.
            m_closingWindow = true;
            window()->close();
            m_closingWindow = false;
        }
        if (auto delegate = m_delegate.lock())
            delegate->endSessionControllerClosed(this);
    } else if (sender == m_endButton) {
        // Repeats the conditions of updateState, because this public method can be called without
        // a click on an enabled button.
        if (m_ending || m_sessionNameTextField->text().isEmpty())
            return;
        handleEndSession();
    }
}

void OLMobileResponsesEndSessionViewController::handleEndSession()
{
    // One end request at a time: the buttons stay off until it completes.
    m_ending = true;
    updateState();
    // The pane may be destroyed while the request runs; the QPointer then turns null and the
    // completion leaves the pane and its delegate alone.
    QPointer<OLMobileResponsesEndSessionViewController> self = this;
    OLMobileResponsesWebService::sharedInstance()->endSession(m_sessionNameTextField->text(), false, [self] {
        OLCrashReporter::sharedReporter()->setValue(kCrashReportingTagValueNoCourse, kCrashReportingTagCourse);
        OLQueue::main()->async([self] {
            if (!self)
                return;
            // Lowered before the delegate is called, so that isEnding() is already false inside
            // endedSession.
            self->m_ending = false;
            self->updateState();
            if (auto delegate = self->m_delegate.lock())
                delegate->endedSession(self);
        });
    });
}
