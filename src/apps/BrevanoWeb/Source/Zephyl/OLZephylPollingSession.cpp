/*
 * Supplies the polling engine's hooks where this application differs from the base class. The two
 * close hooks end the analytics record, the first of them telling it whether the results need
 * paging. The live-results hook lets the base class do its work and then posts a notification that
 * carries the polled question. The chart setting is read afresh at each call, and the question
 * count is taken under the engine's lock.
 */
#include "Zephyl/OLZephylPollingSession.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLNotificationCenter.h"

std::shared_ptr<OLZephylPollingSession> OLZephylPollingSession::sharedSession()
{
    // Leaked on purpose: engine threads may still report while the process ends.
    static auto *session = new std::shared_ptr<OLZephylPollingSession>(std::make_shared<OLZephylPollingSession>());
    return *session;
}

bool OLZephylPollingSession::pagingAvailable(const std::shared_ptr<OLQuestion> &question)
{
    if (!question || question->type() == OLQuestionType::wordCloud)
        return false;
    // The casts give null for other classes, so just short-answer and numeric questions, or
    // classes derived from them, reach the count.
    if (!std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)
        && !std::dynamic_pointer_cast<OLNumericResponseQuestion>(question))
        return false;
    const auto &results = question->displayResults();
    // Strictly greater: with a page of 10, ten results still fit and give false, eleven give true.
    // Missing results give false as well.
    return results && qint64(results->results().size()) > question->maxResultsPerPage();
}

void OLZephylPollingSession::closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &question)
{
    if (auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->stopPolling(pagingAvailable(question), 0);
}

void OLZephylPollingSession::closePollingResultHandler(const std::shared_ptr<OLQuestion> &, bool)
{
    // Ends the record only when the hook above has not already done so.
    if (auto reporter = OLAnalyticsReporter::sharedReporter())
        reporter->stopPolling(false, 0);
}

bool OLZephylPollingSession::shouldStartLiveResults(const std::shared_ptr<OLQuestion> &) { return true; }

void OLZephylPollingSession::updateLiveChartHandler(const std::shared_ptr<OLQuestion> &chartQuestion)
{
    OLPollingSession::updateLiveChartHandler(chartQuestion);
    OLNotificationCenter::defaultCenter().post(kNotificationUpdateLiveChart, chartQuestion);
}

bool OLZephylPollingSession::sendChartToParticipants()
{
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    return settings && settings->zephylSendChartsToParticipants();
}

int OLZephylPollingSession::questionCount()
{
    std::lock_guard lock(threadLock());
    return int(questions().size());
}
