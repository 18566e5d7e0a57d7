/*
 * Shows one pane at a time in the session window and switches between course selection, status and
 * end-session panes as notifications arrive. performSegue() creates a pane, prepare() stores it in
 * its field and embed() displays it, while orphaned sessions go into a sheet. An end-session
 * prompt records an action that handleSessionEnded() carries out and resets. If a question is
 * being polled, the prompt also runs the window modally, with m_runningModal set meanwhile. Web
 * service callbacks queue their pane changes on the main thread and check there that the container
 * still exists.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesContainerViewController.h"

#include "BVDataObjects/Extensions/OLViewController.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesEndSessionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesOrphanedSessionsViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"

#include <QPushButton>
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVUI/UI/Windows/OLApplication.h"
#include "BVUI/UI/Windows/OLCustomSegue.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QDialog>
#include <QEvent>
#include <QVBoxLayout>

namespace {
const QString kComponent = QStringLiteral("OLMobileResponsesContainerViewController");
} // namespace

// The end-session pane's weakly held delegate: forwards to the container on the main thread.
class OLMobileResponsesContainerViewController::DelegateAdapter : public OLMobileResponsesEndSessionDelegate {
public:
    explicit DelegateAdapter(OLMobileResponsesContainerViewController *owner) : m_owner(owner) {}

    void endedSession(OLMobileResponsesEndSessionViewController *inController) override
    {
        // The pane pointer is passed on without a guard. Both receiving methods of the container
        // leave it unused, so a pane deleted before a queued call does no harm; code that starts
        // using it needs a guard.
        forward([inController](OLMobileResponsesContainerViewController *owner) { owner->endedSession(inController); });
    }
    void endSessionControllerClosed(OLMobileResponsesEndSessionViewController *controller) override
    {
        forward([controller](OLMobileResponsesContainerViewController *owner) { owner->endSessionControllerClosed(controller); });
    }

private:
    void forward(std::function<void(OLMobileResponsesContainerViewController *)> call)
    {
        // On the main thread the call runs at once, so the container acts while the pane's own
        // method is still on the stack.
        if (OLQueue::isMainThread()) {
            if (m_owner)
                call(m_owner);
            return;
        }
        // The queued block takes its own copy of the pointer, because the adapter itself may be
        // gone by the time the block runs.
        QPointer<OLMobileResponsesContainerViewController> owner = m_owner;
        OLQueue::main()->async([owner, call = std::move(call)] {
            if (owner)
                call(owner);
        });
    }

    // Turns null when the container is destroyed, which makes later calls do nothing.
    QPointer<OLMobileResponsesContainerViewController> m_owner;
};

OLMobileResponsesContainerViewController::OLMobileResponsesContainerViewController(QWidget *parent)
    : OLPaneViewController(parent), m_delegateAdapter(std::make_shared<DelegateAdapter>(this))
{
    setObjectName(QStringLiteral("mobileResponsesContainer"));
    setWindowTitle(OLLocalizedString("Mobile Responses", "session window title"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget(this);
    m_containerView->setObjectName(QStringLiteral("containerView"));
    layout->addWidget(m_containerView);
}

OLMobileResponsesContainerViewController::~OLMobileResponsesContainerViewController()
{
    // First, so that no delivery reaches a half-destroyed container.
    m_observers.clear();
    m_delegateAdapter.reset();
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

OLMobileResponsesCourseSelectionViewController *OLMobileResponsesContainerViewController::courseSelectionViewController() const
{
    return m_courseSelectionViewController;
}

OLMobileResponsesStatusViewController *OLMobileResponsesContainerViewController::statusViewController() const
{
    return m_statusViewController;
}

OLMobileResponsesEndSessionViewController *OLMobileResponsesContainerViewController::endSessionViewController() const
{
    return m_endSessionViewController;
}

OLMobileResponsesOrphanedSessionsViewController *OLMobileResponsesContainerViewController::orphanedSessionsViewController() const
{
    return m_orphanedSessionsViewController;
}

// A widget without a surrounding window is its own window(). In that case there is nothing to
// close, resize or run modally, and the callers skip those steps.
bool OLMobileResponsesContainerViewController::hasWindow() const { return window() != this; }

void OLMobileResponsesContainerViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    // The callbacks capture a bare `this`, which is why the destructor clears m_observers before
    // anything else.
    for (const QString &name :
         {kNotificationMobileResponsesConnected, kNotificationMobileResponsesDisconnected, kNotificationEndSessionPrompt})
        m_observers.emplace_back(OLNotificationCenter::defaultCenter().addObserver(
            name, [this](const OLNotification &notification) { notificationCallback(notification); }));
    if (hasWindow()) {
        // The container must already be in its window at this point for the close handling in
        // eventFilter() to take effect.
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // The notifications report changes only, so the first pane is chosen from the current
    // connection state.
    performSegue(OLMobileResponsesWebService::sharedInstance()->connected() ? kSegueShowStatus : kSegueShowCourseSelection);
}

void OLMobileResponsesContainerViewController::viewDidAppear()
{
    OLPaneViewController::viewDidAppear();
    checkForOrphanedSessions();
}

// ---------------------------------------------------------------- segues

void OLMobileResponsesContainerViewController::performSegue(const QString &identifier, const std::any &sender)
{
    // Each segue creates a new widget; an unknown identifier leaves this null and nothing happens.
    QWidget *destination = nullptr;
    if (identifier == kSegueShowCourseSelection)
        destination = new OLMobileResponsesCourseSelectionViewController();
    else if (identifier == kSegueShowStatus)
        destination = new OLMobileResponsesStatusViewController();
    else if (identifier == kSegueShowEndSession)
        destination = new OLMobileResponsesEndSessionViewController();
    else if (identifier == kSegueShowOrphanedSessions)
        destination = new OLMobileResponsesOrphanedSessionsViewController();
    if (!destination)
        return;
    // Owned by the container until it is embedded or presented.
    destination->setParent(this);
    // Kept hidden because it is a child of the container but not yet in a layout.
    destination->hide();
    OLCustomSegue segue(identifier, this, destination);
    // For the three panes this already stores the field and embeds the widget. For the sheet it
    // just fills in the session list, and the sheet itself is built below.
    prepare(segue, sender);
    segue.perform();
    if (identifier == kSegueShowOrphanedSessions) {
        presentOrphanedSessions(static_cast<OLMobileResponsesOrphanedSessionsViewController *>(destination));
        return;
    }
    // A destination that prepare() did not take goes again.
    if (destination != m_courseSelectionViewController && destination != m_statusViewController
        && destination != m_endSessionViewController)
        destination->deleteLater();
}

void OLMobileResponsesContainerViewController::prepare(OLCustomSegue &segue, const std::any &sender)
{
    const QString identifier = segue.identifier();
    QWidget *pane = nullptr;
    if (identifier == kSegueShowCourseSelection) {
        // The old pane is released before its field is overwritten. If it is still on display,
        // releasePane() leaves it alone, and embed() deletes it after the switch because no field
        // points to it any more. The other two branches work the same way.
        releasePane(m_courseSelectionViewController);
        m_courseSelectionViewController =
            qobject_cast<OLMobileResponsesCourseSelectionViewController *>(segue.destinationController());
        pane = m_courseSelectionViewController;
    } else if (identifier == kSegueShowStatus) {
        releasePane(m_statusViewController);
        m_statusViewController = qobject_cast<OLMobileResponsesStatusViewController *>(segue.destinationController());
        pane = m_statusViewController;
    } else if (identifier == kSegueShowEndSession) {
        releasePane(m_endSessionViewController);
        m_endSessionViewController = qobject_cast<OLMobileResponsesEndSessionViewController *>(segue.destinationController());
        if (m_endSessionViewController) {
            m_endSessionViewController->setDelegate(m_delegateAdapter);
            // An exitSoftware prompt cannot be cancelled. eventFilter() asks the pane for this
            // same flag, so the window's close control follows it. The action has to be stored
            // before the segue for this to be right.
            m_endSessionViewController->setCancelEnabled(m_endMobileResponsesAction != OLEndMobileResponsesAction::exitSoftware);
        }
        pane = m_endSessionViewController;
    } else if (identifier == kSegueShowOrphanedSessions) {
        auto *orphaned = qobject_cast<OLMobileResponsesOrphanedSessionsViewController *>(segue.destinationController());
        // The pointer form of any_cast gives null for an empty sender or another type, and the
        // pane's list is then left untouched.
        if (const auto *sessions = std::any_cast<QList<OLPXActiveSession>>(&sender); orphaned && sessions)
            orphaned->setOrphanedSessions(*sessions);
        return;
    } else {
        return;
    }
    if (pane)
        embed(pane);
}

void OLMobileResponsesContainerViewController::embed(QWidget *pane)
{
    // The view is loaded first so that the size hint read next reflects its contents.
    if (auto *controller = qobject_cast<OLPaneViewController *>(pane))
        controller->loadViewIfNeeded();
    m_containerView->resize(m_containerView->width(), pane->sizeHint().height());
    // Taken before the switch, since displaying the new pane may change this list.
    const QList<QWidget *> before = OLViewController::childViewControllers(this);
    OLViewController::displayViewController(this, pane, m_containerView);
    // The pane that was shown is dropped unless a field still holds it.
    if (!before.isEmpty()) {
        QWidget *previous = before.first();
        if (previous != pane && previous != m_courseSelectionViewController && previous != m_statusViewController
            && previous != m_endSessionViewController)
            previous->deleteLater();
    }
    // Lets the window shrink or grow to the new pane.
    if (hasWindow())
        window()->adjustSize();
}

// Accepts null. Deletion is deferred because a delegate call can lead here while the end-session
// pane's own code is still running.
void OLMobileResponsesContainerViewController::releasePane(QWidget *pane)
{
    // A pane that is replaced in its field and no longer shown goes away.
    if (pane && !OLViewController::childViewControllers(this).contains(pane))
        pane->deleteLater();
}

void OLMobileResponsesContainerViewController::presentOrphanedSessions(OLMobileResponsesOrphanedSessionsViewController *pane)
{
    if (m_orphanedSessionsViewController) {
        // A sheet already shows: it takes the newer list.
        m_orphanedSessionsViewController->setOrphanedSessions(pane->orphanedSessions());
        // The newly created pane served only to carry the list, so it is discarded.
        pane->deleteLater();
        return;
    }
    // A sheet needs a window to attach to; without one the list is dropped.
    if (!hasWindow()) {
        pane->deleteLater();
        return;
    }
    auto *sheet = new QDialog(window(), Qt::Sheet);
    sheet->setObjectName(QStringLiteral("orphanedSessionsSheet"));
    // Closing the sheet deletes it together with the pane, which becomes its child below.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(OLLocalizedString("Orphaned Sessions", "orphaned sessions sheet title"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the dialog's size to its layout, so it follows when the sheet is given a list of
    // another length.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    pane->setParent(sheet);
    layout->addWidget(pane);
    pane->loadViewIfNeeded();
    pane->show();
    m_orphanedSessionsViewController = pane;
    // show() returns at once, so unlike the end-session prompt this does not hold up the caller.
    sheet->show();
}

// ---------------------------------------------------------------- operations

void OLMobileResponsesContainerViewController::showStatus() { performSegue(kSegueShowStatus); }

void OLMobileResponsesContainerViewController::showEndSession() { performSegue(kSegueShowEndSession); }

void OLMobileResponsesContainerViewController::notificationCallback(const OLNotification &notification)
{
    // The queued blocks below may run after the container is destroyed, so they go through this
    // guarded pointer.
    QPointer<OLMobileResponsesContainerViewController> self = this;
    if (notification.name == kNotificationMobileResponsesConnected) {
        // The flag is read when the notification arrives, not when the queued segue runs.
        if (m_showStatusOnConnect)
            OLQueue::main()->async([self] {
                if (self)
                    self->performSegue(kSegueShowStatus);
            });
    } else if (notification.name == kNotificationMobileResponsesDisconnected) {
        OLQueue::main()->async([self] {
            if (self)
                self->performSegue(kSegueShowCourseSelection);
        });
    } else if (notification.name == kNotificationEndSessionPrompt) {
        if (!OLQueue::isMainThread()) {
            // The modal run needs the main thread; a prompt from elsewhere is moved there.
            OLLogger::sharedLogger()->logMessage(QStringLiteral("End-session prompt posted off the main thread"), kComponent,
                                                 OLLogLevel::error);
            // The notification is copied into the block. On its second pass the callback is on the
            // main thread and goes on below.
            OLQueue::main()->async([self, notification] {
                if (self)
                    self->notificationCallback(notification);
            });
            return;
        }
        // A prompt that carries no action keeps the stored one, which handleSessionEnded() resets
        // to normal after each ended session.
        if (const auto *action = std::any_cast<OLEndMobileResponsesAction>(&notification.object))
            m_endMobileResponsesAction = *action;
        auto service = OLMobileResponsesWebService::sharedInstance();
        // With no question being polled there is nothing to confirm: the session ends at once,
        // with neither pane nor modal run.
        if (!service->polledQuestion()) {
            service->endSession(QString(), true, [self] {
                // The crash-report tag does not depend on the container, so it is updated even if
                // the container has gone by now.
                OLCrashReporter::sharedReporter()->setValue(kCrashReportingTagValueNoCourse, kCrashReportingTagCourse);
                OLQueue::main()->async([self] {
                    if (self)
                        self->handleSessionEnded();
                });
            });
            return;
        }
        // A second prompt during a modal run starts no run of its own, but its action has already
        // replaced the stored one and applies when the session ends.
        if (!hasWindow() || m_runningModal)
            return;
        QPointer<QWidget> sessionWindow = window();
        sessionWindow->show();
        sessionWindow->raise();
        sessionWindow->activateWindow();
        // The pane is put in place before the run starts, so that End and Cancel are there to
        // finish it.
        performSegue(kSegueShowEndSession);
        // Set before the run because eventFilter() and handleSessionEnded() read it while the run
        // is in progress.
        m_runningModal = true;
        OLModalSession::run(sessionWindow);
        // The application may have dropped the window during the run.
        if (!self)
            return;
        m_runningModal = false;
        // The window is no longer modal once its run is over.
        if (sessionWindow)
            sessionWindow->setWindowModality(Qt::NonModal);
    }
}

void OLMobileResponsesContainerViewController::checkForOrphanedSessions()
{
    auto service = OLMobileResponsesWebService::sharedInstance();
    // The search is for sessions left over from earlier, so it is skipped while connected.
    if (service->isConnected())
        return;
    QPointer<OLMobileResponsesContainerViewController> self = this;
    service->getActiveSessions([self](const QList<OLPXActiveSession> &sessions) {
        QList<OLPXActiveSession> orphaned;
        // A session flagged as orphaned but without an id is left out.
        for (const OLPXActiveSession &session : sessions)
            if (session.isOrphaned && !session.pollingSessionId.isEmpty())
                orphaned.append(session);
        if (orphaned.isEmpty()) {
            // Does not use the container, so it is posted even when that no longer exists.
            OLNotificationCenter::defaultCenter().post(kNotificationNoOrphanedSessionsFound);
            return;
        }
        OLQueue::main()->async([self, orphaned] {
            // The list travels in a std::any. prepare() looks for exactly
            // QList<OLPXActiveSession>, so a change of type here must be made there too.
            if (self)
                self->performSegue(kSegueShowOrphanedSessions, orphaned);
        });
    });
}

void OLMobileResponsesContainerViewController::stopModalRun()
{
    // Only this window's run: an unrelated modal window stays.
    if (hasWindow())
        OLModalSession::stop(window());
}

void OLMobileResponsesContainerViewController::endedSession(OLMobileResponsesEndSessionViewController *) { handleSessionEnded(); }

// Reached from the end-session pane through the delegate, or straight from a prompt when no
// question was polled. After the action's own steps, every case goes on to the common clean-up
// below.
void OLMobileResponsesContainerViewController::handleSessionEnded()
{
    switch (m_endMobileResponsesAction) {
    case OLEndMobileResponsesAction::normal:
        break;
    case OLEndMobileResponsesAction::exitSoftware:
        stopModalRun();
        // Cleared before the window is closed: while it is set, eventFilter() swallows the close
        // event and the window would stay open.
        m_runningModal = false;
        if (hasWindow())
            window()->close();
        OLApplication::terminate();
        break;
    case OLEndMobileResponsesAction::exitZephyl:
        stopModalRun();
        m_runningModal = false;
        if (hasWindow())
            window()->close();
        OLNotificationCenter::defaultCenter().post(kNotificationEndSessionZephyl);
        break;
    case OLEndMobileResponsesAction::signOut:
        OLSignInController::signOut();
        stopModalRun();
        break;
    }
    // A prompt's modal run ends whatever its action was, also for `normal`.
    if (m_runningModal)
        stopModalRun();
    // Reset so that the next session does not repeat a quit or sign-out meant for this one.
    m_endMobileResponsesAction = OLEndMobileResponsesAction::normal;
    // Course selection has to be shown first. releasePane() spares a pane that is on display, so
    // releasing the other two before the switch would leave them undeleted once their fields are
    // null.
    performSegue(kSegueShowCourseSelection);
    releasePane(m_statusViewController);
    m_statusViewController = nullptr;
    releasePane(m_endSessionViewController);
    m_endSessionViewController = nullptr;
    // As above, the flag must be down before close(), or the event filter would refuse it.
    m_runningModal = false;
    if (hasWindow())
        window()->close();
}

void OLMobileResponsesContainerViewController::endSessionControllerClosed(OLMobileResponsesEndSessionViewController *)
{
    // The session goes on after a cancel, so a pending exitZephyl or signOut is dropped here;
    // otherwise a later ordinary end of session would still carry it out.
    switch (m_endMobileResponsesAction) {
    case OLEndMobileResponsesAction::exitZephyl:
        stopModalRun();
        // Tells listeners that the requested exit will not happen, the counterpart of
        // kNotificationEndSessionZephyl in handleSessionEnded().
        OLNotificationCenter::defaultCenter().post(kNotificationEndSessionCancelled);
        m_endMobileResponsesAction = OLEndMobileResponsesAction::normal;
        break;
    case OLEndMobileResponsesAction::signOut:
        stopModalRun();
        m_endMobileResponsesAction = OLEndMobileResponsesAction::normal;
        break;
    case OLEndMobileResponsesAction::normal:
    case OLEndMobileResponsesAction::exitSoftware:
        // The action stays; a prompt's modal run still ends, as the window is gone.
        stopModalRun();
        break;
    }
}

bool OLMobileResponsesContainerViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own close control during a prompt's modal run acts as Cancel, or
    // does nothing while Cancel is disabled; the run always ends through End or Cancel.
    if (watched == m_watchedWindow && event->type() == QEvent::Close && m_runningModal
        && !(m_endSessionViewController && m_endSessionViewController->isClosingWindow())) {
        // Close events start out accepted, so returning true alone would still let the window
        // close; ignoring the event keeps it open. A close started by the pane itself is exempted
        // by isClosingWindow().
        event->ignore();
        // Cancel is run through the pane's own button handler, so both ways of cancelling take the
        // same path. Once ending is under way the close control has no effect.
        if (m_endSessionViewController && m_endSessionViewController->cancelEnabled() && !m_endSessionViewController->isEnding())
            m_endSessionViewController->buttonClicked(m_endSessionViewController->cancelButton());
        return true;
    }
    return OLPaneViewController::eventFilter(watched, event);
}
