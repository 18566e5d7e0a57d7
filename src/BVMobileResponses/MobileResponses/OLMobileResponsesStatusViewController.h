/*
 * Declares a pane that shows the running session and keeps its connection count current. Texts are
 * set when the pane loads; after that notificationCallback() queues updateConnectionsLabel() on
 * the main queue, with an atomic flag shared between the pane and the queued block.
 */
#pragma once

#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"
#include "platform/OLNotificationCenter.h"

#include <QString>

#include <atomic>
#include <memory>

class QLabel;
class QPushButton;

// Posted by buttonClicked() after it has asked the surrounding window to close; this class does
// not post it when the window closes in another way.
inline const QString kNotificationMobileResponsesStatusWindowClosed =
    QStringLiteral("OLNotificationMobileResponsesStatusWindowClosed");

// The running session's ID, course and connection count.
class OLMobileResponsesStatusViewController : public OLPaneViewController {
    Q_OBJECT
public:
    explicit OLMobileResponsesStatusViewController(QWidget *parent = nullptr);
    ~OLMobileResponsesStatusViewController() override;

    QLabel *sessionIdLabel() const { return m_sessionIdLabel; }
    QLabel *courseLabel() const { return m_courseLabel; }
    QLabel *connectionsLabel() const { return m_connectionsLabel; }
    QPushButton *closeButton() const { return m_closeButton; }

    // Any thread.
    virtual void notificationCallback(const OLNotification &notification);
    virtual void buttonClicked(QObject *sender);
    virtual void updateConnectionsLabel();

protected:
    void viewDidLoad() override;

private:
    QLabel *m_sessionIdLabel = nullptr;
    QLabel *m_courseLabel = nullptr;
    QLabel *m_connectionsLabel = nullptr;
    QPushButton *m_closeButton = nullptr;
    // A burst of count changes queues one label update, not one per change.
    std::shared_ptr<std::atomic<bool>> m_updatePending = std::make_shared<std::atomic<bool>>(false);
    // Empty until viewDidLoad() has run, so a pane that was never loaded gets no count updates.
    OLObserverGuard m_observer;
};
