/*
 * Runs one poll at a time, from opening through review to closing. An open works on a copy of the
 * table question, held in m_currentlyPolledQuestion while the poll lasts; finishClose() writes the
 * copy's responses back to the table. The thread lock covers the table and question contents,
 * while a separate close guard is held from the start of a close until finishClose(), across
 * service callbacks. Hooks and completions are called without the thread lock, and callbacks carry
 * a reference that keeps the session alive.
 */
#include "BVPolling/Polling/OLPollingSession.h"
#include "BVPolling/Polling/OLPollingSessionPrivate.h"

using namespace OLPollingSessionDetail;

OLPollingSession::OLPollingSession()
{
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name :
         {kResponseNotification, kResponseClearedNotification, kPreviousClickedNotification, kNextClickedNotification}) {
        // The guards remove the observers (waiting for deliveries) before the engine goes.
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    }
}

// Sources of callbacks go first: observers are removed and both timers are stopped and waited for,
// so none of them runs into a half-destroyed session.
OLPollingSession::~OLPollingSession()
{
    m_observers.clear();
    m_countdownTimer.stopAndWait();
    m_liveResultsTimer.stopAndWait();
    // The exchange reads and clears the flag in one step, so the simulation is closed here just
    // when no close has ended it already.
    if (m_simulating.exchange(false))
        OLSimulatedPolling::sharedInstance()->closePolling();
}

// The returned function owns a reference to the session for as long as it exists. If no shared
// pointer owns the session, the reference is null and fn still runs, without that protection.
std::function<void()> OLPollingSession::keepAlive(std::function<void()> fn)
{
    return [self = weak_from_this().lock(), fn = std::move(fn)] { fn(); };
}

// MARK: Hooks

void OLPollingSession::load() {}
void OLPollingSession::openPollingSuccessHandler(const std::shared_ptr<OLQuestion> &) {}
void OLPollingSession::closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &) {}
void OLPollingSession::closePollingResultHandler(const std::shared_ptr<OLQuestion> &, bool) {}
void OLPollingSession::updateCountdownTimeHandler(qint64) {}
bool OLPollingSession::shouldStartLiveResults(const std::shared_ptr<OLQuestion> &) { return false; }
void OLPollingSession::updateLiveChartHandler(const std::shared_ptr<OLQuestion> &) {}
void OLPollingSession::updateCountdownTimeRemainingHandler() {}
QList<QColor> OLPollingSession::schemeColors() { return {QColor::fromRgbF(0, 0, 0, 1)}; }
bool OLPollingSession::sendChartToParticipants() { return false; }
// With the default hooks, a connected poll that has responses is closed with review, and then
// finished without sending a chart.
bool OLPollingSession::shouldTransitionToReview(const std::shared_ptr<OLQuestion> &) { return true; }

// NOLINTNEXTLINE(performance-unnecessary-value-param): by value for the overrides, which may keep it to call later
void OLPollingSession::reviewHandler(const std::shared_ptr<OLQuestion> &, std::function<void()> completion)
{
    // An override must call the completion in the end: finishClose() depends on it, and without it
    // the close guard stays taken and later closes return at once.
    if (completion)
        completion();
}

std::shared_ptr<OLPollingSessionCountdownDelegate> OLPollingSession::countdownDelegate() const
{
    // The session holds the delegate weakly, so the result is null once its owner has released it,
    // and callers test for that.
    return m_countdownDelegate.load().lock();
}

void OLPollingSession::setCountdownDelegate(const std::shared_ptr<OLPollingSessionCountdownDelegate> &delegate)
{
    m_countdownDelegate.store(delegate);
}

// MARK: Question table

void OLPollingSession::addQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    // List and lookup change under one lock, so no reader that takes it finds a question in one
    // and not in the other.
    std::lock_guard lock(m_threadLock);
    m_questions.append(question);
    m_questionLookup.insert(question->guid(), question);
}

void OLPollingSession::removeQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    std::lock_guard lock(m_threadLock);
    // Compares pointers, not GUIDs: a copy of a table question is not found and nothing is
    // removed.
    const auto index = m_questions.indexOf(question);
    if (index < 0)
        return;
    m_questions.removeAt(index);
    m_questionLookup.remove(question->guid());
}

