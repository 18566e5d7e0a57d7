#pragma once

#include "BVPolling/Polling/OLPollingServiceProtocol.h"
#include "BVPolling/Polling/OLPollingSessionCountdownDelegate.h"
#include "BVPolling/Polling/OLPollingTimerThread.h"
#include "platform/OLNotificationCenter.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class OLQuestion;
class QScreen;

inline const QString kNotificationPollingOpened = QStringLiteral("OLNotificationPollingOpened");
inline const QString kNotificationPollingClosed = QStringLiteral("OLNotificationPollingClosed");
// The poll is closed on the service (no response comes any more); the results are still
// being handed to the application, which may take long, and kNotificationPollingClosed follows.
inline const QString kNotificationPollingStopped = QStringLiteral("OLNotificationPollingStopped");
inline const QString kNotificationCountdownAdded = QStringLiteral("OLNotificationCountdownAdded");

// The engine under both applications' polling sessions: a table of questions by GUID,
// one poll at a time on the mobile-response service or on simulated participants, the
// intake of responses into the polled copy, the countdown, the live results and the
// information slides. Subclasses change it only through the hooks and
// notificationCallback(). Hold it in a std::shared_ptr: reports that leave the calling
// thread keep it alive.
//
// threadLock() guards the table, the polled copy's responses and the live-results
// state; it is not recursive and is never held while a hook runs, except
// updateLiveChartHandler(), which must not call back into the table operations.
class OLPollingSession : public std::enable_shared_from_this<OLPollingSession> {
public:
    using OpenCompletion = std::function<void(bool success, const std::optional<OLError> &error)>;
    using UrlCompletion = std::function<void(const std::optional<QString> &downloadUrl)>;

    OLPollingSession();
    virtual ~OLPollingSession();
    OLPollingSession(const OLPollingSession &) = delete;
    OLPollingSession &operator=(const OLPollingSession &) = delete;

    // Screenshots, uploaded to the content server: the completion gets the download URL.
    static void generateAndUploadScreenshot(QScreen *screen, UrlCompletion completion);
    static void generateAndUploadScreenshot(const QRect &screenRect, UrlCompletion completion);
    // The same for a capture taken already (nothing when the capture failed), so that a
    // window hidden for the capture can come back before the encoding and the upload,
    // which run off the main thread.
    static void uploadScreenshot(const std::optional<QImage> &image, UrlCompletion completion);
    // The HTML that shows an uploaded picture on participants' devices; empty (and logged)
    // for an address that is not one of the hosted services' own.
    static QString participantImageHtml(const QString &downloadUrl);

    // Hooks; the base versions are the plain behaviour.
    virtual void load();
    virtual void openPollingSuccessHandler(const std::shared_ptr<OLQuestion> &question);
    virtual void closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &question);
    virtual void closePollingResultHandler(const std::shared_ptr<OLQuestion> &question, bool showCorrectAnswers);
    virtual void updateCountdownTimeHandler(qint64 timeRemaining);
    virtual bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &question);
    virtual void updateLiveChartHandler(const std::shared_ptr<OLQuestion> &chartQuestion);
    virtual void updateCountdownTimeRemainingHandler();
    virtual QList<QColor> schemeColors();
    virtual bool sendChartToParticipants();
    virtual bool shouldTransitionToReview(const std::shared_ptr<OLQuestion> &question);
    // Closes the poll on the service in the subclass's own way; the completion runs the
    // finish step and must be called once (later calls are ignored).
    virtual void reviewHandler(const std::shared_ptr<OLQuestion> &question, std::function<void()> completion);

    std::shared_ptr<OLPollingSessionCountdownDelegate> countdownDelegate() const;
    void setCountdownDelegate(const std::shared_ptr<OLPollingSessionCountdownDelegate> &delegate);

    // The table; read or change these in place only while holding threadLock().
    QList<std::shared_ptr<OLQuestion>> &questions() { return m_questions; }
    QHash<QString, std::shared_ptr<OLQuestion>> &questionLookup() { return m_questionLookup; }
    std::mutex &threadLock() { return m_threadLock; }

    bool allowSimulated() const { return m_allowSimulated.load(); }
    void setAllowSimulated(bool allow) { m_allowSimulated.store(allow); }

    // These never wait for threadLock.
    bool polling() const { return currentlyPolledQuestion() != nullptr; }
    std::shared_ptr<OLQuestion> currentlyPolledQuestion() const { return m_currentlyPolledQuestion.load(); }
    std::shared_ptr<OLQuestion> lastPolledQuestion() const { return m_lastPolledQuestion.load(); }

    void addQuestion(const std::shared_ptr<OLQuestion> &question);
    void removeQuestion(const std::shared_ptr<OLQuestion> &question);
    void clearPolledQuestions();
    void clearQuestions();
    std::shared_ptr<OLQuestion> question(const QString &guid);
    void clearResults();
    qint64 responseCountForCurrentlyPolledQuestion();

    // Refused with (false, no error) while a poll is open or closing.
    void openPolling(const QString &questionGuid, OpenCompletion completion);
    void openInfoSlidePolling(const QRect &presentationRect, OpenCompletion completion);
    // Closes the open poll once; a close asked for while one runs returns at once.
    void closePolling();

    // Countdown.
    bool hasCountdownTimer() const;
    bool questionHasCountdownTimer(const QString &guid);
    qint64 getCountdownTimeRemaining() const;
    bool countdownTimerRunning() const;
    void playPauseCountdownTimer();
    void addCountdownTime();
    void subtractCountdownTime();
    // Seconds from outside are kept within 1 to 999.
    void addCountdownTimer(const QString &questionGuid, qint64 countdownTime);
    void startCountdownTimer(qint64 countdownTime);
    void stopCountdownTimer();

    // Observer entry of the response notifications; subclasses pass on what they don't handle.
    virtual void notificationCallback(const OLNotification &notification);

    static constexpr int kResultRowsKept = 100;
    static constexpr qint64 kCountdownStep = 5;
    static constexpr double kCountdownTick = 0.1;
    static constexpr double kLiveResultsTick = 0.5;

