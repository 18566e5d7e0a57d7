/*
 * Feeds responses that arrive as notifications into the polled copy and runs the two timers of an
 * open poll: the countdown, which closes the poll when it ends, and the periodic refresh of the
 * live chart. The countdown is a pair under m_countdownMutex, the whole seconds left and an end
 * date; without the date it does not run, so a pause keeps the seconds and drops the date. The
 * chart's dirty flag and last drawing date sit under threadLock, together with the responses they
 * describe. Countdown reports and timer stops come after m_countdownMutex is released, because
 * ticks and getters take it themselves.
 */
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVPolling/Polling/OLPollingSessionPrivate.h"

using namespace OLPollingSessionDetail;

// MARK: Response intake

void OLPollingSession::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kResponseNotification) {
        // The pointer form of any_cast gives null for another payload type instead of throwing, so
        // both a foreign payload and an empty shared_ptr are ignored.
        const auto *response = std::any_cast<std::shared_ptr<OLResponse>>(&notification.object);
        if (!response || !*response)
            return;
        std::lock_guard lock(m_threadLock);
        // Flag and copy change under the same lock that updateLiveChart() holds while drawing, so
        // a response is either in the drawing or leaves the flag set for the next one.
        m_chartNeedsUpdated = true;
        if (auto copy = m_currentlyPolledQuestion.load())
            copy->addResponse(*response);
    } else if (notification.name == kResponseClearedNotification) {
        const auto *cleared = std::any_cast<std::shared_ptr<OLPXClearResponse>>(&notification.object);
        if (!cleared || !*cleared)
            return;
        std::lock_guard lock(m_threadLock);
        m_chartNeedsUpdated = true;
        if (auto copy = m_currentlyPolledQuestion.load())
            copy->clearResponse((*cleared)->deviceId());
    }
}

// MARK: Countdown

bool OLPollingSession::hasCountdownTimer() const
{
    auto copy = m_currentlyPolledQuestion.load();
    return copy && copy->hasCountdownTimer();
}

// Asks the table, while hasCountdownTimer() asks the polled copy. An unknown GUID yields a null
// pointer and so false.
bool OLPollingSession::questionHasCountdownTimer(const QString &guid)
{
    std::lock_guard lock(m_threadLock);
    auto question = m_questionLookup.value(guid);
    return question && question->hasCountdownTimer();
}

qint64 OLPollingSession::getCountdownTimeRemaining() const
{
    std::lock_guard lock(m_countdownMutex);
    return m_countdownTimeRemaining;
}

bool OLPollingSession::countdownTimerRunning() const
{
    std::lock_guard lock(m_countdownMutex);
    return m_countdownEndDate.has_value();
}

void OLPollingSession::reportCountdownTime(qint64 seconds)
{
    updateCountdownTimeHandler(seconds);
    if (auto delegate = countdownDelegate())
        delegate->updatedCountdownTime(seconds);
}

void OLPollingSession::beginCountdown(qint64 duration)
{
    {
        std::lock_guard lock(m_countdownMutex);
        m_countdownTimeRemaining = duration;
        // A fixed end date keeps late ticks from adding up to drift. With a scale of 0.1, 30
        // seconds end 3 clock seconds from now, and the division in updateTimerFired() turns those
        // 3 back into 30.
        m_countdownEndDate = OLClock::nowSeconds() + double(duration) * clockScale();
    }
    reportCountdownTime(duration);
    m_countdownTimer.start(QStringLiteral("OLPollingSession countdown"), kCountdownTick, [this] { updateTimerFired(); });
}

void OLPollingSession::updateTimerFired()
{
    bool changed = false;
    bool ended = false;
    {
        std::lock_guard lock(m_countdownMutex);
        if (!m_countdownEndDate)
            return;
        const double left = (*m_countdownEndDate - OLClock::nowSeconds()) / clockScale();
        // Rounding up shows 5 while 4.2 seconds are left and reaches 0 only when the time is up;
        // max() covers a tick that comes late, when left is negative.
        const qint64 seconds = std::max<qint64>(0, qint64(std::ceil(left)));
        if (seconds != m_countdownTimeRemaining) {
            m_countdownTimeRemaining = seconds;
            changed = true;
        }
        if (left <= 0) {
            // The countdown is over whether or not a poll is left to close.
            ended = true;
            // Later ticks return at the check above, so the countdown asks for the close once.
            m_countdownEndDate.reset();
        }
    }
    if (changed) {
        // The report runs on the global queue so that a slow hook does not hold up the ticks, and
        // it reads the time when it runs, not when it was queued. An engine without a shared owner
        // cannot be kept alive that way and reports directly.
        auto report = [this] { reportCountdownTime(getCountdownTimeRemaining()); };
        if (weak_from_this().expired())
            report();
        else
            OLQueue::global()->async(keepAlive(report));
    }
    if (ended) {
        m_countdownTimer.stopFromTick();
        closePolling();
    }
}

