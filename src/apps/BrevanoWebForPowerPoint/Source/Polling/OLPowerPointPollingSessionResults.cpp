// The engine's hooks: a poll on a PowerPoint slide drawn into that slide.

#include "Polling/OLPowerPointPollingSession.h"
#include "Polling/OLSlideUpdateQueue.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVPolling/Polling/OLPollingService.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"

#include <QScopeGuard>

#include <utility>

namespace {

// Goes by class, so subclasses count and a null question gives false. Callers that must keep word
// clouds out of the table path test type() themselves.
bool hasTable(const std::shared_ptr<OLQuestion> &question)
{
    return std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)
           || std::dynamic_pointer_cast<OLNumericResponseQuestion>(question);
}

// A question without results yields an empty OLResults instead of null, so the table and result
// slide calls still get a page object. The question itself must not be null.
std::shared_ptr<OLResults> firstPage(const std::shared_ptr<OLQuestion> &question)
{
    const auto results = question->results();
    return results ? results->trimmed(question->maxResultsPerPage()) : std::make_shared<OLResults>();
}

std::shared_ptr<OLSoftwareSettings> softwareSettings() { return OLSettingsController::sharedInstance()->softwareSettings(); }

} // namespace

// Both callers pass a fresh copy, so the layout is set on the copy while the table's question is
// only read. A layout already present is kept.
void OLPowerPointPollingSession::takeHorizontalChartDataLocked(const std::shared_ptr<OLQuestion> &question)
{
    if (question->chartType() != OLResultsChartType::horizontal || question->horizontalChartData())
        return;
    // value() gives a null pointer for a guid the table does not hold; the question then stays
    // without a layout.
    if (const auto twin = questionLookup().value(question->guid()))
        question->setHorizontalChartData(twin->horizontalChartData());
}

void OLPowerPointPollingSession::waitForSlideUpdates()
{
    m_livePictures->waitUntilIdle();
    m_countdownUpdates->waitUntilIdle();
}

