#pragma once

#include "platform/OLNotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class OLPollingSession;
class QLabel;

// Where the Redoziv's responses come from: the hosted session's ID, simulated polling or
// nothing connected, and the clicker receivers' channels while a session runs.
class OLConnectionInfoViewController : public QWidget {
    Q_OBJECT
public:
    OLConnectionInfoViewController(std::shared_ptr<OLPollingSession> session, QWidget *parent = nullptr);
    ~OLConnectionInfoViewController() override;

    QLabel *connectionLabel() const { return m_connectionLabel; }
    QLabel *channelLabel() const { return m_channelLabel; }

    // Any thread.
    void notificationCallback(const OLNotification &notification);
    // Main thread: both labels from the current state.
    void updateConnectionLabel();

private:
    std::shared_ptr<OLPollingSession> m_session;
    QLabel *m_connectionLabel = nullptr;
    QLabel *m_channelLabel = nullptr;
    QPointer<OLConnectionInfoViewController> m_self; // made on the main thread, copied from others
    std::vector<OLObserverGuard> m_observers;
};