void OLPollingSession::stopCountdownTimer()
{
    {
        std::lock_guard lock(m_countdownMutex);
        // Clearing the date before stopping the timer makes a tick that gets the mutex afterwards
        // return without a report or a close. Unlike a pause, this also drops the seconds, so a
        // later play closes the poll.
        m_countdownTimeRemaining = 0;
        m_countdownEndDate.reset();
    }
    m_countdownTimer.stop();
    if (auto delegate = countdownDelegate())
        delegate->countdownTimerStopped();
}

void OLPollingSession::playPauseCountdownTimer()
{
    bool paused = false;
    qint64 remaining = 0;
    {
        std::lock_guard lock(m_countdownMutex);
        if (m_countdownEndDate) {
            m_countdownEndDate.reset();
            paused = true;
        }
        // These are the rounded seconds of the last tick: a pause with 12.3 left resumes from 13.
        remaining = m_countdownTimeRemaining;
    }
    if (paused) {
        m_countdownTimer.stop();
        return;
    }
    if (remaining <= 0)
        closePolling();
    else
        beginCountdown(remaining);
}

void OLPollingSession::addCountdownTime() { updateCountdownTimeRemaining(kCountdownStep); }
void OLPollingSession::subtractCountdownTime() { updateCountdownTimeRemaining(-kCountdownStep); }

void OLPollingSession::updateCountdownTimeRemaining(qint64 offset)
{
    updateCountdownTimeRemainingHandler();
    bool wasRunning = false;
    qint64 value = 0;
    {
        std::lock_guard lock(m_countdownMutex);
        wasRunning = m_countdownEndDate.has_value();
        // Without the end date no tick can overwrite the new value. Subtracting 5 from 3 gives 0:
        // a running countdown then closes the poll, a paused one only reports 0 and waits for
        // play.
        m_countdownEndDate.reset();
        value = std::clamp<qint64>(m_countdownTimeRemaining + offset, 0, kCountdownTimeMaximum);
        m_countdownTimeRemaining = value;
    }
    if (wasRunning) {
        m_countdownTimer.stop();
        if (value > 0)
            beginCountdown(value);
        else
            closePolling();
        return;
    }
    reportCountdownTime(value);
}

void OLPollingSession::addCountdownTimer(const QString &questionGuid, qint64 countdownTime)
{
    const qint64 seconds = clampedCountdown(countdownTime);
    {
        std::lock_guard lock(m_threadLock);
        auto question = m_questionLookup.value(questionGuid);
        // A question that already has a timer keeps it, so a second call neither changes its time
        // nor restarts a running countdown.
        if (!question || question->hasCountdownTimer())
            return;
        question->setHasCountdownTimer(true);
        question->setCountdownTime(seconds);
    }
    // For a question that is not being polled, the stored setting is all that changes; the
    // countdown starts here only for the open poll.
    auto copy = m_currentlyPolledQuestion.load();
    if (!copy || copy->guid() != questionGuid)
        return;
    OLNotificationCenter::defaultCenter().post(kNotificationCountdownAdded);
    if (auto delegate = countdownDelegate())
        delegate->startedCountdownTimer();
    beginCountdown(seconds);
}

void OLPollingSession::startCountdownTimer(qint64 countdownTime)
{
    if (auto delegate = countdownDelegate())
        delegate->startedCountdownTimer();
    beginCountdown(clampedCountdown(countdownTime));
}

// MARK: Live results

void OLPollingSession::beginLiveResults()
{
    {
        std::lock_guard lock(m_threadLock);
        // The lowest double makes the elapsed time enormous, so the first drawing does not wait
        // for the interval. Having a date at all is what marks live results as on.
        m_liveResultsDate = std::numeric_limits<double>::lowest();
    }
    m_liveResultsTimer.start(QStringLiteral("OLPollingSession live results"), kLiveResultsTick,
                             [this] { liveResultsTimerFired(); });
}

void OLPollingSession::endLiveResults()
{
    // The ticks take threadLock, so the timer is stopped before this thread takes it.
    m_liveResultsTimer.stop();
    std::lock_guard lock(m_threadLock);
    m_liveResultsDate.reset();
}

void OLPollingSession::liveResultsTimerFired()
{
    {
        std::lock_guard lock(m_threadLock);
        if (!m_liveResultsDate)
            return;
        auto copy = m_currentlyPolledQuestion.load();
        // A tick draws only when something changed and the question's interval has passed; a
        // response that comes too early leaves the flag set for a later tick. The lock ends with
        // this block because updateLiveChart() takes it again.
        if (!copy || !m_chartNeedsUpdated)
            return;
        const double elapsed = OLClock::nowSeconds() - *m_liveResultsDate;
        if (elapsed < OLClock::scaled(copy->liveResultsInterval()))
            return;
    }
    updateLiveChart();
}

void OLPollingSession::updateLiveChart()
{
    std::lock_guard lock(m_threadLock);
    m_liveResultsDate = OLClock::nowSeconds();
    if (auto copy = m_currentlyPolledQuestion.load())
        updateLiveChartHandler(copy);
    m_chartNeedsUpdated = false;
}

int OLPollingSession::runningTimerCount() const
{
    return (m_countdownTimer.isRunning() ? 1 : 0) + (m_liveResultsTimer.isRunning() ? 1 : 0);
}