void OLPollingSession::clearPolledQuestions()
{
    // Just forgets the polled questions. No service call, notification or timer is involved, and
    // the question table stays as it is.
    std::lock_guard lock(m_threadLock);
    m_lastPolledQuestion.store(nullptr);
    m_currentlyPolledQuestion.store(nullptr);
}

void OLPollingSession::clearQuestions()
{
    std::lock_guard lock(m_threadLock);
    m_questions.clear();
    m_questionLookup.clear();
}

std::shared_ptr<OLQuestion> OLPollingSession::question(const QString &guid)
{
    std::lock_guard lock(m_threadLock);
    // An unknown GUID gives a null pointer.
    return m_questionLookup.value(guid);
}

void OLPollingSession::clearResults()
{
    std::lock_guard lock(m_threadLock);
    // Drops what is displayed but keeps the responses. The const view avoids detaching Qt's shared
    // container during the loop.
    for (const auto &question : std::as_const(m_questionLookup)) {
        if (question)
            question->setDisplayResults(nullptr);
    }
}

qint64 OLPollingSession::responseCountForCurrentlyPolledQuestion()
{
    std::lock_guard lock(m_threadLock);
    auto copy = m_currentlyPolledQuestion.load();
    return copy ? copy->responseCount() : 0;
}

// MARK: Close guard

bool OLPollingSession::tryTakeCloseGuard()
{
    // The guard is a flag with a condition variable because a close may start on one thread and
    // finish in a callback on another, while a std::mutex must be unlocked by the thread that
    // locked it.
    std::lock_guard lock(m_closeGuardMutex);
    if (m_closeGuardTaken)
        return false;
    m_closeGuardTaken = true;
    return true;
}

void OLPollingSession::takeCloseGuard()
{
    std::unique_lock lock(m_closeGuardMutex);
    if (!m_closeGuardTaken) {
        m_closeGuardTaken = true;
        return;
    }
    OLBlockingRegion region;
    // The predicate is tested again after each wake-up, so a spurious one, or a guard taken by
    // another thread first, leads back to waiting.
    m_closeGuardFree.wait(lock, [this] { return !m_closeGuardTaken; });
    m_closeGuardTaken = true;
}

void OLPollingSession::releaseCloseGuard()
{
    {
        std::lock_guard lock(m_closeGuardMutex);
        m_closeGuardTaken = false;
    }
    // Notified after the mutex is released, so the woken thread need not block on it again. One is
    // enough, as a single waiter can take the guard.
    m_closeGuardFree.notify_one();
}

// MARK: Open

void OLPollingSession::openPolling(const QString &questionGuid, OpenCompletion completion)
{
    auto service = OLPollingService::sharedService();
    if (m_infoSlidePollingOpen.load() && service->isConnected()) {
        // The information slide on the devices goes first; its result decides nothing.
        service->closePolling([this, questionGuid, completion, self = weak_from_this().lock()](bool) {
            m_infoSlidePollingOpen.store(false);
            continueOpen(questionGuid, completion);
        });
        return;
    }
    // Without a connection no close can be sent for the slide, so the flag is simply dropped and
    // the open goes on.
    m_infoSlidePollingOpen.store(false);
    continueOpen(questionGuid, std::move(completion));
}

