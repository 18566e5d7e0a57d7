/*
 * Fills a pane with the current session's ID, course and connection count. The constructor builds
 * the empty labels and the Close button, and viewDidLoad() sets the texts and starts observing
 * count changes. ID and course are read once at loading, while the count is read again from the
 * web service at each update. Count notifications may arrive on any thread, so they end in a block
 * on the main queue that refreshes the label.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStatusViewController.h"

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

OLMobileResponsesStatusViewController::OLMobileResponsesStatusViewController(QWidget *parent) : OLPaneViewController(parent)
{
    setObjectName(QStringLiteral("status"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto *title = makeTitleLabel(OLLocalizedString("Mobile Responses Session", "status title"), this);
    layout->addWidget(title);
    layout->addSpacing(6);
    m_sessionIdLabel = new QLabel(this);
    m_sessionIdLabel->setObjectName(QStringLiteral("sessionIdLabel"));
    m_courseLabel = new QLabel(this);
    m_courseLabel->setObjectName(QStringLiteral("courseLabel"));
    m_connectionsLabel = new QLabel(this);
    m_connectionsLabel->setObjectName(QStringLiteral("connectionsLabel"));
    for (QLabel *label : {m_sessionIdLabel, m_courseLabel, m_connectionsLabel}) {
        label->setTextFormat(Qt::PlainText); // names come from the server
        label->setMinimumWidth(320);
        layout->addWidget(label);
    }
    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_closeButton = makeButton(QString(), this);
    m_closeButton->setText(OLLocalizedString("Close", "close button"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
    connect(m_closeButton, &QPushButton::clicked, this, [this] { buttonClicked(m_closeButton); });
}

// The observer's callback captures this, so it is removed before the labels and the pending flag
// are destroyed.
OLMobileResponsesStatusViewController::~OLMobileResponsesStatusViewController() { m_observer.reset(); }

void OLMobileResponsesStatusViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    applyPaneBackground();
    // Observing starts before the first count is read at the end of this method, so a change that
    // falls between the two still queues an update.
    m_observer = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationMobileResponsesConnectionCountUpdated,
        [this](const OLNotification &notification) { notificationCallback(notification); }));
    const auto session = OLMobileResponsesWebService::sharedInstance()->currentSession();
    QString course = OLLocalizedString("Unknown", "unknown course label");
    // Without a session, or with one that has no course, the label keeps "Unknown"; without a
    // session the ID part stays empty.
    if (session && session->course)
        course = session->course->name;
    const QString sessionId = session ? session->sessionId : QString();
    m_sessionIdLabel->setText(OLLocalizedString("Session ID: %@", "session id label, parameter is the session id")
                                  .replace(QStringLiteral("%@"), sessionId));
    m_courseLabel->setText(
        OLLocalizedString("Course: %@", "course label, parameter is the course name").replace(QStringLiteral("%@"), course));
    updateConnectionsLabel();
}

void OLMobileResponsesStatusViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name != kNotificationMobileResponsesConnectionCountUpdated)
        return;
    // One queued update covers every change until it runs: it reads the count then.
    if (m_updatePending->exchange(true))
        return;
    QPointer<OLMobileResponsesStatusViewController> self = this;
    // The queued block holds its own reference to the flag, so it can clear it even when the pane
    // is gone by then.
    auto pending = m_updatePending;
    OLQueue::main()->async([self, pending] {
        // Cleared before the count is read: a change during the read then queues another update.
        // Clearing it afterwards would swallow that change and leave an old number on screen.
        pending->store(false);
        if (self)
            self->updateConnectionsLabel();
    });
}

void OLMobileResponsesStatusViewController::buttonClicked(QObject *sender)
{
    if (sender != m_closeButton)
        return;
    // An embedded pane closes the window around it. When the pane is itself the top-level window,
    // nothing is closed here and just the notification below goes out.
    if (window() != this)
        window()->close();
    OLNotificationCenter::defaultCenter().post(kNotificationMobileResponsesStatusWindowClosed);
}

void OLMobileResponsesStatusViewController::updateConnectionsLabel()
{
    // The number comes from the service and not from the notification, so several merged changes
    // show the latest value: 3, 4 and 5 in quick succession can end as one "Connections: 5".
    const int count = OLMobileResponsesWebService::sharedInstance()->connectedParticipantCount();
    m_connectionsLabel->setText(OLLocalizedString("Connections: %d", "connection count label, parameter is the connection count")
                                    .replace(QStringLiteral("%d"), QString::number(count)));
}
