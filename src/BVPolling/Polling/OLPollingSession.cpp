#include "BVPolling/Polling/OLPollingSession.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVPolling/Polling/OLSimulatedPolling.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"
#include "platform/OLClock.h"
#include "platform/OLQueue.h"

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString kComponent = QStringLiteral("OLPollingSession");
const QString kResponseNotification = QStringLiteral("OLMobileResponsesResponse");
const QString kResponseClearedNotification = QStringLiteral("OLMobileResponsesResponseCleared");
const QString kPreviousClickedNotification = QStringLiteral("OLNotificationPreviousClicked");
const QString kNextClickedNotification = QStringLiteral("OLNotificationNextClicked");

void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error);
}

qint64 clampedCountdown(qint64 seconds) { return std::clamp<qint64>(seconds, kCountdownTimeMinimum, kCountdownTimeMaximum); }

// Countdown dates are kept in scaled seconds, so that tests can run them faster.
double clockScale()
{
    const double scale = OLClock::scale();
    return scale > 0 ? scale : 1.0;
}
} // namespace

OLPollingSession::OLPollingSession()
{
    auto &center = OLNotificationCenter::defaultCenter();
    for (const QString &name : {kResponseNotification, kResponseClearedNotification, kPreviousClickedNotification,
                                kNextClickedNotification}) {
        // The guards remove the observers (waiting for deliveries) before the engine goes.
        m_observers.emplace_back(center.addObserver(name, [this](const OLNotification &n) { notificationCallback(n); }));
    }
}

OLPollingSession::~OLPollingSession()
{
    m_observers.clear();
    m_countdownTimer.stopAndWait();
    m_liveResultsTimer.stopAndWait();
    if (m_simulating.exchange(false))
        OLSimulatedPolling::sharedInstance()->closePolling();
}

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
bool OLPollingSession::shouldTransitionToReview(const std::shared_ptr<OLQuestion> &) { return true; }

void OLPollingSession::reviewHandler(const std::shared_ptr<OLQuestion> &, std::function<void()> completion)
{
    if (completion)
        completion();
}

std::shared_ptr<OLPollingSessionCountdownDelegate> OLPollingSession::countdownDelegate() const
{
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
    std::lock_guard lock(m_threadLock);
    m_questions.append(question);
    m_questionLookup.insert(question->guid(), question);
}

void OLPollingSession::removeQuestion(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    std::lock_guard lock(m_threadLock);
    const auto index = m_questions.indexOf(question);
    if (index < 0)
        return;
    m_questions.removeAt(index);
    m_questionLookup.remove(question->guid());
}

void OLPollingSession::clearPolledQuestions()
{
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
    return m_questionLookup.value(guid);
}

void OLPollingSession::clearResults()
{
    std::lock_guard lock(m_threadLock);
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
    m_closeGuardFree.wait(lock, [this] { return !m_closeGuardTaken; });
    m_closeGuardTaken = true;
}

void OLPollingSession::releaseCloseGuard()
{
    {
        std::lock_guard lock(m_closeGuardMutex);
        m_closeGuardTaken = false;
    }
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
                copy->setResponses({});
                copy->setDisplayResults(nullptr);
                m_currentlyPolledQuestion.store(copy);
            }
        }
    }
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
        service->openPolling(copy, [this, copy, tableQuestion, completion, self = weak_from_this().lock()](
                                       bool success, const std::optional<OLError> &error) {
            finishOpen(copy, tableQuestion, success, error, completion);
        });
    } else if (allowSimulated()) {
        m_simulating.store(true);
        OLSimulatedPolling::sharedInstance()->openPolling(copy);
        finishOpen(copy, tableQuestion, true, std::nullopt, completion);
    } else {
        finishOpen(copy, tableQuestion, false, std::nullopt, completion);
    }
}

