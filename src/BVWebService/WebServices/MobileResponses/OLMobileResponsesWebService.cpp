#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/ContentServer/OLContentServerWebService.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXClearResponse.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantLeftSession.h"
#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSessions.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestError.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCreateSessionResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetParticipantsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXGetReservedSessionsResponse.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMultipleChoiceQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXNumericResponseQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPollingClosedRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXPresentationPollingRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReservedSessionRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewCorrectAnswerRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewResultsRequest.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionId.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXShortAnswerQuestion.h"
#include "BVWebService/WebServices/OLEmptyCodable.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/OLMobileResponsesHooks.h"
#include "BVWebService/WebServices/OLSharedClient.h"
#include "BVWebService/WebServices/OLURLEncoding.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLClock.h"
#include "platform/OLCookieStore.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "platform/OLSemaphore.h"
#include "platform/OLTimer.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace {
const QString kComponent = QStringLiteral("OLMobileResponsesWebService");
const QString kApi01 = QStringLiteral("01");
const QString kApi02 = QStringLiteral("02");
const QString kApi03 = QStringLiteral("03");
const QString kPost = QStringLiteral("POST");
const QString kParticipantApi = QStringLiteral("instructor-polling/legacy/participantApi/");
const QString kSessionApi = QStringLiteral("instructor-polling/legacy/sessionApi/");
const QString kSocketPath = QStringLiteral("polling-server/legacy/pollingPresenter/");

void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, kComponent, OLLogLevel::error);
}

void post(const QString &name, std::any object = {})
{
    OLNotificationCenter::defaultCenter().post(name, std::move(object));
}


OLSharedClient<OLMobileResponsesWebService> &shared()
{
    static auto *client = new OLSharedClient<OLMobileResponsesWebService>(
        [] { return OLMobileResponsesWebService::create(OLServerURLs::pollingServerURL()); });
    return *client;
}

// The region change and the gateway's sign-out reach this service through these hooks.
const bool kHooksInstalled = [] {
    OLMobileResponsesHooks::setRepointHandler(
        [](const QString &url) { OLMobileResponsesWebService::sharedInstance()->setBaseServiceURL(url); });
    OLMobileResponsesHooks::setClearLastRunSessionHandler(
        [] { OLMobileResponsesWebService::sharedInstance()->setLastRunSession(std::nullopt); });
    return true;
}();
} // namespace

struct OLMobileResponsesWebService::QueueClearWait {
    std::atomic<bool> cancelled{false};
};

OLMobileResponsesWebService::OLMobileResponsesWebService(const QString &baseServiceURL)
    : OLBaseAPIWebService(baseServiceURL), m_atmosphereService(OLAtmosphereService::create())
{
}

OLMobileResponsesWebService::~OLMobileResponsesWebService()
{
    if (m_refreshTokenTimer)
        m_refreshTokenTimer->invalidate();
}

std::shared_ptr<OLMobileResponsesWebService> OLMobileResponsesWebService::create(const QString &baseServiceURL)
{
    (void)kHooksInstalled;
    std::shared_ptr<OLMobileResponsesWebService> service(new OLMobileResponsesWebService(baseServiceURL));
    service->m_atmosphereService->setDelegate(std::weak_ptr<OLAtmosphereServiceDelegate>(service));
    return service;
}

std::shared_ptr<OLMobileResponsesWebService> OLMobileResponsesWebService::sharedInstance() { return shared().get(); }

void OLMobileResponsesWebService::setSharedInstance(const std::shared_ptr<OLMobileResponsesWebService> &instance)
{
    shared().set(instance);
}

// ---------------------------------------------------------------- state

bool OLMobileResponsesWebService::connected() const
{
    std::lock_guard lock(m_stateMutex);
    return m_connected;
}

void OLMobileResponsesWebService::setConnected(bool connected)
{
    std::lock_guard lock(m_stateMutex);
    m_connected = connected;
}

bool OLMobileResponsesWebService::polledQuestion() const
{
    std::lock_guard lock(m_stateMutex);
    return m_polledQuestion;
}

void OLMobileResponsesWebService::setPolledQuestion(bool polledQuestion)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_polledQuestion = polledQuestion;
    }
    post(kNotificationMobileResponsesPolledQuestionChanged);
}