void OLPollingSession::continueOpen(const QString &questionGuid, OpenCompletion completion)
{
    std::shared_ptr<OLQuestion> tableQuestion;
    std::shared_ptr<OLQuestion> copy;
    bool busy = false;
    {
        // Lookup, refusal and the new copy in one step, so that two opens cannot both
        // make a copy.
        std::lock_guard lock(m_threadLock);
        tableQuestion = m_questionLookup.value(questionGuid);
        if (tableQuestion && m_currentlyPolledQuestion.load()) {
            busy = true;
        } else if (tableQuestion) {
            m_lastPolledQuestion.store(nullptr);
            tableQuestion->setDisplayResults(nullptr);
            copy = tableQuestion->copy();
            if (copy) {
                // The copy starts with no responses, so those of an earlier poll are not counted
                // again. The table question keeps its old responses until finishClose() replaces
                // them.
                copy->setResponses({});
                copy->setDisplayResults(nullptr);
                m_currentlyPolledQuestion.store(copy);
            }
        }
    }
    // The refusals are handled after the lock is released, so the completion may call back into
    // the session.
    if (!tableQuestion) {
        logError(QStringLiteral("Unable to open polling, question not found with id ") + questionGuid);
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    if (busy) {
        logError(QStringLiteral("Unable to open polling, a poll is already open; question id ") + questionGuid);
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    if (!copy) {
        logError(QStringLiteral("Unable to open polling, question could not be copied, id ") + questionGuid);
        if (completion)
            completion(false, std::nullopt);
        return;
    }

    auto service = OLPollingService::sharedService();
    if (service->isConnected()) {
        // The copy is already the current question before the service answers, so a second open
        // during that wait is refused as busy.
        service->openPolling(copy, [this, copy, tableQuestion, completion = std::move(completion),
                                    self = weak_from_this().lock()](bool success, const std::optional<OLError> &error) {
            finishOpen(copy, tableQuestion, success, error, completion);
        });
    } else if (allowSimulated()) {
        m_simulating.store(true);
        OLSimulatedPolling::sharedInstance()->openPolling(copy);
        finishOpen(copy, tableQuestion, true, std::nullopt, completion);
    } else {
        // Neither connected nor allowed to simulate: the failure path of finishOpen() removes the
        // copy again, so a later open is not refused as busy.
        finishOpen(copy, tableQuestion, false, std::nullopt, completion);
    }
}

void OLPollingSession::finishOpen(const std::shared_ptr<OLQuestion> &copy, const std::shared_ptr<OLQuestion> &tableQuestion,
                                  bool success, const std::optional<OLError> &error, const OpenCompletion &completion)
{
    if (success) {
        openPollingSuccessHandler(copy);
        // A close that already ran on this copy must not leave an activity, a countdown
        // or live results behind.
        const bool stillOpen = m_currentlyPolledQuestion.load() == copy;
        if (stillOpen)
            m_pollingActivity.store(true);
        OLNotificationCenter::defaultCenter().post(kNotificationPollingOpened);
        bool hasCountdown = false;
        qint64 countdownTime = 0;
        {
            // The countdown settings are read from the table question under the lock, then used
            // without it, because the delegate is foreign code.
            std::lock_guard lock(m_threadLock);
            hasCountdown = tableQuestion->hasCountdownTimer();
            countdownTime = tableQuestion->countdownTime();
        }
        if (stillOpen && hasCountdown) {
            if (auto delegate = countdownDelegate())
                delegate->startedCountdownTimer();
            beginCountdown(clampedCountdown(countdownTime));
        }
        // The hook is asked first and the question compared afterwards, so a close that came in
        // during the hook or the countdown start still prevents live results.
        if (shouldStartLiveResults(tableQuestion) && m_currentlyPolledQuestion.load() == copy)
            beginLiveResults();
    } else {
        // Waits for a close in progress, so the current question does not vanish while that close
        // is still working with it.
        takeCloseGuard();
        {
            std::lock_guard lock(m_threadLock);
            auto expected = copy;
            // Clears the slot just if it still holds this copy; a poll opened in the meantime
            // stays. On a mismatch the call overwrites its first argument, hence the local
            // variable.
            m_currentlyPolledQuestion.compare_exchange_strong(expected, nullptr);
        }
        releaseCloseGuard();
    }
    if (completion)
        completion(success, error);
}

// MARK: Close

void OLPollingSession::closePolling()
{
    // A second close during a running one returns at once instead of waiting. From here on each
    // path must release the guard: directly when no poll is open, otherwise through finishClose().
    if (!tryTakeCloseGuard())
        return;
    auto copy = m_currentlyPolledQuestion.load();
    if (!copy) {
        releaseCloseGuard();
        return;
    }
    stopCountdownTimer();
    // Live results end at every close, whatever the hook answers now, so that no
    // poll's timer outlives it.
    shouldStartLiveResults(copy);
    endLiveResults();
    if (m_simulating.exchange(false))
        OLSimulatedPolling::sharedInstance()->closePolling();

    auto service = OLPollingService::sharedService();
    // Offline there is no review and nothing to tell the service, but finishClose() still stores
    // the responses collected so far.
    if (!service->isConnected()) {
        finishClose();
        return;
    }
    qint64 responseCount = 0;
    {
        std::lock_guard lock(m_threadLock);
        responseCount = copy->responseCount();
    }
    // With no responses there is nothing to review, so a plain close is enough. Its result is
    // ignored, and the poll ends locally even if the service reports failure.
    if (responseCount < 1) {
        service->closePolling([this, self = weak_from_this().lock()](bool) { finishClose(); });
        return;
    }
    if (!shouldTransitionToReview(copy)) {
        // Lets one call through. A second finishClose() would release a guard that a later close
        // may hold by then and clear the question of a newer poll.
        auto called = std::make_shared<std::atomic<bool>>(false);
        reviewHandler(copy, [this, called, self = weak_from_this().lock()] {
            if (called->exchange(true)) {
                logError(QStringLiteral("Review completion called again; ignored"));
                return;
            }
            finishClose();
        });
        return;
    }
    service->closePollingWithReview([this, self = weak_from_this().lock()](bool success) { reviewAfterClose(success); });
}

void OLPollingSession::reviewAfterClose(bool success)
{
    auto copy = m_currentlyPolledQuestion.load();
    // A chart goes out just after a successful close and when the hook asks for it; otherwise the
    // poll is finished straight away.
    if (!copy || !success || !sendChartToParticipants()) {
        finishClose();
        return;
    }
    auto service = OLPollingService::sharedService();
    auto finish = [this, self = weak_from_this().lock()](bool) { finishClose(); };
    // Other question types have no chart step and go directly to the correct answer.
    if (copy->type() != OLQuestionType::multipleChoice) {
        service->reviewCorrectAnswer(copy, finish);
        return;
    }
    std::shared_ptr<OLResults> results;
    {
        std::lock_guard lock(m_threadLock);
        auto all = copy->results();
        // Missing results become an empty object, because OLPollingService::reviewResults()
        // answers false to a null one without sending anything.
        results = all ? all->trimmed(copy->maxResultsPerPage()) : std::make_shared<OLResults>();
    }
    auto choice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(copy);
    const bool showCount = copy->chartValueFormat() == OLChartValueFormatType::count;
    const bool useBullets = choice && choice->useBulletsOnChart();
    // The two reviews run in sequence: the correct answer is requested once the results call has
    // answered, whether it succeeded or not, and finishClose() follows that second answer. The
    // captured service keeps both on the same instance.
    service->reviewResults(results, copy, showCount, useBullets, schemeColors(),
                           [service, copy, finish](bool) { service->reviewCorrectAnswer(copy, finish); });
}

void OLPollingSession::finishClose()
{
    auto copy = m_currentlyPolledQuestion.load();
    qint64 responseCount = 0;
    OLResponseTable responses;
    std::shared_ptr<OLResults> results;
    if (copy) {
        // A snapshot is taken under the lock, so the count, responses and results belong together
        // even if more responses arrive while the notification below is posted.
        std::lock_guard lock(m_threadLock);
        responseCount = copy->responseCount();
        if (responseCount >= 1) {
            responses = copy->responses();
            auto all = copy->results();
            results = all ? all->trimmed(kResultRowsKept) : nullptr;
        }
    }
    // Sent just when a poll was current, whereas the closed notification further down is sent in
    // either case.
    if (copy)
        OLNotificationCenter::defaultCenter().post(kNotificationPollingStopped);
    if (responseCount >= 1) {
        std::shared_ptr<OLQuestion> tableQuestion;
        {
            std::lock_guard lock(m_threadLock);
            tableQuestion = m_questionLookup.value(copy->guid());
            // The question may have been removed from the table during the poll. Its responses are
            // then not written back, but the copy still becomes the last polled question.
            if (tableQuestion) {
                tableQuestion->setResponses(std::move(responses));
                tableQuestion->setDisplayResults(results);
            }
        }
        // Called after the lock is released, so an override may use the question table.
        if (tableQuestion)
            closePollingWithResponsesHandler(tableQuestion);
        m_lastPolledQuestion.store(copy);
    }
    if (copy) {
        // The flag tells whether there were responses: 0 gives false and leaves the table
        // question's earlier responses in place, 1 or more gives true after they were replaced.
        closePollingResultHandler(copy, responseCount >= 1);
        m_pollingActivity.store(false);
    }
    OLNotificationCenter::defaultCenter().post(kNotificationPollingClosed);
    {
        std::lock_guard lock(m_threadLock);
        // Until this point continueOpen() refuses a new poll as busy, so the hooks and
        // notifications above still run with the old poll as the current one.
        m_currentlyPolledQuestion.store(nullptr);
    }
    // Released last, after the question is cleared: a close that gets the guard next finds no poll
    // and returns, instead of closing the same one twice.
    releaseCloseGuard();
}
