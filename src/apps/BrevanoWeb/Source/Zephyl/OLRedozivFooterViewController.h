/*
 * Combines a strip of child widgets with the countdown state behind them. A nested delegate
 * receives the session's callbacks and calls the public countdown operations on the main queue.
 * Controls are reachable through accessors, while the time is kept in an atomic that other threads
 * can read.
 */
#pragma once

#include "BVPolling/Polling/OLPollingSessionCountdownDelegate.h"

#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>

class OLButton;
class QLabel;
class OLZephylPollingSession;

// The strip at the bottom of the bar: the countdown of Zephyl polls (the next poll's
// length before a poll, the running countdown during one) and the anonymous indicator.
// The Zephyl session's countdown delegate.
class OLRedozivFooterViewController : public QWidget {
    Q_OBJECT
public:
    // A null session means the shared Zephyl session.
    explicit OLRedozivFooterViewController(QWidget *parent = nullptr, std::shared_ptr<OLZephylPollingSession> session = nullptr);
    ~OLRedozivFooterViewController() override;

    QWidget *countdownTimerView() const { return m_countdownTimerView; }
    OLButton *subtractTimeButton() const { return m_subtractTimeButton; }
    OLButton *addTimeButton() const { return m_addTimeButton; }
    OLButton *playPauseButton() const { return m_playPauseButton; }
    QLabel *countdownTimeLabel() const { return m_countdownTimeLabel; }
    QWidget *anonymousView() const { return m_anonymousView; }
    QLabel *anonymousLabel() const { return m_anonymousLabel; }
    QLabel *anonymousImageView() const { return m_anonymousImageView; }

    // The length set before a poll, not the remaining time of a running one.
    qint64 storedCountdownTime() const { return m_storedCountdownTime.load(); }
    void setStoredCountdownTime(qint64 seconds);
    bool countdownTimerVisible() const { return m_countdownTimerVisible; }
    // Records the flag alone; the widget itself is neither shown nor hidden by this call.
    void setCountdownTimerVisible(bool visible) { m_countdownTimerVisible = visible; }
    bool anonymousVisible() const { return m_anonymousVisible; }
    void setAnonymousVisible(bool visible) { m_anonymousVisible = visible; }
    bool collapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    QImage playImage() const { return m_playImage; }
    QImage pauseImage() const { return m_pauseImage; }

    void buttonClicked(OLButton *sender);
    // Countdown delegate operations; any thread, the controls change on the main queue.
    void startedCountdownTimer();
    // These operations change the controls directly; the move to the main queue happens in
    // Delegate before it calls them.
    void countdownTimerStopped();
    void updatedCountdownTime(qint64 countdownTime);

    // "m:ss".
    static QString countdownText(qint64 seconds);

private:
    // Defined in the .cpp file. A shared_ptr to the incomplete type is enough here, because its
    // deleter is fixed where the object is made.
    class Delegate;
    void showTime(qint64 seconds);
    void updatePlayPauseImage();
    void settingChanged();
    static qint64 settingCountdownTime();

    std::shared_ptr<OLZephylPollingSession> m_session;
    // The widgets belong to their Qt parents, so these plain pointers are not deleted here.
    QWidget *m_countdownTimerView = nullptr;
    OLButton *m_subtractTimeButton = nullptr;
    OLButton *m_addTimeButton = nullptr;
    OLButton *m_playPauseButton = nullptr;
    QLabel *m_countdownTimeLabel = nullptr;
    QWidget *m_anonymousView = nullptr;
    QLabel *m_anonymousLabel = nullptr;
    QLabel *m_anonymousImageView = nullptr;
    // The 0 is replaced by the setting before the constructor ends.
    std::atomic<qint64> m_storedCountdownTime{0};
    bool m_countdownTimerVisible = false;
    bool m_anonymousVisible = false;
    bool m_collapsed = false;
    QImage m_playImage;
    QImage m_pauseImage;
    std::shared_ptr<Delegate> m_delegate;
    // The token of the preferences observer, needed by the destructor to remove it.
    std::shared_ptr<void> m_settingObserver;
};
