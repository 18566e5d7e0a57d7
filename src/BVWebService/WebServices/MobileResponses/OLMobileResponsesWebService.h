#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSession.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSession.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionOptions.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereService.h"
#include "BVWebService/WebServices/MobileResponses/OLAtmosphereServiceDelegate.h"
#include "BVWebService/WebServices/MobileResponses/OLConnectedParticipants.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesNotifications.h"
#include "BVWebService/WebServices/MobileResponses/OLPXCreateSessionResult.h"
#include "BVWebService/WebServices/OLBaseAPIWebService.h"
#include "BVWebService/WebServices/OLServerCourse.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class OLQuestion;
class OLResults;
class OLTimer;

// The one client of the hosted mobile-response service: device authentication with
// its periodic token refresh, reserved session IDs, session create, end, reconnect and
// reclaim, polls and reviews, and the intake of the session channel's messages.
//
// Result steps run on background threads; nothing here waits for the network on the
// main thread. The state fields are guarded by one state lock, the participant table
// by its own; no lock is held while a notification is posted or a completion runs.
class OLMobileResponsesWebService : public OLBaseAPIWebService,
                                    public OLAtmosphereServiceDelegate,
                                    public std::enable_shared_from_this<OLMobileResponsesWebService> {
public:
    using BoolCompletion = std::function<void(bool success)>;
    using OpenCompletion = std::function<void(bool success, const std::optional<OLError> &error)>;
    using ParticipantsCompletion =
        std::function<void(const QList<OLPXParticipantConnectedToSessionPtr> &participants, const std::optional<OLError> &error)>;

    static constexpr double kTokenRefreshSeconds = 600.0;
    static constexpr double kOrphanedSessionSeconds = 900.0;
    static constexpr double kQueueClearStepSeconds = 0.125;
    static constexpr int kQueueClearSteps = 40;

    // A new client that is its channel's delegate.
    static std::shared_ptr<OLMobileResponsesWebService> create(const QString &baseServiceURL);
    // Created on first use with the current region's polling-server URL.
    static std::shared_ptr<OLMobileResponsesWebService> sharedInstance();
    static void setSharedInstance(const std::shared_ptr<OLMobileResponsesWebService> &instance);
    ~OLMobileResponsesWebService() override;

    virtual bool connected() const;
    virtual void setConnected(bool connected);
    virtual bool polledQuestion() const;
    // Every assignment posts "OLMobileResponsesPolledQuestionChanged".
    virtual void setPolledQuestion(bool polledQuestion);
    virtual std::optional<OLPXSession> currentSession() const;
    virtual void setCurrentSession(const std::optional<OLPXSession> &session);
    virtual std::optional<OLPXSession> lastRunSession() const;
    virtual void setLastRunSession(const std::optional<OLPXSession> &session);
    virtual int connectedParticipantCount() const;
    // What the device's join said, while it is connected.
    std::optional<OLConnectedParticipants::Participant> connectedParticipant(const QString &deviceId) const;
    virtual OLPXQuestionPtr currentQuestion() const;
    virtual void setCurrentQuestion(const OLPXQuestionPtr &question);

    // Sessions, state and authentication.
    virtual void authenticate(BoolCompletion completion);
    virtual void signOut();
    virtual bool isConnected() const;
    // Blocks the calling thread (never the main thread) until the reply has been handled.
    virtual OLPXSessionOptions getSessionOptions();
    virtual void getActiveSessions(std::function<void(const QList<OLPXActiveSession> &sessions)> completion);
    virtual void createSession(const QString &sessionId, const std::optional<OLServerCourse> &course,
                               std::function<void(OLPXCreateSessionResult result)> completion);
    virtual void endSession(const QString &resultsSessionName, bool removeResultsSession, std::function<void()> completion);
    // From the start of an end until the session is cleared: the session is still the
    // current one, but nothing new should be polled in it.
    bool sessionEnding() const { return m_sessionEnding.load(); }
    virtual void refreshToken(BoolCompletion completion);

    // Reserved session IDs. getDefaultReservedSessionId() blocks like getSessionOptions().
    virtual QString getDefaultReservedSessionId();
    virtual void getReservedSessionIds(std::function<void(const QStringList &ids)> completion);
    // "" when reserved; the refusal's type text for a 400; else the status as text.
    virtual void createReservedSession(const QString &sessionId, std::function<void(const QString &result)> completion);
    virtual void removeReservedSession(const QString &sessionId, BoolCompletion completion);
    virtual void setDefaultSession(const QString &sessionId, BoolCompletion completion);
    virtual void clearDefaultSession(BoolCompletion completion);

    // Polls and reviews.
    virtual void openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion);
    virtual void openPolling(const OLPXQuestionPtr &pxQuestion, const std::shared_ptr<OLQuestion> &question,
                             OpenCompletion completion);
    virtual void closePollingWithReview(BoolCompletion completion);
    virtual void closePolling(BoolCompletion completion);
    virtual void closePolling(bool waitForQueueClear, BoolCompletion completion);
    virtual void getCurrentQuestion(std::function<void(const OLPXQuestionPtr &question)> completion);
    virtual void reviewResults(const OLResults &results, const OLQuestion &question, bool showCount, bool useBullets,
                               const QList<QColor> &schemeColors, BoolCompletion completion);
    virtual void reviewCorrectAnswer(const OLQuestion &question, BoolCompletion completion);

    // Intake, participants and recovery.
    virtual void reclaimOrphanedSession(const OLPXActiveSession &session, BoolCompletion completion);
    virtual void getConnectedParticipants(const QString &sessionId, ParticipantsCompletion completion);
    virtual void timerFired(const std::shared_ptr<OLTimer> &timer);
    void processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &fromService) override;
    void atmosphereDisconnected() override;
    virtual void reconnectToSession();
    virtual void cleanupDisconnectedSession();

    std::shared_ptr<OLAtmosphereService> atmosphereService() const { return m_atmosphereService; }
    bool isTokenRefreshRunning() const;