std::optional<OLPXSession> OLMobileResponsesWebService::currentSession() const
{
    std::lock_guard lock(m_stateMutex);
    return m_currentSession;
}

void OLMobileResponsesWebService::setCurrentSession(const std::optional<OLPXSession> &session)
{
    std::lock_guard lock(m_stateMutex);
    m_currentSession = session;
}

std::optional<OLPXSession> OLMobileResponsesWebService::lastRunSession() const
{
    std::lock_guard lock(m_stateMutex);
    return m_lastRunSession;
}

void OLMobileResponsesWebService::setLastRunSession(const std::optional<OLPXSession> &session)
{
    std::lock_guard lock(m_stateMutex);
    m_lastRunSession = session;
}

int OLMobileResponsesWebService::connectedParticipantCount() const
{
    std::lock_guard lock(m_threadLock);
    return int(m_connectedParticipants.size());
}

OLPXQuestionPtr OLMobileResponsesWebService::currentQuestion() const
{
    std::lock_guard lock(m_stateMutex);
    return m_currentQuestion;
}

void OLMobileResponsesWebService::setCurrentQuestion(const OLPXQuestionPtr &question)
{
    std::lock_guard lock(m_stateMutex);
    m_currentQuestion = question;
}

bool OLMobileResponsesWebService::isConnected() const { return currentSession().has_value(); }

bool OLMobileResponsesWebService::isTokenRefreshRunning() const
{
    std::lock_guard lock(m_stateMutex);
    return m_refreshTokenTimer != nullptr;
}

QString OLMobileResponsesWebService::socketUrl(const QString &sessionId) const
{
    return baseServiceURL() + kSocketPath + OLURLEncoding::pathSegment(sessionId);
}

QString OLMobileResponsesWebService::pollingEndPoint(const QString &sessionId)
{
    return QStringLiteral("instructor-polling/session/") + OLURLEncoding::pathSegment(sessionId)
           + QStringLiteral("/presentation/polling");
}

// ---------------------------------------------------------------- authentication

void OLMobileResponsesWebService::authenticate(BoolCompletion completion)
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    OLAccountServerWebService::sharedInstance()->authenticate([weak, completion](bool authenticated) {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion(false);
            return;
        }
        if (!authenticated) {
            // This call failed, whatever an earlier one achieved.
            if (completion)
                completion(false);
            return;
        }
        // The options call blocks; it runs on a worker of its own, not on the transport's thread.
        OLQueue::global()->async([self, completion] {
            self->setConnected(true);
            self->startTokenRefresh();
            const OLPXSessionOptions options = self->getSessionOptions();
            {
                std::lock_guard lock(self->m_stateMutex);
                self->m_sessionOptions = options;
            }
            if (completion)
                completion(true);
        });
    });
}

OLPXSessionOptions OLMobileResponsesWebService::getSessionOptions()
{
    struct Wait {
        OLSemaphore done{0};
        OLPXSessionOptions result;
    };
    auto wait = std::make_shared<Wait>();
    performApiRequest<OLPXSessionOptions>(kParticipantApi + QStringLiteral("getOptions"), kApi03, kPost,
                                          [wait](int, const std::optional<OLPXSessionOptions> &reply,
                                                 const std::optional<OLError> &) {
        if (reply) {
            wait->result = *reply;
            // Participants' messaging stays off whatever the server offers.
            wait->result.messagingMode = OLPXMessagingMode::disabled;
        }
        wait->done.signal();
    });
    wait->done.wait();
    return wait->result;
}

void OLMobileResponsesWebService::signOut()
{
    setConnected(false);
    endSession(std::function<void(bool)>());
    stopTokenRefresh();
}

void OLMobileResponsesWebService::startTokenRefresh()
{
    std::shared_ptr<OLTimer> timer;
    {
        std::lock_guard lock(m_stateMutex);
        if (m_refreshTokenTimer)
            return;
        std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
        auto holder = std::make_shared<std::weak_ptr<OLTimer>>();
        timer = OLTimer::schedule(kTokenRefreshSeconds, true, OLQueue::main(), [weak, holder] {
            if (auto self = weak.lock())
                self->timerFired(holder->lock());
        });
        *holder = timer;
        m_refreshTokenTimer = timer;
    }
    // The first refresh goes out at the next turn of the main loop.
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    OLQueue::main()->async([weak, timer] {
        if (auto self = weak.lock())
            self->timerFired(timer);
    });
}

