/*
 * Fills a popup menu and routes the chosen action either to the feedback mail or to a delegate
 * held weakly. Polling notifications switch the anonymous item off on opening and on again on
 * closing, by way of the main queue.
 */
#include "Zephyl/OLOverflowMenuController.h"

#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Other/OLFeedbackController.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

OLOverflowMenuController::OLOverflowMenuController(QObject *parent) : QObject(parent), m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("overflowMenu"));
    m_countdownTimerMenuItem = m_menu->addAction(OLLocalizedString("Show Countdown Timer", "menu text"));
    m_anonymousMenuItem = m_menu->addAction(OLLocalizedString("Enable Anonymous", "menu text"));
    m_sessionInformationMenuItem = m_menu->addAction(OLLocalizedString("Hide Session Information", "menu text"));
    m_menu->addSeparator();
    m_settingsMenuItem = m_menu->addAction(OLLocalizedString("Settings...", "menu text"));
    m_feedbackMenuItem = m_menu->addAction(OLLocalizedString("Send Feedback", "menu text"));
    connect(m_menu.get(), &QMenu::triggered, this, &OLOverflowMenuController::menuItemClicked);

    // The engine posts these on service threads.
    QPointer<QAction> anonymous(m_anonymousMenuItem);
    // The handlers capture a guarded pointer to the action instead of this, so a block still
    // queued when the controller dies finds null and does nothing.
    auto &center = OLNotificationCenter::defaultCenter();
    m_observers.emplace_back(center.addObserver(kNotificationPollingOpened, [anonymous](const OLNotification &) {
        // Widgets and actions may only be touched on the main thread, hence the hop; the null
        // check has to be inside the block because the action can be deleted while it waits.
        OLQueue::main()->async([anonymous] {
            if (anonymous)
                anonymous->setEnabled(false);
        });
    }));
    m_observers.emplace_back(center.addObserver(kNotificationPollingClosed, [anonymous](const OLNotification &) {
        OLQueue::main()->async([anonymous] {
            if (anonymous)
                anonymous->setEnabled(true);
        });
    }));
}

OLOverflowMenuController::~OLOverflowMenuController() { m_observers.clear(); }

QString OLOverflowMenuController::feedbackSubject()
{
    return QStringLiteral("Zephyl web v") + OLBundleVersion::majorVersion() + QStringLiteral(".")
           + OLBundleVersion::minorVersion();
}

void OLOverflowMenuController::menuItemClicked(QAction *sender)
{
    if (!sender)
        return;
    // Handled before the delegate is looked up, so feedback works even when no delegate is set or
    // it is already gone.
    if (sender == m_feedbackMenuItem) {
        OLFeedbackController::openFeedbackEmail(feedbackSubject());
        return;
    }
    // The locked pointer keeps the delegate alive until the chosen callback returns.
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (sender == m_countdownTimerMenuItem)
        delegate->countdownTimerClicked();
    else if (sender == m_anonymousMenuItem)
        delegate->anonymousClicked();
    else if (sender == m_sessionInformationMenuItem)
        delegate->sessionInformationClicked();
    else if (sender == m_settingsMenuItem)
        delegate->settingsClicked();
}
