#pragma once

#include "BVPolling/Polling/OLPollingSession.h"

#include <QString>

#include <memory>

// Posted on the engine's live-results thread, with threadLock held, with the polled
// copy as object: observers must neither wait for the main thread nor take the lock.
inline const QString kNotificationUpdateLiveChart = QStringLiteral("OLUpdateLiveChart");

// The web application's polling session: the engine with analytics at close, live
// results for every poll and the Zephyl setting for sending charts to devices.
// Simulated participants stay off: without a connected hosted session an open fails.
class OLZephylPollingSession : public OLPollingSession {
public:
    OLZephylPollingSession() = default;

    static std::shared_ptr<OLZephylPollingSession> sharedSession();

    void closePollingWithResponsesHandler(const std::shared_ptr<OLQuestion> &question) override;
    void closePollingResultHandler(const std::shared_ptr<OLQuestion> &question, bool showCorrectAnswers) override;
    bool shouldStartLiveResults(const std::shared_ptr<OLQuestion> &question) override;
    void updateLiveChartHandler(const std::shared_ptr<OLQuestion> &chartQuestion) override;
    bool sendChartToParticipants() override;

    // Whether the closed question's results span more than one page of the table.
    static bool pagingAvailable(const std::shared_ptr<OLQuestion> &question);

    // Questions in the table, under threadLock.
    int questionCount();
};