void OLMobileResponsesWebService::stopTokenRefresh()
{
    std::shared_ptr<OLTimer> timer;
    {
        std::lock_guard lock(m_stateMutex);
        timer = std::move(m_refreshTokenTimer);
        m_refreshTokenTimer.reset();
    }
    if (timer)
        timer->invalidate();
}

void OLMobileResponsesWebService::timerFired(const std::shared_ptr<OLTimer> &timer)
{
    {
        std::lock_guard lock(m_stateMutex);
        if (!timer || timer != m_refreshTokenTimer)
            return;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLEmptyCodable>(QStringLiteral("polling-server/continueSession"), kApi03, kPost,
                                      [weak](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
        auto self = weak.lock();
        if (!self)
            return;
        if (status == 401)
            self->handleServiceDisconnect();
        if (error)
            logError(QStringLiteral("Mobile Responses refresh token failed with error: ") + error->description);
    });
}

void OLMobileResponsesWebService::refreshToken(BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable>(QStringLiteral("polling-server/continueSession"), kApi03, kPost,
                                      [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
        // A refresh that failed in any way is no success, even when it was not a 401.
        if (completion)
            completion(status != 401 && !error);
        if (error)
            logError(QStringLiteral("Mobile Responses refresh token failed with error: ") + error->description);
    });
}

// ---------------------------------------------------------------- sessions

void OLMobileResponsesWebService::getActiveSessions(std::function<void(const QList<OLPXActiveSession> &)> completion)
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLPXActiveSessions>(kSessionApi + QStringLiteral("activeList"), kApi03, kPost,
                                          [weak, completion](int, const std::optional<OLPXActiveSessions> &reply,
                                                             const std::optional<OLError> &) {
        auto self = weak.lock();
        std::optional<OLPXSession> lost;
        if (self) {
            std::lock_guard lock(self->m_stateMutex);
            if (self->m_disconnectedSession && self->m_disconnectedSessionDate) {
                const double elapsed = double(self->m_disconnectedSessionDate->msecsTo(OLClock::now())) / 1000.0;
                if (elapsed <= kOrphanedSessionSeconds)
                    lost = self->m_disconnectedSession;
            }
        }
        QList<OLPXActiveSession> result;
        bool matched = false;
        if (reply) {
            for (OLPXActiveSession session : reply->sessions) {
                if (lost && session.sessionId == lost->sessionId) {
                    session.isOrphaned = true;
                    session.cleanUpTime = OLClock::now();
                    session.course = lost->course;
                    matched = true;
                }
                result.append(session);
            }
        }
        if (lost && !matched) {
            OLPXActiveSession entry;
            entry.sessionId = lost->sessionId;
            entry.pollingSessionId = lost->pollingSessionId;
            entry.webSocketUrl = lost->webSocketUrl;
            entry.isOrphaned = true;
            entry.cleanUpTime = OLClock::now();
            entry.course = lost->course;
            result.append(entry);
        }
        if (completion)
            completion(result);
    });
}