protected:
    explicit OLMobileResponsesWebService(const QString &baseServiceURL);

private:
    struct QueueClearWait;

    void clearConnectedState(bool wasClean);
    void endSession(std::function<void(bool success)> completion);
    void startTokenRefresh();
    void stopTokenRefresh();
    void waitForQueueClear(const std::function<void()> &completion);
    void handleServiceDisconnect();
    void connectToAtmosphere(const QString &url, BoolCompletion completion);
    void getCurrentQuestion();
    void closePolling(bool review, bool waitForQueueClear, BoolCompletion completion);
    void putPollingQuestion(const QString &sessionId, const OLPXQuestionPtr &pxQuestion, const QString &apiVersion,
                            OpenCompletion completion);
    QString socketUrl(const QString &sessionId) const;
    static QString pollingEndPoint(const QString &sessionId);

    mutable std::mutex m_stateMutex;
    bool m_connected = false;
    bool m_polledQuestion = false;
    std::optional<OLPXSession> m_currentSession;
    std::optional<OLPXSession> m_lastRunSession;
    OLPXQuestionPtr m_currentQuestion;
    OLPXSessionOptions m_sessionOptions;
    std::shared_ptr<OLAtmosphereService> m_atmosphereService;
    std::shared_ptr<OLTimer> m_refreshTokenTimer;
    std::shared_ptr<QueueClearWait> m_queueClearSuspendOperation;
    std::optional<OLPXSession> m_disconnectedSession;
    std::optional<QDateTime> m_disconnectedSessionDate;
    bool m_receivedQueueClear = false;

    // Changes the participants under their lock and publishes their number.
    template <typename Change>
    void changeParticipants(Change change)
    {
        std::lock_guard lock(m_threadLock);
        change(m_connectedParticipants);
        m_connectedParticipantCount.store(int(m_connectedParticipants.size()));
    }

    mutable std::mutex m_threadLock;
    OLConnectedParticipants m_connectedParticipants;
    // Read without the lock: the session strip asks for it on the main thread while a
    // crowd joins, and one join may hold the lock while the table grows.
    std::atomic<int> m_connectedParticipantCount{0};
    std::atomic<bool> m_sessionEnding{false};
};
