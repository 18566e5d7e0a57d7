#pragma once

#include "BVPolling/Polling/OLPollingSessionCountdownDelegate.h"

#include <QImage>
#include <QWidget>

#include <memory>

class OLButton;
class OLPollingSession;
class QLabel;

// The Redoziv's countdown control: the time left on the open poll's countdown with
// play/pause and five-second steps. The engine keeps the countdown; this control only
// forwards the presenter's clicks to the session and shows what the engine reports. It
// is the session's countdown delegate while it lives.
class OLCountdownViewController : public QWidget {
    Q_OBJECT
public:
    OLCountdownViewController(std::shared_ptr<OLPollingSession> session, QWidget *parent = nullptr);
    ~OLCountdownViewController() override;

    QLabel *countdownTimeLabel() const { return m_countdownTimeLabel; }
    OLButton *playPauseButton() const { return m_playPauseButton; }
    OLButton *addTimeButton() const { return m_addTimeButton; }
    OLButton *subtractTimeButton() const { return m_subtractTimeButton; }
    QImage playImage() const { return m_playImage; }
    QImage pauseImage() const { return m_pauseImage; }

    // Main thread.
    void buttonClicked(OLButton *sender);
    void updateCountdownTime();

    // Countdown delegate operations: any thread; the controls change on the main queue.
    void startedCountdownTimer();
    void countdownTimerStopped();
    void updatedCountdownTime(qint64 countdownTime);

private:
    class Delegate;
    void updatePlayPauseImage();

    std::shared_ptr<OLPollingSession> m_session;
    QLabel *m_countdownTimeLabel = nullptr;
    OLButton *m_playPauseButton = nullptr;
    OLButton *m_addTimeButton = nullptr;
    OLButton *m_subtractTimeButton = nullptr;
    QImage m_playImage;
    QImage m_pauseImage;
    std::shared_ptr<Delegate> m_delegate;
};