void OLMobileResponsesWebService::createSession(const QString &sessionId, const std::optional<OLServerCourse> &course,
                                                std::function<void(OLPXCreateSessionResult)> completion)
{
    auto finish = [completion](OLPXCreateSessionResult result) {
        if (completion)
            completion(result);
    };
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    OLGatewayAPIWebService::sharedInstance()->createResultsSession([weak, sessionId, course, finish](
                                                                       const QString &pollingSessionId, const QString &name) {
        auto self = weak.lock();
        if (!self || pollingSessionId.isEmpty()) {
            finish(OLPXCreateSessionResult::unknownError);
            return;
        }
        OLPXCreateSessionRequest request;
        request.sessionId = sessionId;
        request.message = OLLocalizedString("Please wait for the presenter...", "waiting message");
        request.courseId = course ? course->courseId : QString();
        request.pollingSessionId = pollingSessionId;
        request.questionListId = QString();
        {
            std::lock_guard lock(self->m_stateMutex);
            request.options = self->m_sessionOptions;
        }
        self->performApiRequest<OLPXCreateSessionResponse, OLPXCreateSessionRequest>(
            kSessionApi + QStringLiteral("create"), kApi03, kPost, request,
            [weak, course, pollingSessionId, name, finish](int status, const std::optional<OLPXCreateSessionResponse> &reply,
                                                           const std::optional<OLError> &error) {
                auto self = weak.lock();
                if (!self) {
                    finish(OLPXCreateSessionResult::unknownError);
                    return;
                }
                if (error)
                    logError(QStringLiteral("Error creating Mobile Responses session: ") + error->description);
                if (status == 400 && error && error->domain == kBaseAPIWebServiceErrorDomain) {
                    OLPXCreateSessionResult result = OLPXCreateSessionResult::unknownError;
                    const QVariant text = error->userInfo.value(kBaseAPIBadRequestStringKey);
                    if (text.typeId() == QMetaType::QString) {
                        const auto refusal = OLJsonRecord::decode<OLPXBadRequestError>(text.toString());
                        if (refusal && refusal->type == OLPXBadRequestErrorType::sessionNotAvailable)
                            result = OLPXCreateSessionResult::sessionNotAvailable;
                    }
                    finish(result);
                    return;
                }
                if (status != 200 || error || !reply) {
                    finish(OLPXCreateSessionResult::unknownError);
                    return;
                }
                self->setPolledQuestion(false);
                OLPXSession session;
                session.sessionId = reply->sessionId;
                session.webSocketUrl = self->socketUrl(reply->sessionId);
                session.startTime = OLClock::now();
                session.pollingSessionId = pollingSessionId;
                session.sessionName = name;
                session.course = course;
                {
                    std::lock_guard lock(self->m_stateMutex);
                    self->m_currentSession = session;
                    self->m_disconnectedSession.reset();
                    self->m_disconnectedSessionDate.reset();
                }
                post(kNotificationMobileResponsesConnected);
                self->connectToAtmosphere(session.webSocketUrl, [finish](bool confirmed) {
                    if (!confirmed)
                        logError(QStringLiteral("Error connecting to atmosphere"));
                    finish(confirmed ? OLPXCreateSessionResult::success : OLPXCreateSessionResult::unknownError);
                });
            });
    });
}