protected:
    // The timers' actions; the timers call them on their own threads.
    void updateTimerFired();
    void liveResultsTimerFired();
    // Timer threads of this engine still running (countdown, live results).
    int runningTimerCount() const;

private:
    // Close guard: one permit, released by the close's finish step on any thread.
    bool tryTakeCloseGuard();
    void takeCloseGuard();
    void releaseCloseGuard();

    void continueOpen(const QString &questionGuid, OpenCompletion completion);
    void finishOpen(const std::shared_ptr<OLQuestion> &copy, const std::shared_ptr<OLQuestion> &tableQuestion, bool success,
                    const std::optional<OLError> &error, const OpenCompletion &completion);
    void reviewAfterClose(bool success);
    void finishClose();
    void continueInfoSlide(const QRect &rect, OpenCompletion completion);
    // Runs fn on a self that stays alive, when the engine is shared-owned.
    std::function<void()> keepAlive(std::function<void()> fn);

    void beginCountdown(qint64 duration);
    void updateCountdownTimeRemaining(qint64 offset);
    void reportCountdownTime(qint64 seconds);
    void beginLiveResults();
    void endLiveResults();
    void updateLiveChart();

    static void uploadImageData(const QByteArray &data, const QString &fileExtension, const QString &contentType,
                                UrlCompletion completion);

    std::atomic<std::weak_ptr<OLPollingSessionCountdownDelegate>> m_countdownDelegate;
    QList<std::shared_ptr<OLQuestion>> m_questions;
    std::atomic<bool> m_allowSimulated{false};
    std::atomic<std::shared_ptr<OLQuestion>> m_lastPolledQuestion;
    std::atomic<std::shared_ptr<OLQuestion>> m_currentlyPolledQuestion;
    std::mutex m_threadLock;
    QHash<QString, std::shared_ptr<OLQuestion>> m_questionLookup;

    std::mutex m_closeGuardMutex;
    std::condition_variable m_closeGuardFree;
    bool m_closeGuardTaken = false;

    std::atomic<bool> m_pollingActivity{false};
    std::atomic<bool> m_simulating{false};

    // Countdown, under m_countdownMutex.
    mutable std::mutex m_countdownMutex;
    OLPollingTimerThread m_countdownTimer;
    qint64 m_countdownTimeRemaining = 0;
    std::optional<double> m_countdownEndDate; // OLClock seconds

    // Live results; the flag and the date under threadLock.
    bool m_chartNeedsUpdated = true;
    OLPollingTimerThread m_liveResultsTimer;
    std::optional<double> m_liveResultsDate;

    std::atomic<bool> m_infoSlidePollingOpen{false};

    std::vector<OLObserverGuard> m_observers;
};
