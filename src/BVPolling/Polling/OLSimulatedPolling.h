#pragma once

#include "BVPolling/Polling/OLPollingTimerThread.h"

#include <QHash>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class OLQuestion;
class OLResponse;

// Thirty rehearsal participants who answer the polled question at random moments, 1 to
// 5 seconds apart each, with answers that fit its kind. Answers leave only as
// "OLMobileResponsesResponse" notifications, posted on the simulator's own thread.
class OLSimulatedPolling {
public:
    static std::shared_ptr<OLSimulatedPolling> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLSimulatedPolling> &instance);

    OLSimulatedPolling() = default;
    virtual ~OLSimulatedPolling();
    OLSimulatedPolling(const OLSimulatedPolling &) = delete;
    OLSimulatedPolling &operator=(const OLSimulatedPolling &) = delete;

    // Starts answering the question (not copied); an open while answering starts over.
    void openPolling(const std::shared_ptr<OLQuestion> &question);
    void closePolling();
    bool isAnswering() const;

    // One participant's next answer to the question, given the keys it holds so far
    // (multiple choice); nothing when it gives none this time.
    static std::shared_ptr<OLResponse> makeResponse(const std::shared_ptr<OLQuestion> &question, const QString &deviceId,
                                                    const QString &previousKeys);
    // The keypad key of answer k (1 to 10): "1" to "9", and "0" for the tenth.
    static QString keyForAnswer(qint64 k);

    static constexpr int kParticipantCount = 30;
    static constexpr double kMinimumDelay = 1.0;
    static constexpr double kMaximumDelay = 5.0;
    static constexpr double kTick = 0.1;

protected:
    void timerFired();

private:
    static double nextTime();

    mutable std::mutex m_mutex;
    std::shared_ptr<OLQuestion> m_question;
    OLPollingTimerThread m_responseTimer;
    QHash<QString, double> m_deviceLookup; // next answer, OLClock seconds
    // The keys each participant holds: what it sent last, as the question files it.
    QHash<QString, QString> m_sentKeys;
};