void OLMobileResponsesWebService::connectToAtmosphere(const QString &url, BoolCompletion completion)
{
    const QUrl base(baseServiceURL(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    const QList<QNetworkCookie> cookies = OLCookieStore::shared().cookies(base);
    m_atmosphereService->connect(url, {{QStringLiteral("Api-Version"), kApi03}}, cookies,
                                 [completion](bool confirmed) {
        if (completion)
            completion(confirmed);
    });
}

void OLMobileResponsesWebService::endSession(const QString &resultsSessionName, bool removeResultsSession,
                                             std::function<void()> completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion();
        return;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    auto afterGateway = [weak, completion](bool) {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion();
            return;
        }
        self->endSession([weak, completion](bool) {
            auto self = weak.lock();
            if (self) {
                self->setConnected(false);
                self->stopTokenRefresh();
            }
            if (completion)
                completion();
            post(kNotificationMobileResponsesSessionEnded);
        });
    };
    auto gateway = OLGatewayAPIWebService::sharedInstance();
    if (removeResultsSession) {
        gateway->deleteResultsSession(session->pollingSessionId, afterGateway);
        return;
    }
    if (session->course && !session->pollingSessionId.isEmpty()) {
        OLPXSession kept = *session;
        kept.sessionName = resultsSessionName;
        setLastRunSession(kept);
    } else {
        setLastRunSession(std::nullopt);
    }
    gateway->renameResultsSession(session->pollingSessionId, resultsSessionName, afterGateway);
}

void OLMobileResponsesWebService::endSession(std::function<void(bool)> completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(false);
        return;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLEmptyCodable, OLPXSessionId>(
        kSessionApi + QStringLiteral("end"), kApi03, kPost, OLPXSessionId(session->sessionId),
        [weak, completion](int, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            if (error)
                logError(QStringLiteral("Error ending session: ") + error->description);
            if (auto self = weak.lock())
                self->clearConnectedState(true);
            if (completion)
                completion(!error);
        });
}

void OLMobileResponsesWebService::clearConnectedState(bool wasClean)
{
    setCurrentSession(std::nullopt);
    {
        std::lock_guard lock(m_threadLock);
        m_connectedParticipants.clear();
    }
    post(kNotificationMobileResponsesDisconnected, wasClean);
    m_atmosphereService->disconnect();
}

void OLMobileResponsesWebService::handleServiceDisconnect()
{
    {
        std::lock_guard lock(m_stateMutex);
        if (m_currentSession) {
            m_disconnectedSession = m_currentSession;
            m_disconnectedSessionDate = OLClock::now();
        }
        m_connected = false;
    }
    stopTokenRefresh();
    post(kNotificationMobileResponsesLostConnection);
}

// ---------------------------------------------------------------- reserved session IDs

QString OLMobileResponsesWebService::getDefaultReservedSessionId()
{
    struct Wait {
        OLSemaphore done{0};
        QString result;
    };
    auto wait = std::make_shared<Wait>();
    performApiRequest<OLPXSessionId>(kParticipantApi + QStringLiteral("getDefaultReservedSession"), kApi03, kPost,
                                     [wait](int, const std::optional<OLPXSessionId> &reply, const std::optional<OLError> &) {
        if (reply)
            wait->result = reply->sessionId;
        wait->done.signal();
    });
    wait->done.wait();
    return wait->result;
}

void OLMobileResponsesWebService::getReservedSessionIds(std::function<void(const QStringList &)> completion)
{
    performApiRequest<OLPXGetReservedSessionsResponse>(
        kParticipantApi + QStringLiteral("reservedSessionIds"), kApi03, kPost,
        [completion](int, const std::optional<OLPXGetReservedSessionsResponse> &reply, const std::optional<OLError> &) {
            QStringList ids = reply ? reply->ids : QStringList();
            // Text comparison: upper-case letters sort before lower-case ones.
            std::sort(ids.begin(), ids.end());
            if (completion)
                completion(ids);
        });
}

void OLMobileResponsesWebService::createReservedSession(const QString &sessionId,
                                                        std::function<void(const QString &)> completion)
{
    performApiRequest<OLEmptyCodable, OLPXReservedSessionRequest>(
        kParticipantApi + QStringLiteral("createReservedSessionId"), kApi03, kPost, OLPXReservedSessionRequest{sessionId},
        [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            QString result;
            if (status == 400) {
                const QVariant text = error ? error->userInfo.value(kBaseAPIBadRequestStringKey) : QVariant();
                if (text.typeId() != QMetaType::QString) {
                    result = toRawValue(OLPXBadRequestErrorType::badRequest);
                } else {
                    const auto refusal = OLJsonRecord::decode<OLPXBadRequestError>(text.toString());
                    result = toRawValue(refusal ? refusal->type : OLPXBadRequestErrorType::unknown);
                }
            } else if (status != 200) {
                result = QString::number(status == 0 ? -1 : status);
            }
            if (completion)
                completion(result);
        });
}

void OLMobileResponsesWebService::removeReservedSession(const QString &sessionId, BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable, OLPXReservedSessionRequest>(
        kParticipantApi + QStringLiteral("removeReservedSessionId"), kApi03, kPost, OLPXReservedSessionRequest{sessionId},
        [completion](int, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            if (completion)
                completion(!error);
        });
}

void OLMobileResponsesWebService::setDefaultSession(const QString &sessionId, BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable, OLPXReservedSessionRequest>(
        kParticipantApi + QStringLiteral("setDefaultReservedSession"), kApi03, kPost, OLPXReservedSessionRequest{sessionId},
        [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            if (completion)
                completion(!error && status == 200);
        });
}

void OLMobileResponsesWebService::clearDefaultSession(BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable>(
        kParticipantApi + QStringLiteral("clearDefaultReservedSession"), kApi03, kPost,
        [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            if (completion)
                completion(!error && status == 200);
        });
}

// ---------------------------------------------------------------- polls and reviews

void OLMobileResponsesWebService::openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion)
{
    OLPXQuestionPtr pxQuestion;
    if (!question) {
    } else if (std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question)) {
        pxQuestion = std::make_shared<OLPXMultipleChoiceQuestion>(*question);
    } else if (std::dynamic_pointer_cast<OLShortAnswerQuestion>(question)) {
        pxQuestion = std::make_shared<OLPXShortAnswerQuestion>(*question);
    } else if (std::dynamic_pointer_cast<OLNumericResponseQuestion>(question)) {
        pxQuestion = std::make_shared<OLPXNumericResponseQuestion>(*question);
    } else if (std::dynamic_pointer_cast<OLHotSpotQuestion>(question)) {
        pxQuestion = std::make_shared<OLPXHotSpotQuestion>(*question);
    }
    openPolling(pxQuestion, question, std::move(completion));
}

