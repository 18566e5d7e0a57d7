/*
 * Builds the sign-in window in code and offers it through the storyboard registry. The constructor
 * puts the container view into a plain widget and installs this controller as that widget's event
 * filter. A close, whether asked for through close() or by the user, is noticed there and becomes
 * a queued windowClosed().
 */
#include "BVSignIn/SignIn/OLSignInWindowController.h"

#include "BVSignIn/SignIn/OLSignInContainerViewController.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "platform/OLLocalizedString.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
const bool kRegistered =
    OLStoryboard::registerController(OLSignInWindowController::kStoryboardName, OLSignInWindowController::kIdentifier,
                                     [] { return std::unique_ptr<QObject>(new OLSignInWindowController); });
} // namespace

OLSignInWindowController::OLSignInWindowController() : m_window(std::make_unique<QWidget>())
{
    (void)kRegistered;
    m_window->setObjectName(kIdentifier);
    m_window->setWindowTitle(OLLocalizedString("Sign In", "sign-in window title"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new OLSignInContainerViewController;
    // Adding the content makes it a child of the window, so m_content is a borrowed pointer that
    // dies with m_window.
    layout->addWidget(m_content);
    m_window->resize(480, 640);
    m_window->installEventFilter(this);
}

OLSignInWindowController::~OLSignInWindowController()
{
    // m_window is destroyed after this body. Without the removal its last events would reach
    // eventFilter() while the member it reads is going away.
    if (m_window)
        m_window->removeEventFilter(this);
}

QObject *OLSignInWindowController::contentViewControllerObject() const { return m_content; }

void OLSignInWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OLSignInWindowController::close() { m_window->close(); }

bool OLSignInWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // Queued: an owner that lets the controller go on this signal must not delete the
    // window inside its own close event.
    if (watched == m_window.get() && event->type() == QEvent::Close)
        QMetaObject::invokeMethod(this, &OLSignInWindowController::windowClosed, Qt::QueuedConnection);
    // The close is only observed: the base returns false, so the window goes on to handle it.
    return QObject::eventFilter(watched, event);
}
