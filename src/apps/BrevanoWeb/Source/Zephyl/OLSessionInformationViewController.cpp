/*
 * Shows the session ID, the clicker channels and the participant count, reading all three afresh
 * from the web service and the clicker controller on each update(). Five notifications, which may
 * arrive on other threads, are folded through a shared flag into one main-queue task that reaches
 * update() by way of notificationCallback(). Geometry takes a separate path: setCollapsed() and
 * resizeEvent() both end in layoutAreas(), which divides the width by two margins. update()
 * switches the channel area's visibility, layoutAreas() that of the other two areas.
 */
#include "Zephyl/OLSessionInformationViewController.h"

#include "BVClikra/Clikra/OLClikraController.h"
#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace {
QLabel *makeLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    // The session identifier comes from the server and is shown as written.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, OLColor::customGray4());
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(14);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

// Sets no geometry: the three areas get theirs from layoutAreas() at the first resize event, which
// Qt delivers at the latest before the widget is shown.
OLSessionInformationViewController::OLSessionInformationViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLSessionInformationViewController"));
    m_sessionIdLabel = makeLabel(QString(), this, true);
    m_sessionIdLabel->setObjectName(QStringLiteral("sessionIdLabel"));

    m_channelView = new QWidget(this);
    m_channelView->setObjectName(QStringLiteral("channelView"));
    auto *channels = new QHBoxLayout(m_channelView);
    channels->setContentsMargins(0, 0, 0, 0);
    channels->setSpacing(4);
    channels->addWidget(makeLabel(OLLocalizedString("Channel:", "clicker channel caption"), m_channelView));
    m_channelLabel = makeLabel(QString(), m_channelView, true);
    m_channelLabel->setObjectName(QStringLiteral("channelLabel"));
    channels->addWidget(m_channelLabel, 1);

    m_participantView = new QWidget(this);
    auto *participants = new QHBoxLayout(m_participantView);
    participants->setContentsMargins(0, 0, 0, 0);
    participants->setSpacing(4);
    // The stretch takes the spare width, so caption and number stay together at the right edge
    // however many digits the count has.
    participants->addStretch(1);
    participants->addWidget(makeLabel(OLLocalizedString("Participants:", "participant count caption"), m_participantView));
    m_participantCountLabel = makeLabel(QString(), m_participantView, true);
    m_participantCountLabel->setObjectName(QStringLiteral("participantCountLabel"));
    participants->addWidget(m_participantCountLabel);

    // View loaded.
    update();
    // A task may still be queued when the strip is destroyed. The QPointer is null by then, so the
    // task skips the callback, and its own share of the flag keeps the store valid.
    QPointer<OLSessionInformationViewController> self(this);
    auto pending = m_refreshPending;
    auto observer = [self, pending](const OLNotification &n) {
        // Service and clicker threads: the refresh runs on the main queue. One queued
        // refresh covers every change until it runs, since it reads the state then: a
        // crowd joining posts a count update per device.
        if (pending->exchange(true))
            return;
        OLQueue::main()->async([self, n, pending] {
            // Cleared before the state is read, so a change that arrives during the refresh queues
            // another one; clearing afterwards could lose it. With three count updates before the
            // queue runs, the first finds false and queues, the other two find true and return,
            // and one refresh shows the final count.
            pending->store(false);
            if (self)
                self->notificationCallback(n);
        });
    };
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name :
         {kNotificationMobileResponsesConnectionCountUpdated, kNotificationMobileResponsesConnected,
          kNotificationMobileResponsesDisconnected, kNotificationClikraStatusUpdated, kNotificationClikraStateChanged})
        m_observers.emplace_back(center.addObserver(name, observer));
}

// Drops the observer guards while the rest of the object is still whole.
OLSessionInformationViewController::~OLSessionInformationViewController() { m_observers.clear(); }

void OLSessionInformationViewController::notificationCallback(const OLNotification &notification)
{
    // Has to hold every name the constructor observes. A queued call carries only the notification
    // that set the flag, so a name absent here would also discard the changes folded into its
    // call.
    static const QStringList names{kNotificationMobileResponsesConnectionCountUpdated, kNotificationMobileResponsesConnected,
                                   kNotificationMobileResponsesDisconnected, kNotificationClikraStatusUpdated,
                                   kNotificationClikraStateChanged};
    if (names.contains(notification.name))
        update();
}

// Hides QWidget::update(), which is not virtual: a call through a QWidget pointer only schedules a
// repaint and leaves the texts as they are. Without a service the strip reads "Not Connected" with
// 0 participants.
void OLSessionInformationViewController::update()
{
    m_channelView->hide();
    auto service = OLMobileResponsesWebService::sharedInstance();
    const auto session = service ? service->currentSession() : std::nullopt;
    // The ID goes in by plain text replacement, so a percent sign inside it is not taken for a
    // further placeholder.
    if (!session)
        m_sessionIdLabel->setText(
            OLLocalizedString("Not Connected", "status label when not connected to mobile responses server"));
    else
        m_sessionIdLabel->setText(OLLocalizedString("Session ID: %@", "session id label, parameter is the session id")
                                      .replace(QStringLiteral("%@"), session->sessionId));
    // Receivers are looked up independently of the session, so channels can show while the strip
    // says "Not Connected".
    const QList<OLCKReceiver> receivers = OLClikraController::sharedController()->receivers();
    if (!receivers.isEmpty()) {
        m_channelView->show();
        m_channelLabel->setText(OLCKReceiver::channelList(receivers));
    }
    m_participantCountLabel->setText(QString::number(service ? service->connectedParticipantCount() : 0));
}

// Zero margins hide the ID and the participant count and leave the full width to the channels;
// expanding restores the two constants.
void OLSessionInformationViewController::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_leading = collapsed ? 0 : kChannelLeading;
    m_trailing = collapsed ? 0 : kChannelTrailing;
    layoutAreas();
}

void OLSessionInformationViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutAreas();
}

void OLSessionInformationViewController::layoutAreas()
{
    // The channel area sits between the two margins; the ID fills the leading margin
    // and the participant count the trailing one.
    constexpr int inset = 16;
    const int h = height();
    // At width 565, expanded, the ID gets x 16 and width 219 - 16 - 4 = 199, the channels x 219
    // and width 172, the participants x 391 and width 158, which ends 16 before the right edge.
    // Collapsed, the ID's width would be -20, hence the lower bound of 0.
    m_sessionIdLabel->setGeometry(inset, 0, std::max(0, m_leading - inset - 4), h);
    m_sessionIdLabel->setVisible(m_leading > 0);
    m_channelView->setGeometry(m_leading, 0, std::max(0, width() - m_leading - m_trailing), h);
    m_participantView->setGeometry(width() - m_trailing, 0, std::max(0, m_trailing - inset), h);
    m_participantView->setVisible(m_trailing > 0);
}