void OLMobileResponsesWebService::openPolling(const OLPXQuestionPtr &pxQuestion, const std::shared_ptr<OLQuestion> &question,
                                              OpenCompletion completion)
{
    auto fail = [completion](const std::optional<OLError> &error) {
        if (completion)
            completion(false, error);
    };
    const std::optional<OLPXSession> session = currentSession();
    if (!session || !pxQuestion) {
        fail(std::nullopt);
        return;
    }
    if (pxQuestion->type() != OLPXQuestionType::hotspot) {
        putPollingQuestion(session->sessionId, pxQuestion, kApi02, std::move(completion));
        return;
    }
    const auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question);
    if (!hotSpot || !hotSpot->image()) {
        fail(std::nullopt);
        return;
    }
    // Only a file the image validator accepts is read; the file itself is sent, named
    // and typed by its own extension.
    const std::optional<QByteArray> data = hotSpot->image()->validatedFileData();
    if (!data) {
        fail(std::nullopt);
        return;
    }
    const QString extension = QFileInfo(hotSpot->image()->path()).suffix();
    const QString fileName = hotSpot->imageName(extension);
    const QString fileExtension = QFileInfo(fileName).suffix();
    const bool jpeg = fileExtension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
                      || fileExtension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
    const QString contentType = jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    const QString sessionId = session->sessionId;
    OLContentServerWebService::sharedInstance()->uploadFile(
        OLFileUploadType::image, contentType, fileName, *data,
        [weak, sessionId, pxQuestion, completion, fail](const QString &fileId, const QString &, const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (!self || error || fileId.isEmpty()) {
                fail(error);
                return;
            }
            if (auto px = std::dynamic_pointer_cast<OLPXHotSpotQuestion>(pxQuestion))
                px->setHotspotFileId(fileId);
            self->putPollingQuestion(sessionId, pxQuestion, kApi01, completion);
        });
}

void OLMobileResponsesWebService::putPollingQuestion(const QString &sessionId, const OLPXQuestionPtr &pxQuestion,
                                                     const QString &apiVersion, OpenCompletion completion)
{
    OLPXPresentationPollingRequest request;
    request.question = pxQuestion;
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLEmptyCodable, OLPXPresentationPollingRequest>(
        pollingEndPoint(sessionId), apiVersion, QStringLiteral("PUT"), request,
        [weak, completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (self) {
                if (status != 200 || error)
                    self->setCurrentQuestion(nullptr);
                else
                    self->getCurrentQuestion();
            }
            if (completion)
                completion(status == 200, error);
            if (!self)
                return;
            if (!error)
                self->setPolledQuestion(true);
            else
                logError(QStringLiteral("Error opening polling: ") + error->description + QStringLiteral(", status: ")
                         + QString::number(status));
        });
}

void OLMobileResponsesWebService::getCurrentQuestion(std::function<void(const OLPXQuestionPtr &)> completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(nullptr);
        return;
    }
    performApiRequest<OLPXQuestionPtr>(pollingEndPoint(session->sessionId), kApi01, QStringLiteral("GET"),
                                       [completion](int, const std::optional<OLPXQuestionPtr> &reply, const std::optional<OLError> &) {
        if (completion)
            completion(reply ? *reply : nullptr);
    });
}

void OLMobileResponsesWebService::getCurrentQuestion()
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    getCurrentQuestion([weak](const OLPXQuestionPtr &question) {
        if (auto self = weak.lock())
            self->setCurrentQuestion(question);
    });
}

void OLMobileResponsesWebService::closePolling(BoolCompletion completion) { closePolling(false, true, std::move(completion)); }

void OLMobileResponsesWebService::closePolling(bool waitForQueueClear, BoolCompletion completion)
{
    closePolling(false, waitForQueueClear, std::move(completion));
}

void OLMobileResponsesWebService::closePollingWithReview(BoolCompletion completion)
{
    closePolling(true, true, std::move(completion));
}

