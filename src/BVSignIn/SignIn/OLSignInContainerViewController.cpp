/*
 * Drives the sign-in window's content by swapping a progress pane and a web pane in one container
 * widget. Each appearance discards the old panes, then runs two segues: performSegue creates a
 * pane and prepare wires it up. The web pane reports through an adapter, and its reports either
 * show the page, show the failure alert, or pass the cookies to the gateway. An accepted sign-in
 * goes on in OLSignInController, while each failure path ends in showFailureAndClose on the main
 * queue.
 */
#include "BVSignIn/SignIn/OLSignInContainerViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLViewController.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSignIn/SignIn/OLSignInController.h"
#include "BVSignIn/SignIn/OLSignInProgressViewController.h"
#include "BVUI/UI/Windows/OLCustomSegue.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QShowEvent>
#include <QVBoxLayout>

// Forwards the web pane's calls to the container, which may be gone by then.
class OLSignInContainerViewController::DelegateAdapter : public OLSignInViewControllerDelegate {
public:
    // Holds the owner weakly, so a pane that outlives the container calls into nothing instead of
    // a deleted object.
    explicit DelegateAdapter(OLSignInContainerViewController *owner) : m_owner(owner) {}
    void signInPageLoaded() override
    {
        if (auto owner = m_owner.data())
            owner->signInPageLoaded();
    }
    void signInSuccessful(const QList<QNetworkCookie> &cookies) override
    {
        if (auto owner = m_owner.data())
            owner->signInSuccessful(cookies);
    }
    void signInPageFailedToLoad() override
    {
        if (auto owner = m_owner.data())
            owner->signInPageFailedToLoad();
    }

private:
    QPointer<OLSignInContainerViewController> m_owner;
};

OLSignInContainerViewController::OLSignInContainerViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLSignInContainerViewController"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(palette);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_containerView = new QWidget;
    m_containerView->setObjectName(QStringLiteral("containerView"));
    layout->addWidget(m_containerView);
    m_adapter = std::make_shared<DelegateAdapter>(this);
}

OLSignInContainerViewController::~OLSignInContainerViewController() { m_adapter.reset(); }

QWidget *OLSignInContainerViewController::displayedController() const
{
    // Null until the first pane is displayed. The result relies on the container having at most
    // one child controller at a time.
    const QList<QWidget *> children = OLViewController::childViewControllers(this);
    return children.isEmpty() ? nullptr : children.first();
}

void OLSignInContainerViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Reacting to them would throw away a half-filled sign-in page and load it again.
    if (!event->spontaneous())
        viewWillAppear();
}

void OLSignInContainerViewController::viewWillAppear()
{
    // The panes of an earlier appearance go, with their page.
    for (QWidget *pane : {static_cast<QWidget *>(m_progressController.data()), static_cast<QWidget *>(m_signInController.data())})
        if (pane) {
            OLViewController::removeChildViewController(this, pane);
            // Deletion waits for the event loop, since code of the pane may still be on the call
            // stack.
            pane->deleteLater();
        }
    m_progressController = nullptr;
    m_signInController = nullptr;
    // A new appearance may show its own failure alert again.
    m_failureShown = false;
    // A fresh adapter: calls still on their way from the old panes find no owner.
    m_adapter = std::make_shared<DelegateAdapter>(this);
    // The progress pane comes first, so something is already displayed while the web pane loads
    // its page.
    performSegue(kShowProgressSegue);
    performSegue(kShowSignInSegue);
}

void OLSignInContainerViewController::performSegue(const QString &identifier)
{
    QWidget *destination = nullptr;
    // An unknown identifier creates nothing and returns without an alert; only a web pane that
    // could not be created counts as a failure.
    if (identifier == kShowProgressSegue)
        destination = new OLSignInProgressViewController(this);
    else if (identifier == kShowSignInSegue)
        destination = OLSignInPane::create(this);
    else
        return;
    if (!destination) {
        // Without its web pane the window shows the failure, as for a page that did not load.
        signInPageFailedToLoad();
        return;
    }
    // Kept hidden until it is displayed in the container: the progress pane at once in prepare,
    // the web pane only when its page has loaded.
    destination->hide();
    prepare(OLCustomSegue(identifier, this, destination));
}

void OLSignInContainerViewController::prepare(const OLCustomSegue &segue)
{
    if (segue.identifier() == kShowProgressSegue) {
        auto *progress = qobject_cast<OLSignInProgressViewController *>(segue.destinationController());
        if (!progress)
            return;
        m_progressController = progress;
        OLViewController::displayViewController(this, progress, m_containerView);
        progress->setProgressText(OLLocalizedString("Connecting to server", "progress text"));
    } else if (segue.identifier() == kShowSignInSegue) {
        auto *signIn = qobject_cast<OLSignInPane *>(segue.destinationController());
        if (!signIn)
            return;
        m_signInController = signIn;
        // Only the delegate is set here. The pane is not displayed yet, so the progress text stays
        // visible until signInPageLoaded.
        signIn->setDelegate(m_adapter);
    }
}

void OLSignInContainerViewController::signInPageLoaded()
{
    QPointer<OLSignInContainerViewController> self(this);
    // Both the container and its web pane are checked when the block runs, as either may have gone
    // while it was queued.
    OLQueue::main()->async([self] {
        if (self && self->m_signInController)
            OLViewController::displayViewController(self, self->m_signInController, self->m_containerView);
    });
}

void OLSignInContainerViewController::signInPageFailedToLoad()
{
    QPointer<OLSignInContainerViewController> self(this);
    // Queued even when already on the main thread, so a failure during viewWillAppear opens its
    // alert only after the show event has been handled.
    OLQueue::main()->async([self] {
        if (self)
            self->showFailureAndClose();
    });
}

void OLSignInContainerViewController::showFailureAndClose()
{
    if (m_failureShown)
        return;
    // Set before the alert opens: if a second failure is handled while the alert is up, it returns
    // above instead of stacking another one.
    m_failureShown = true;
    OLAlertHandler::showAlert(kAppName, OLLocalizedString("Unable to login, please try again later", "alert message"));
    // Closes the top-level window that holds this widget, or the widget itself when it has no
    // parent window.
    if (QWidget *w = window())
        w->close();
}

void OLSignInContainerViewController::signInSuccessful(const QList<QNetworkCookie> &cookies)
{
    // The progress pane was kept alive while the page was shown, so it can be displayed again with
    // a new text.
    if (m_progressController) {
        m_progressController->setProgressText(OLLocalizedString("Loading", "progress text"));
        OLViewController::displayViewController(this, m_progressController, m_containerView);
    }
    QPointer<OLSignInContainerViewController> self(this);
    OLGatewayAPIWebService::sharedInstance()->completeSignIn(cookies,
                                                             [self](bool accepted, const QList<QNetworkCookie> &accountCookies) {
                                                                 if (!accepted) {
                                                                     // The container may be gone; the alert is then of no use either.
                                                                     OLQueue::main()->async([self] {
                                                                         if (self)
                                                                             self->showFailureAndClose();
                                                                     });
                                                                     return;
                                                                 }
                                                                 // A static call that doesn't need the container, so
                                                                 // an accepted sign-in is finished even if the window
                                                                 // has gone. The arguments ask for the Remember Me
                                                                 // prompt and mark this as a manual sign-in.
                                                                 OLSignInController::completeSignIn(true, false, accountCookies);
                                                             });
}
