/*
 * Creates, lists and ends sessions on the hosted service and manages reserved session IDs.
 * createSession gets a results session from the gateway, asks the service for the session itself,
 * stores it as current and then connects the socket; endSession works through the gateway, the
 * service and finally the local state. When the connection drops, handleServiceDisconnect
 * remembers the session and the time, and getActiveSessions uses both to mark it as orphaned for a
 * limited period. The current and the lost session are shared between callbacks under
 * m_stateMutex. The callbacks of the session calls hold weak pointers, so a pending request does
 * not keep the service alive.
 */
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebServicePrivate.h"

using namespace OLMobileResponsesDetail;

// ---------------------------------------------------------------- sessions

void OLMobileResponsesWebService::getActiveSessions(std::function<void(const QList<OLPXActiveSession> &)> completion)
{
    // The callback can arrive after the last owner has released the service, so it captures a weak
    // pointer and must lock it before it touches any member.
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLPXActiveSessions>(
        kSessionApi + QStringLiteral("activeList"), kApi03, kPost,
        [weak, completion = std::move(completion)](int, const std::optional<OLPXActiveSessions> &reply,
                                                   const std::optional<OLError> &) {
            // If the service is gone, the caller still gets the server's list, just without orphan
            // marks, because lost then stays empty.
            auto self = weak.lock();
            std::optional<OLPXSession> lost;
            if (self) {
                // The lock covers only the copy into lost and ends with this block, so the
                // completion runs without it and may call back into the service.
                std::lock_guard lock(self->m_stateMutex);
                if (self->m_disconnectedSession && self->m_disconnectedSessionDate) {
                    // Dividing as double keeps the fraction: a gap of 1500 ms becomes 1.5 s, which
                    // integer division would cut to 1.
                    const double elapsed = double(self->m_disconnectedSessionDate->msecsTo(OLClock::now())) / 1000.0;
                    // The limit is inclusive: a session lost exactly kOrphanedSessionSeconds ago
                    // still counts as orphaned, and one lost earlier is left out.
                    if (elapsed <= kOrphanedSessionSeconds)
                        lost = self->m_disconnectedSession;
                }
            }
            // Merges the server's list with the lost session. With B lost, a reply of A, B gives
            // A, B with B marked as orphaned; a reply of A alone gives A and then an entry for B
            // built from local data.
            QList<OLPXActiveSession> result;
            bool matched = false;
            // The error is not passed on: after a failed request the caller gets an empty list, or
            // just the lost session if there is a recent one.
            if (reply) {
                // Iterates by value because the reply is const and the matching entry has to be
                // changed before it is appended.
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
            // The server may no longer list the lost session. It is then rebuilt from the stored
            // copy, so the caller sees it either way, and matched prevents a second entry.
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
    // Wraps the completion so that every exit below can call it without a null check. The nested
    // callbacks each take a copy, which keeps it alive until the last step.
    auto finish = [completion = std::move(completion)](OLPXCreateSessionResult result) {
        if (completion)
            completion(result);
    };
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    // The gateway comes first because its polling session ID goes into the create request and
    // later into the stored session.
    OLGatewayAPIWebService::sharedInstance()->createResultsSession(
        [weak, sessionId, course, finish](const QString &pollingSessionId, const QString &name) {
            auto self = weak.lock();
            // An empty polling session ID is how a failed gateway call shows here. Nothing has
            // been stored yet, so reporting the error is enough.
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
                // Copies the options inside a short block so that the mutex is free again before
                // the request starts.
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
                    // Logged for every failure, before the branches below reduce the error to one
                    // of the result values.
                    if (error)
                        logError(QStringLiteral("Error creating Mobile Responses session: ") + error->description);
                    // For a 400 with a readable body, the base class stores the reply text in the
                    // error's userInfo. Decoding it separates a session that is not available,
                    // which gets its own result, from all other refusals, which end as
                    // unknownError.
                    if (status == 400 && error && error->domain == kBaseAPIWebServiceErrorDomain) {
                        OLPXCreateSessionResult result = OLPXCreateSessionResult::unknownError;
                        const QVariant text = error->userInfo.value(kBaseAPIBadRequestStringKey);
                        // The key is absent when the 400 came without a usable body. value() then
                        // returns an invalid QVariant, the type test fails and the result stays
                        // unknownError.
                        if (text.typeId() == QMetaType::QString) {
                            const auto refusal = OLJsonRecord::decode<OLPXBadRequestError>(text.toString());
                            if (refusal && refusal->type == OLPXBadRequestErrorType::sessionNotAvailable)
                                result = OLPXCreateSessionResult::sessionNotAvailable;
                        }
                        finish(result);
                        return;
                    }
                    // Stricter than the base class, which accepts 200 to 299: a 201, or a 200
                    // whose body gave no record, ends here as unknownError.
                    if (status != 200 || error || !reply) {
                        finish(OLPXCreateSessionResult::unknownError);
                        return;
                    }
                    self->setPolledQuestion(false);
                    OLPXSession session;
                    // The ID and the socket address follow the server's reply and not the
                    // sessionId argument, so the stored session carries the ID the service
                    // answered with.
                    session.sessionId = reply->sessionId;
                    session.webSocketUrl = self->socketUrl(reply->sessionId);
                    session.startTime = OLClock::now();
                    session.pollingSessionId = pollingSessionId;
                    session.sessionName = name;
                    session.course = course;
                    {
                        // The three fields change under one lock. getActiveSessions therefore
                        // cannot see the new session while an older lost one is still remembered
                        // and report that one as orphaned.
                        std::lock_guard lock(self->m_stateMutex);
                        self->m_currentSession = session;
                        self->m_disconnectedSession.reset();
                        self->m_disconnectedSessionDate.reset();
                    }
                    // Posted after the session is stored, so an observer that reads the current
                    // session finds the new one.
                    post(kNotificationMobileResponsesConnected);
                    // The caller's result waits for the socket: success is reported only once the
                    // connection is confirmed.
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
    // The base URL is parsed to select the cookies, while the connection itself goes to url. An
    // unusable base, such as the empty string left by a failed normalisation, completes with false
    // before any connection is tried.
    const QUrl base(baseServiceURL(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty()) {
        if (completion)
            completion(false);
        return;
    }
    // Hands the cookies stored for the REST host to the socket request, so that both present the
    // same ones.
    const QList<QNetworkCookie> cookies = OLCookieStore::shared().cookies(base);
    m_atmosphereService->connect(url, {{QStringLiteral("Api-Version"), kApi03}}, cookies,
                                 [completion = std::move(completion)](bool confirmed) {
                                     if (completion)
                                         completion(confirmed);
                                 });
}

// Closes the session in three chained steps: the results session is deleted or renamed at the
// gateway, the overload below ends the session at the service, and then the connection flags are
// reset. Without a current session it completes at once, changes nothing and posts nothing.
void OLMobileResponsesWebService::endSession(const QString &resultsSessionName, bool removeResultsSession,
                                             std::function<void()> completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion();
        return;
    }
    // Stays set through both requests and is cleared in the last callback, so code that reads it
    // can tell a deliberate end from a lost connection.
    m_sessionEnding = true;
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    // The gateway's outcome is ignored: a failed delete or rename must not keep the session open
    // at the service.
    auto afterGateway = [weak, completion = std::move(completion)](bool) {
        auto self = weak.lock();
        if (!self) {
            if (completion)
                completion();
            return;
        }
        // Calls the one-argument overload, which has already cleared the session state when this
        // callback runs. Its result is ignored too, so the flags are reset even if the service
        // reported an error.
        self->endSession([weak, completion](bool) {
            auto self = weak.lock();
            if (self) {
                self->setConnected(false);
                self->stopTokenRefresh();
                self->m_sessionEnding = false;
            }
            // The completion runs before the notification, so the caller has finished its own work
            // when observers hear of the end.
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
    // A session is remembered as the last run one only if it has a course and a polling session
    // ID; otherwise an earlier entry is cleared. The copy takes the new name because the rename
    // below gives the results session that name.
    if (session->course && !session->pollingSessionId.isEmpty()) {
        OLPXSession kept = *session;
        kept.sessionName = resultsSessionName;
        setLastRunSession(kept);
    } else {
        setLastRunSession(std::nullopt);
    }
    gateway->renameResultsSession(session->pollingSessionId, resultsSessionName, afterGateway);
}

// Ends the session at the service alone, without touching the results session. The completion gets
// false when there is no session or the request failed.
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
        [weak, completion = std::move(completion)](int, const std::optional<OLEmptyCodable> &,
                                                   const std::optional<OLError> &error) {
            if (error)
                logError(QStringLiteral("Error ending session: ") + error->description);
            // Local state is cleared whether or not the request succeeded, so after an error the
            // client is disconnected although the completion reports false.
            if (auto self = weak.lock())
                self->clearConnectedState(true);
            if (completion)
                completion(!error);
        });
}

void OLMobileResponsesWebService::clearConnectedState(bool wasClean)
{
    // The session is cleared before the socket is disconnected. A handleServiceDisconnect that
    // follows then finds no current session and does not record the ended one as lost.
    setCurrentSession(std::nullopt);
    changeParticipants([](OLConnectedParticipants &participants) { participants.clear(); });
    post(kNotificationMobileResponsesDisconnected, wasClean);
    m_atmosphereService->disconnect();
}

// Handles a connection that dropped without endSession. The current session is copied, not
// cleared, and a repeated call replaces the stored time, so the orphan period counts from the
// latest loss.
void OLMobileResponsesWebService::handleServiceDisconnect()
{
    {
        std::lock_guard lock(m_stateMutex);
        // Without a current session an earlier lost one is kept with its old time.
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
    // Shared with the callback, which may still be returning from signal() when the waiting thread
    // wakes up and leaves; a local variable would be destroyed under it.
    struct Wait {
        OLSemaphore done{0};
        QString result;
    };
    auto wait = std::make_shared<Wait>();
    performApiRequest<OLPXSessionId>(kParticipantApi + QStringLiteral("getDefaultReservedSession"), kApi03, kPost,
                                     [wait](int, const std::optional<OLPXSessionId> &reply, const std::optional<OLError> &) {
                                         if (reply)
                                             wait->result = reply->sessionId;
                                         // Signalled after the result is written and on failure
                                         // too. Otherwise the caller would read too early or never
                                         // wake up.
                                         wait->done.signal();
                                     });
    // Blocks without a time limit, through any repeats of a 502 as well, so it must not run on the
    // thread that delivers the reply. A failed request returns an empty string.
    wait->done.wait();
    return wait->result;
}

void OLMobileResponsesWebService::getReservedSessionIds(std::function<void(const QStringList &)> completion)
{
    performApiRequest<OLPXGetReservedSessionsResponse>(
        kParticipantApi + QStringLiteral("reservedSessionIds"), kApi03, kPost,
        [completion = std::move(completion)](int, const std::optional<OLPXGetReservedSessionsResponse> &reply,
                                             const std::optional<OLError> &) {
            // A failed request looks the same as having no reserved IDs: both give an empty list.
            QStringList ids = reply ? reply->ids : QStringList();
            // Text comparison: upper-case letters sort before lower-case ones.
            std::sort(ids.begin(), ids.end());
            if (completion)
                completion(ids);
        });
}

// The completion gets text instead of a flag: empty for status 200, the raw refusal type for a
// 400, and the status number for anything else.
void OLMobileResponsesWebService::createReservedSession(const QString &sessionId, std::function<void(const QString &)> completion)
{
    performApiRequest<OLEmptyCodable, OLPXReservedSessionRequest>(
        kParticipantApi + QStringLiteral("createReservedSessionId"), kApi03, kPost, OLPXReservedSessionRequest{sessionId},
        [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                             const std::optional<OLError> &error) {
            QString result;
            if (status == 400) {
                const QVariant text = error ? error->userInfo.value(kBaseAPIBadRequestStringKey) : QVariant();
                // A 400 without body text becomes badRequest, while text that does not decode as a
                // refusal becomes unknown, so the caller can tell the two apart.
                if (text.typeId() != QMetaType::QString) {
                    result = toRawValue(OLPXBadRequestErrorType::badRequest);
                } else {
                    const auto refusal = OLJsonRecord::decode<OLPXBadRequestError>(text.toString());
                    result = toRawValue(refusal ? refusal->type : OLPXBadRequestErrorType::unknown);
                }
            } else if (status != 200) {
                // Status 0 means no HTTP status was received and is reported as "-1"; a 503
                // becomes "503".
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
        [completion = std::move(completion)](int, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            // Any reply without an error counts as success here, so a 204 gives true, unlike in
            // setDefaultSession.
            if (completion)
                completion(!error);
        });
}

void OLMobileResponsesWebService::setDefaultSession(const QString &sessionId, BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable, OLPXReservedSessionRequest>(
        kParticipantApi + QStringLiteral("setDefaultReservedSession"), kApi03, kPost, OLPXReservedSessionRequest{sessionId},
        [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                             const std::optional<OLError> &error) {
            // Requires exactly 200 on top of the absence of an error: a 204 passes the base class
            // without an error but gives false here.
            if (completion)
                completion(!error && status == 200);
        });
}

void OLMobileResponsesWebService::clearDefaultSession(BoolCompletion completion)
{
    // Uses the overload without a body, since there is no ID to name, and applies the same test
    // for 200 as setDefaultSession.
    performApiRequest<OLEmptyCodable>(kParticipantApi + QStringLiteral("clearDefaultReservedSession"), kApi03, kPost,
                                      [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                                           const std::optional<OLError> &error) {
                                          if (completion)
                                              completion(!error && status == 200);
                                      });
}