void OLMobileResponsesWebService::closePolling(bool review, bool waitForQueueClear, BoolCompletion completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(false);
        return;
    }
    {
        std::lock_guard lock(m_stateMutex);
        m_receivedQueueClear = false;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    auto resultStep = [weak, review, waitForQueueClear, completion](int status, const std::optional<OLEmptyCodable> &,
                                                                    const std::optional<OLError> &error) {
        auto self = weak.lock();
        auto finish = [status, review, error, completion] {
            if (completion)
                completion(status == 200);
            if (error)
                logError((review ? QStringLiteral("Error closing polling with review: ") : QStringLiteral("Error closing polling: "))
                         + error->description);
        };
        if (!self) {
            finish();
            return;
        }
        if (!review && !waitForQueueClear) {
            std::lock_guard lock(self->m_stateMutex);
            self->m_receivedQueueClear = true;
        }
        self->waitForQueueClear(finish);
    };
    if (review) {
        performApiRequest<OLEmptyCodable, OLPXSessionId>(kSessionApi + QStringLiteral("review"), kApi03, kPost,
                                                         OLPXSessionId(session->sessionId), resultStep);
    } else {
        OLPXPollingClosedRequest request;
        request.sessionId = session->sessionId;
        request.message = OLLocalizedString("Polling Closed", "polling closed message");
        performApiRequest<OLEmptyCodable, OLPXPollingClosedRequest>(kSessionApi + QStringLiteral("pollingClosed"), kApi03,
                                                                    kPost, request, resultStep);
    }
}

void OLMobileResponsesWebService::waitForQueueClear(std::function<void()> completion)
{
    std::shared_ptr<QueueClearWait> wait;
    {
        std::lock_guard lock(m_stateMutex);
        if (!m_queueClearSuspendOperation && !m_receivedQueueClear) {
            wait = std::make_shared<QueueClearWait>();
            m_queueClearSuspendOperation = wait;
        }
    }
    if (wait) {
        for (int step = 0; step < kQueueClearSteps; ++step) {
            OLSleep(OLClock::scaled(kQueueClearStepSeconds));
            if (wait->cancelled.load())
                break;
        }
        std::lock_guard lock(m_stateMutex);
        if (m_queueClearSuspendOperation == wait)
            m_queueClearSuspendOperation.reset();
    }
    if (completion)
        completion();
    std::lock_guard lock(m_stateMutex);
    m_receivedQueueClear = false;
}

void OLMobileResponsesWebService::reviewResults(const OLResults &results, const OLQuestion &question, bool showCount,
                                                bool useBullets, const QList<QColor> &schemeColors, BoolCompletion completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(false);
        return;
    }
    const OLPXReviewResultsRequest request(session->sessionId, results, question, showCount, useBullets, schemeColors);
    performApiRequest<OLEmptyCodable, OLPXReviewResultsRequest>(
        kSessionApi + QStringLiteral("reviewResults"), kApi03, kPost, request,
        [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &) {
            if (completion)
                completion(status == 200);
        });
}

void OLMobileResponsesWebService::reviewCorrectAnswer(const OLQuestion &question, BoolCompletion completion)
{
    const std::optional<OLPXSession> session = currentSession();
    const auto request = session ? OLPXReviewCorrectAnswerRequest::fromQuestion(session->sessionId, question) : std::nullopt;
    if (!request) {
        if (completion)
            completion(false);
        return;
    }
    performApiRequest<OLEmptyCodable, OLPXReviewCorrectAnswerRequest>(
        kSessionApi + QStringLiteral("reviewCorrectAnswer"), kApi03, kPost, *request,
        [completion](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &) {
            if (completion)
                completion(status == 200);
        });
}

// ---------------------------------------------------------------- intake and recovery

