/*
 * Declares a strip whose width is divided by a leading and a trailing margin, with the channel
 * area taking what lies between. Texts change through update() and positions through
 * setCollapsed() or a resize, so neither path depends on the other having run.
 */
#pragma once

#include "platform/OLNotificationCenter.h"

#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QLabel;

// The bar's session strip: the hosted session's ID (or "Not Connected"), the channels
// of the clicker receivers and the number of connected participant devices.
class OLSessionInformationViewController : public QWidget {
    Q_OBJECT
public:
    // Margins of the expanded strip, in pixels: together they take 393, and the channel area gets
    // the rest.
    static constexpr int kChannelLeading = 219;
    static constexpr int kChannelTrailing = 174;

    explicit OLSessionInformationViewController(QWidget *parent = nullptr);
    ~OLSessionInformationViewController() override;

    QLabel *sessionIdLabel() const { return m_sessionIdLabel; }
    QWidget *channelView() const { return m_channelView; }
    QLabel *channelLabel() const { return m_channelLabel; }
    QLabel *participantCountLabel() const { return m_participantCountLabel; }
    // The margins currently in force, both 0 while collapsed.
    int channelViewLeadingConstraint() const { return m_leading; }
    int channelViewTrailingConstraint() const { return m_trailing; }

    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    void notificationCallback(const OLNotification &notification);
    // Main thread.
    void update();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutAreas();

    QLabel *m_sessionIdLabel = nullptr;
    QWidget *m_channelView = nullptr;
    QLabel *m_channelLabel = nullptr;
    QWidget *m_participantView = nullptr;
    QLabel *m_participantCountLabel = nullptr;
    int m_leading = kChannelLeading;
    int m_trailing = kChannelTrailing;
    bool m_collapsed = false;
    // True from the first notification until its queued refresh starts. Shared with the observers
    // and queued tasks, which may still touch it after the strip is gone.
    std::shared_ptr<std::atomic<bool>> m_refreshPending = std::make_shared<std::atomic<bool>>(false);
    std::vector<OLObserverGuard> m_observers;
};