void OLPollingSession::finishOpen(const std::shared_ptr<OLQuestion> &copy,
                                  const std::shared_ptr<OLQuestion> &tableQuestion, bool success,
                                  const std::optional<OLError> &error, const OpenCompletion &completion)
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
            std::lock_guard lock(m_threadLock);
            hasCountdown = tableQuestion->hasCountdownTimer();
            countdownTime = tableQuestion->countdownTime();
        }
        if (stillOpen && hasCountdown) {
            if (auto delegate = countdownDelegate())
                delegate->startedCountdownTimer();
            beginCountdown(clampedCountdown(countdownTime));
        }
        if (shouldStartLiveResults(tableQuestion) && m_currentlyPolledQuestion.load() == copy)
            beginLiveResults();
    } else {
        takeCloseGuard();
        {
            std::lock_guard lock(m_threadLock);
            auto expected = copy;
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
    if (!service->isConnected()) {
        finishClose();
        return;
    }
    qint64 responseCount = 0;
    {
        std::lock_guard lock(m_threadLock);
        responseCount = copy->responseCount();
    }
    if (responseCount < 1) {
        service->closePolling([this, self = weak_from_this().lock()](bool) { finishClose(); });
        return;
    }
    if (!shouldTransitionToReview(copy)) {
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
    if (!copy || !success || !sendChartToParticipants()) {
        finishClose();
        return;
    }
    auto service = OLPollingService::sharedService();
    auto finish = [this, self = weak_from_this().lock()](bool) { finishClose(); };
    if (copy->type() != OLQuestionType::multipleChoice) {
        service->reviewCorrectAnswer(copy, finish);
        return;
    }
    std::shared_ptr<OLResults> results;
    {
        std::lock_guard lock(m_threadLock);
        auto all = copy->results();
        results = all ? all->trimmed(copy->maxResultsPerPage()) : std::make_shared<OLResults>();
    }
    auto choice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(copy);
    const bool showCount = copy->chartValueFormat() == OLChartValueFormatType::count;
    const bool useBullets = choice && choice->useBulletsOnChart();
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
        std::lock_guard lock(m_threadLock);
        responseCount = copy->responseCount();
        if (responseCount >= 1) {
            responses = copy->responses();
            auto all = copy->results();
            results = all ? all->trimmed(kResultRowsKept) : nullptr;
        }
    }
    if (responseCount >= 1) {
        std::shared_ptr<OLQuestion> tableQuestion;
        {
            std::lock_guard lock(m_threadLock);
            tableQuestion = m_questionLookup.value(copy->guid());
            if (tableQuestion) {
                tableQuestion->setResponses(responses);
                tableQuestion->setDisplayResults(results);
            }
        }
        if (tableQuestion)
            closePollingWithResponsesHandler(tableQuestion);
        m_lastPolledQuestion.store(copy);
    }
    if (copy) {
        closePollingResultHandler(copy, responseCount >= 1);
        m_pollingActivity.store(false);
    }
    OLNotificationCenter::defaultCenter().post(kNotificationPollingClosed);
    {
        std::lock_guard lock(m_threadLock);
        m_currentlyPolledQuestion.store(nullptr);
    }
    releaseCloseGuard();
}

// MARK: Response intake

void OLPollingSession::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kResponseNotification) {
        const auto *response = std::any_cast<std::shared_ptr<OLResponse>>(&notification.object);
        if (!response || !*response)
            return;
        std::lock_guard lock(m_threadLock);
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
        const qint64 seconds = std::max<qint64>(0, qint64(std::ceil(left)));
        if (seconds != m_countdownTimeRemaining) {
            m_countdownTimeRemaining = seconds;
            changed = true;
        }
        if (left <= 0) {
            // The countdown is over whether or not a poll is left to close.
            ended = true;
            m_countdownEndDate.reset();
        }
    }
    if (changed) {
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
        if (!question || question->hasCountdownTimer())
            return;
        question->setHasCountdownTimer(true);
        question->setCountdownTime(seconds);
    }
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
        m_liveResultsDate = std::numeric_limits<double>::lowest();
    }
    m_liveResultsTimer.start(QStringLiteral("OLPollingSession live results"), kLiveResultsTick,
                             [this] { liveResultsTimerFired(); });
}

