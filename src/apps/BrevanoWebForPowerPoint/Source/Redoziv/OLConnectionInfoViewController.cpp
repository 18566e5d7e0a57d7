/*
 * Shows the polling connection's state in two labels, refreshed once at construction and again
 * after each observed notification. A notification only triggers the refresh: its callback queues
 * updateConnectionLabel() on the main queue, which reads the current session and receivers afresh,
 * so several queued refreshes all end on the latest state.
 */
#include "Redoziv/OLConnectionInfoViewController.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
const QStringList &observedNames()
{
    static const QStringList names{kNotificationMobileResponsesConnected, kNotificationMobileResponsesDisconnected,
                                   kNotificationClikraStatusUpdated, kNotificationClikraStateChanged};
    return names;
}

QLabel *makeLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Keeps a session ID or channel text that resembles markup from being rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    label->setPalette(palette);
    return label;
}
} // namespace

OLConnectionInfoViewController::OLConnectionInfoViewController(std::shared_ptr<OLPollingSession> session, QWidget *parent)
    : QWidget(parent), m_session(std::move(session))
{
    setObjectName(QStringLiteral("OLConnectionInfoViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 4, 10, 4);
    layout->setSpacing(2);
    m_connectionLabel = makeLabel(QStringLiteral("connectionLabel"), this);
    m_channelLabel = makeLabel(QStringLiteral("channelLabel"), this);
    layout->addWidget(m_connectionLabel);
    layout->addWidget(m_channelLabel);

    // View loaded.
    updateConnectionLabel();
    // Set before any observer is added, since a notification may arrive during registration and
    // its callback copies m_self.
    m_self = this;
    // Removing the observers waits for a delivery under way, so `this` outlives every call.
    auto observer = [this](const OLNotification &n) { notificationCallback(n); };
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name : observedNames())
        m_observers.emplace_back(center.addObserver(name, observer));
}

// Clearing in the body ends deliveries while the members and the QWidget base still exist,
// whatever order the members are declared in.
OLConnectionInfoViewController::~OLConnectionInfoViewController() { m_observers.clear(); }

void OLConnectionInfoViewController::notificationCallback(const OLNotification &notification)
{
    if (!observedNames().contains(notification.name))
        return;
    // Posted on the service's and the clicker link's threads: the labels change on the main queue.
    OLQueue::main()->async([self = m_self] {
        // The widget may be destroyed between queuing and running; the captured copy of m_self is
        // then null and the refresh is skipped.
        if (self)
            self->updateConnectionLabel();
    });
}

void OLConnectionInfoViewController::updateConnectionLabel()
{
    // Hidden first so that both early returns below leave no channel from an earlier session on
    // show.
    m_channelLabel->hide();
    auto service = OLMobileResponsesWebService::sharedInstance();
    // A missing service counts as having no session.
    const auto session = service ? service->currentSession() : std::nullopt;
    if (!session) {
        // Simulated polling is named only when no real session exists; a null m_session reads as
        // not connected.
        m_connectionLabel->setText(
            m_session && m_session->allowSimulated()
                ? OLLocalizedString("Simulated Polling", "status label when using simulated polling")
                : OLLocalizedString("Not Connected", "status label when not connected to mobile responses server"));
        return;
    }
    // The placeholder is filled after translation, so a translation can put it anywhere: ID 1234
    // gives "Session ID: 1234" in the untranslated text.
    m_connectionLabel->setText(OLLocalizedString("Session ID: %@", "session id label, parameter is the session id")
                                   .replace(QStringLiteral("%@"), session->sessionId));
    const QList<OLCKReceiver> receivers = OLClikraController::sharedController()->receivers();
    if (receivers.isEmpty())
        return;
    m_channelLabel->setText(OLLocalizedString("Channel: %@", "channel label, parameter is the channel list")
                                .replace(QStringLiteral("%@"), OLCKReceiver::channelList(receivers)));
    m_channelLabel->show();
}