// Paging is withdrawn ahead of the null check, so even an open without a question ends the paging
// of the poll before.
void OLPowerPointPollingSession::openPollingSuccessHandler(const std::shared_ptr<OLQuestion> &question)
{
    m_pagingAvailable.store(false);
    if (!question)
        return;
    const auto powerPoint = proxy();
    powerPoint->updateShapeVisibility(question, false, false, false, false);
    if (hasTable(question))
        powerPoint->clearCurrentLegacySlideTable();
    if (const auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->startPolling(*question);
}

// Only duringPolling draws while responses arrive. Other values wait for
// closePollingResultHandler, which draws nothing on the polled slide for hide.
bool OLPowerPointPollingSession::shouldStartLiveResults(const std::shared_ptr<OLQuestion> &question)
{
    return question && question->showResults() == OLShowResultsType::duringPolling;
}

void OLPowerPointPollingSession::updateLiveChartHandler(const std::shared_ptr<OLQuestion> &chartQuestion)
{
    // Called with threadLock held, while responses wait for it: only the snapshot is
    // taken here; drawing and the macros run on the drawer, without the lock.
    auto snapshot = chartQuestion->copy();
    // Must happen before submit: the lock is held now, but not when the job runs.
    takeHorizontalChartDataLocked(snapshot);
    const auto powerPoint = proxy();
    // The job holds the proxy and the snapshot by shared pointer and never touches the session, so
    // responses arriving later cannot change what it draws.
    m_livePictures->submit([powerPoint, snapshot] {
        switch (snapshot->type()) {
        case OLQuestionType::wordCloud:
            powerPoint->updateWordCloud(snapshot, false);
            return;
        case OLQuestionType::hotSpot:
            powerPoint->addHotSpotPlotImage(snapshot, false, false);
            return;
        default:
            break;
        }
        // No page is passed for the live chart, whereas the close passes firstPage for questions
        // with a table. The table gets the first page in both cases.
        powerPoint->updateChart(snapshot, nullptr, 0, 1);
        if (hasTable(snapshot))
            powerPoint->updateTable(snapshot, firstPage(snapshot), 1, false);
    });
}

void OLPowerPointPollingSession::updateCountdownTimeHandler(qint64 timeRemaining)
{
    // The ticks report from a concurrent queue, the presenter from the main thread: sent
    // one at a time in the order they came, so an earlier second never lands after a
    // later one (nor after the zero that closed the poll).
    const auto powerPoint = proxy();
    m_countdownUpdates->submit([powerPoint, timeRemaining] { powerPoint->sendCountdownTime(timeRemaining); });
}

void OLPowerPointPollingSession::updateCountdownTimeRemainingHandler()
{
    if (const auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->logCountdownModified();
}

QList<QColor> OLPowerPointPollingSession::schemeColors() { return OLPowerPointProxy::sharedProxy()->chartColors(); }

bool OLPowerPointPollingSession::sendChartToParticipants()
{
    const auto settings = softwareSettings();
    return settings && settings->sendChartsToParticipants();
}

// False in one case only: non-polling slides are sent, the question is a word cloud and its
// results are not hidden. With that setting on, a word cloud showing results duringPolling gives
// false and one set to hide gives true.
bool OLPowerPointPollingSession::shouldTransitionToReview(const std::shared_ptr<OLQuestion> &question)
{
    const auto settings = softwareSettings();
    if (!settings || !settings->sendNonPollingSlides())
        return true;
    if (!question || question->type() != OLQuestionType::wordCloud)
        return true;
    return question->showResults() == OLShowResultsType::hide;
}

// The completion is moved into the callback because closing may outlast this call. It runs before
// the screenshot notification is posted, whatever the callback's bool says.
void OLPowerPointPollingSession::reviewHandler(const std::shared_ptr<OLQuestion> &, std::function<void()> completion)
{
    OLPollingService::sharedService()->closePolling([completion = std::move(completion)](bool) {
        if (completion)
            completion();
        OLNotificationCenter::defaultCenter().post(kNotificationSendResultsScreenShot);
    });
}

void OLPowerPointPollingSession::closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &question)
{
    m_pagingAvailable.store(false);
    if (!question || !hasTable(question) || question->type() == OLQuestionType::wordCloud)
        return;
    // Back to the first page even when no paging follows, since the result count is only looked at
    // afterwards.
    proxy()->updateResultsIndex(question, 0);
    const auto &results = question->displayResults();
    // Strictly more than one page is needed: with 10 results per page, 10 results offer no paging
    // and 11 do.
    if (results && qint64(results->results().size()) > question->maxResultsPerPage()
        && question->showResults() != OLShowResultsType::hide) {
        m_pagingAvailable.store(true);
        // Paging is offered after the close's own result macros: a page asked for sooner
        // would be overwritten on the slide by the first page.
        std::lock_guard lock(threadLock());
        m_navigationAfterResults = question;
    }
}

void OLPowerPointPollingSession::closePollingResultHandler(const std::shared_ptr<OLQuestion> &question, bool showCorrectAnswers)
{
    // A live picture still being drawn would land over the final one.
    m_livePictures->cancelAndWait();
    // Taken out under the lock and cleared in the same step, so one close offers the navigation
    // once.
    std::shared_ptr<OLQuestion> navigation;
    {
        std::lock_guard lock(threadLock());
        navigation = std::exchange(m_navigationAfterResults, nullptr);
    }
    // Declared before the visibility guard and therefore destroyed after it: the notification goes
    // out last, once the macros are done. It also covers the early return for a null question.
    const auto offerNavigation = qScopeGuard([&navigation] {
        if (navigation)
            OLNotificationCenter::defaultCenter().post(kNotificationShowResultNavigation, navigation);
    });
    if (!question)
        return;
    std::shared_ptr<OLQuestion> polled;
    std::optional<OLResultSlideData> resultSlideRecord;
    {
        // Copy, layout and result slide record are taken under one lock, so they belong to the
        // same moment. The lock is released before any macro runs.
        std::lock_guard lock(threadLock());
        polled = question->copy();
        takeHorizontalChartDataLocked(polled);
        // Result slides are looked up by lower-case guid, unlike the question table, which is
        // asked for the guid as it stands.
        if (const auto it = m_resultSlides.constFind(polled->guid().toLower()); it != m_resultSlides.constEnd())
            resultSlideRecord = *it;
    }
    const auto powerPoint = proxy();
    const OLShowResultsType showResults = polled->showResults();
    // The chart is drawn while the visibility macro runs; its own macro still comes after
    // that one. The macro is made here, so the worker shares nothing with the drawing.
    const OLAddInMacro visibility = OLAddInMacro::updateShapeVisibility(
        *polled, showResults == OLShowResultsType::duringPolling, showCorrectAnswers, false, false);
    // Shared with the worker, so the semaphore still exists when the worker signals it.
    auto visibilityDone = std::make_shared<OLSemaphore>();
    OLQueue::global()->async([powerPoint, visibility, visibilityDone] {
        powerPoint->runMacro(visibility);
        visibilityDone->signal();
    });
    // The semaphore is signalled once, so a second wait would block forever. The flag lets every
    // path below call awaitVisibility freely.
    bool visibilityAwaited = false;
    const auto awaitVisibility = [&visibilityAwaited, &visibilityDone] {
        if (std::exchange(visibilityAwaited, true))
            return;
        visibilityDone->wait();
    };
    // Keeps the function from being left, even by an exception, while the visibility macro is
    // still running.
    const auto awaitVisibilityAtEnd = qScopeGuard(awaitVisibility);

    qint64 generationTime = 0;
    if (showResults != OLShowResultsType::hide) {
        // Tested before hasTable, so a word cloud that also passes that test is still drawn as a
        // cloud.
        if (polled->type() == OLQuestionType::wordCloud) {
            // This drawing call takes no hook for the wait, so the visibility macro has to be
            // finished first; the hot spot branch does the same.
            awaitVisibility();
            generationTime = powerPoint->updateWordCloud(polled, false);
        } else if (hasTable(polled)) {
            // The wait is handed in, letting the drawing overlap the visibility macro. The table
            // comes after the chart and needs no wait of its own.
            generationTime = powerPoint->updateChart(polled, firstPage(polled), 0, 1, awaitVisibility);
            powerPoint->updateTable(polled, firstPage(polled), 1, true);
        } else if (std::dynamic_pointer_cast<OLHotSpotQuestion>(polled)) {
            awaitVisibility();
            powerPoint->addHotSpotPlotImage(polled, false, true);
        } else {
            generationTime = powerPoint->updateChart(polled, nullptr, 0, 1, awaitVisibility);
        }
    }
    // With hidden results no branch above has waited yet.
    awaitVisibility();
    // Outside the hide check: a result slide gets its chart even when the polled slide shows no
    // results.
    if (resultSlideRecord)
        powerPoint->updateResultSlideChart(polled, *resultSlideRecord, firstPage(polled));
    // The paging flag was set by closePollingWithResponsesHandler. The generation time stays 0 for
    // hidden results and hot spots.
    if (const auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->stopPolling(m_pagingAvailable.load(), generationTime);
}