void OLPollingSession::endLiveResults()
{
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

// MARK: Screenshots and information slides

void OLPollingSession::generateAndUploadScreenshot(QScreen *screen, UrlCompletion completion)
{
    auto image = OLScreenshotGenerator::sharedGenerator()->screenshot(screen);
    if (!image || image->isNull()) {
        logError(QStringLiteral("Error generating screenshot"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto png = OLImage::pngData(*image);
    if (!png) {
        logError(QStringLiteral("Error generating png data from screenshot"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    uploadImageData(*png, QStringLiteral("png"), QStringLiteral("image/png"), std::move(completion));
}

void OLPollingSession::generateAndUploadScreenshot(const QRect &screenRect, UrlCompletion completion)
{
    auto image = OLPollingService::sharedService()->captureScreenRect(screenRect);
    if (!image || image->isNull()) {
        logError(QStringLiteral("Error generating screenshot from bounds"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "JPEG", 100) || jpeg.isEmpty()) {
        logError(QStringLiteral("Error getting image data from from screenshot with bounds"));
        if (completion)
            completion(std::nullopt);
        return;
    }
    uploadImageData(jpeg, QStringLiteral("jpg"), QStringLiteral("image/jpeg"), std::move(completion));
}

void OLPollingSession::uploadImageData(const QByteArray &data, const QString &fileExtension,
                                       const QString &contentType, UrlCompletion completion)
{
    OLImageValidator validator;
    const auto validation = validator.validateImageData(data);
    QByteArray bytes = data;
    QString extension = fileExtension;
    QString type = contentType;
    if (validation.status == OLImageValidationStatus::converted && validation.updatedImageData) {
        bytes = *validation.updatedImageData;
        extension = QStringLiteral("jpg");
        type = QStringLiteral("image/jpeg");
    }
    const QString fileName = QStringLiteral("screenshot.%1").arg(extension);
    OLPollingService::sharedService()->uploadImage(
        type, fileName, bytes, [completion](const QString &downloadUrl, const std::optional<OLError> &error) {
            if (error || downloadUrl.isEmpty()) {
                logError(QStringLiteral("Error uploading image (") + (error ? error->description : QString()) +
                         QStringLiteral("), downloadUrl: ") + downloadUrl);
                if (completion)
                    completion(std::nullopt);
                return;
            }
            if (completion)
                completion(downloadUrl);
        });
}

void OLPollingSession::openInfoSlidePolling(const QRect &presentationRect, OpenCompletion completion)
{
    auto service = OLPollingService::sharedService();
    if (m_infoSlidePollingOpen.load() && service->isConnected()) {
        service->closePolling([this, presentationRect, completion, self = weak_from_this().lock()](bool) {
            m_infoSlidePollingOpen.store(false);
            continueInfoSlide(presentationRect, completion);
        });
        return;
    }
    m_infoSlidePollingOpen.store(false);
    continueInfoSlide(presentationRect, std::move(completion));
}

void OLPollingSession::continueInfoSlide(const QRect &rect, OpenCompletion completion)
{
    auto service = OLPollingService::sharedService();
    // Nothing is captured or uploaded when there is nobody to show it to.
    if (!service->isConnected()) {
        logError(QStringLiteral("Unable to open info slide, no session is connected"));
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    generateAndUploadScreenshot(rect, [this, service, completion,
                                       self = weak_from_this().lock()](const std::optional<QString> &url) {
        if (!url) {
            logError(QStringLiteral("Unable to generate screenshot for info slide"));
            if (completion)
                completion(false, std::nullopt);
            return;
        }
        auto slide = std::make_shared<OLPXInfoSlide>();
        // The URL goes into HTML shown on participants' devices.
        slide->setHtml(QStringLiteral("<p><img src=\"") + url->toHtmlEscaped() + QStringLiteral("\"/></p>"));
        slide->setFiles(QStringList{*url});
        service->openInfoSlide(slide, [this, completion, self = weak_from_this().lock()](
                                          bool success, const std::optional<OLError> &error) {
            if (success)
                m_infoSlidePollingOpen.store(true);
            if (completion)
                completion(success, error);
        });
    });
}