void OLMobileResponsesWebService::processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &)
{
    for (const OLAtmosphereMessagePtr &message : messages) {
        if (!message)
            continue;
        if (message->type() == OLAtmosphereMessageType::queueClear) {
            std::lock_guard lock(m_stateMutex);
            if (m_queueClearSuspendOperation)
                m_queueClearSuspendOperation->cancelled = true;
            else
                m_receivedQueueClear = true;
        } else if (auto response = std::dynamic_pointer_cast<OLPXResponse>(message)) {
            std::shared_ptr<OLResponse> result;
            if (response->responses())
                result = std::make_shared<OLResponse>(response->deviceId(), response->responses()->join(QString()));
            else if (response->pointResponse())
                result = std::make_shared<OLResponse>(response->deviceId(), *response->pointResponse());
            if (result)
                post(kNotificationMobileResponsesResponse, result);
        } else if (auto cleared = std::dynamic_pointer_cast<OLPXClearResponse>(message)) {
            post(kNotificationMobileResponsesResponseCleared, cleared);
        } else if (auto joined = std::dynamic_pointer_cast<OLPXParticipantConnectedToSession>(message)) {
            {
                std::lock_guard lock(m_threadLock);
                m_connectedParticipants.insert(joined->deviceId(), joined);
            }
            post(kNotificationMobileResponsesConnectionCountUpdated);
        } else if (auto left = std::dynamic_pointer_cast<OLPXParticipantLeftSession>(message)) {
            {
                std::lock_guard lock(m_threadLock);
                m_connectedParticipants.remove(left->deviceId());
            }
            post(kNotificationMobileResponsesConnectionCountUpdated);
        }
    }
}

void OLMobileResponsesWebService::atmosphereDisconnected() { handleServiceDisconnect(); }

void OLMobileResponsesWebService::getConnectedParticipants(const QString &sessionId, ParticipantsCompletion completion)
{
    performApiRequest<OLPXGetParticipantsResponse, OLPXSessionId>(
        kSessionApi + QStringLiteral("getParticipants"), kApi03, kPost, OLPXSessionId(sessionId),
        [completion](int, const std::optional<OLPXGetParticipantsResponse> &reply, const std::optional<OLError> &error) {
            if (completion)
                completion(error || !reply ? QList<OLPXParticipantConnectedToSessionPtr>() : reply->participants, error);
        });
}

void OLMobileResponsesWebService::reconnectToSession()
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session)
        return;
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    connectToAtmosphere(session->webSocketUrl, [weak](bool confirmed) {
        auto self = weak.lock();
        if (!self)
            return;
        if (confirmed) {
            {
                std::lock_guard lock(self->m_stateMutex);
                self->m_connected = true;
                self->m_disconnectedSession.reset();
                self->m_disconnectedSessionDate.reset();
            }
            post(kNotificationMobileResponsesConnected);
        } else {
            logError(QStringLiteral("Error connecting to atmosphere while reconnecting to session"));
            post(kNotificationMobileResponsesLostConnection);
        }
    });
}

void OLMobileResponsesWebService::cleanupDisconnectedSession()
{
    setConnected(false);
    stopTokenRefresh();
    clearConnectedState(false);
}

void OLMobileResponsesWebService::reclaimOrphanedSession(const OLPXActiveSession &orphan, BoolCompletion completion)
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLPXGetParticipantsResponse, OLPXSessionId>(
        kSessionApi + QStringLiteral("getParticipants"), kApi03, kPost, OLPXSessionId(orphan.sessionId),
        [weak, orphan, completion](int, const std::optional<OLPXGetParticipantsResponse> &reply,
                                   const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (!self || error) {
                if (completion)
                    completion(false);
                return;
            }
            {
                std::lock_guard lock(self->m_threadLock);
                self->m_connectedParticipants.clear();
                if (reply) {
                    for (const auto &participant : reply->participants)
                        if (participant)
                            self->m_connectedParticipants.insert(participant->deviceId(), participant);
                }
            }
            self->setPolledQuestion(true);
            OLPXSession session;
            session.sessionId = orphan.sessionId;
            session.webSocketUrl = self->socketUrl(orphan.sessionId);
            session.startTime = OLClock::now();
            session.pollingSessionId = orphan.pollingSessionId;
            session.sessionName = OLDate::formattedSessionName(OLClock::now());
            session.course = orphan.course;
            self->setCurrentSession(session);
            self->connectToAtmosphere(session.webSocketUrl, [weak, completion](bool confirmed) {
                auto self = weak.lock();
                if (!self || !confirmed) {
                    logError(QStringLiteral("Error connecting to atmosphere while reclaiming session"));
                    if (completion)
                        completion(false);
                    return;
                }
                // Closes any poll the lost presenter left open.
                self->closePolling(false, [weak, completion](bool) {
                    if (auto self = weak.lock()) {
                        std::lock_guard lock(self->m_stateMutex);
                        self->m_disconnectedSession.reset();
                        self->m_disconnectedSessionDate.reset();
                    }
                    post(kNotificationMobileResponsesConnected);
                    if (completion)
                        completion(true);
                });
            });
        });
}
