/*
 * Opens, closes and reviews polls in the current session, and turns incoming channel messages into
 * notifications and a participant count. Opening maps a question to its wire form, uploads the
 * picture first for a hot spot, then PUTs it and reads the server's copy back as the current
 * question. Closing spans two paths: the close request's result step waits, and processMessages()
 * wakes it when the queue clear arrives; they meet through m_receivedQueueClear and
 * m_queueClearSuspendOperation under the state lock. The recovery methods reconnect the channel of
 * the current session, or take over an orphaned one and close its poll.
 */
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebServicePrivate.h"

using namespace OLMobileResponsesDetail;

// ---------------------------------------------------------------- polls and reviews

void OLMobileResponsesWebService::openPolling(const std::shared_ptr<OLQuestion> &question, OpenCompletion completion)
{
    // Stays null for a null question or a class outside these four; the overload below then
    // reports failure without an error object.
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

// There are two routes to the PUT: a hot spot needs its image on the content server first, because
// the question carries the file's ID, while the other kinds go straight out. The question argument
// is read only for a hot spot. A missing session, wire question, image or file data ends in false
// with no error, and nothing is sent.
void OLMobileResponsesWebService::openPolling(const OLPXQuestionPtr &pxQuestion, const std::shared_ptr<OLQuestion> &question,
                                              OpenCompletion completion)
{
    // Keeps its own copy of the completion, so the upload callback can still report a failure
    // after this method has returned.
    auto fail = [completion](const std::optional<OLError> &error) {
        if (completion)
            completion(false, error);
    };
    const std::optional<OLPXSession> session = currentSession();
    if (!session || !pxQuestion) {
        fail(std::nullopt);
        return;
    }
    // The routes also differ in API version: 02 for a direct PUT, 01 after a hot spot upload.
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
    // The content type follows the finished name, so the two agree: a name ending in .JPG or .jpeg
    // is sent as image/jpeg, any other as image/png.
    const QString fileExtension = QFileInfo(fileName).suffix();
    const bool jpeg = fileExtension.compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0
                      || fileExtension.compare(QLatin1String("jpeg"), Qt::CaseInsensitive) == 0;
    const QString contentType = jpeg ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    // Fixed before the upload starts: the current session may change while the file is on its way,
    // and the question must still go to the session it was opened in.
    const QString sessionId = session->sessionId;
    OLContentServerWebService::sharedInstance()->uploadFile(
        OLFileUploadType::image, contentType, fileName, *data,
        [weak, sessionId, pxQuestion, completion, fail](const QString &fileId, const QString &,
                                                        const std::optional<OLError> &error) {
            auto self = weak.lock();
            // An empty file ID counts as a failure even when no error came with it; the caller
            // then gets false and no error.
            if (!self || error || fileId.isEmpty()) {
                fail(error);
                return;
            }
            // The ID goes into the caller's own question object, not a copy, and has to be there
            // before the PUT is built from it.
            if (auto px = std::dynamic_pointer_cast<OLPXHotSpotQuestion>(pxQuestion))
                px->setHotspotFileId(fileId);
            self->putPollingQuestion(sessionId, pxQuestion, kApi01, completion);
        });
}

// The result step keeps a fixed order: current question, then completion, then the polled flag,
// whose setter posts a notification. A completion therefore runs before observers hear of the new
// poll. If the service is gone by then, the state updates are dropped but the completion still
// runs.
void OLMobileResponsesWebService::putPollingQuestion(const QString &sessionId, const OLPXQuestionPtr &pxQuestion,
                                                     const QString &apiVersion, OpenCompletion completion)
{
    OLPXPresentationPollingRequest request;
    request.question = pxQuestion;
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLEmptyCodable, OLPXPresentationPollingRequest>(
        pollingEndPoint(sessionId), apiVersion, QStringLiteral("PUT"), request,
        [weak, completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                   const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (self) {
                // A refused PUT leaves no current question. After a success the server is asked
                // for it with a second request, so the completion below can run before the current
                // question has been replaced.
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

// Asks the server which question is open in the current session. The completion gets null without
// a session and also when the reply yields no question, so null alone does not tell the two apart.
void OLMobileResponsesWebService::getCurrentQuestion(std::function<void(const OLPXQuestionPtr &)> completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(nullptr);
        return;
    }
    performApiRequest<OLPXQuestionPtr>(
        pollingEndPoint(session->sessionId), kApi01, QStringLiteral("GET"),
        [completion = std::move(completion)](int, const std::optional<OLPXQuestionPtr> &reply, const std::optional<OLError> &) {
            if (completion)
                completion(reply ? *reply : nullptr);
        });
}

// Stores whatever the fetch yields, so a fetch without a question sets the current question to
// null.
void OLMobileResponsesWebService::getCurrentQuestion()
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    getCurrentQuestion([weak](const OLPXQuestionPtr &question) {
        if (auto self = weak.lock())
            self->setCurrentQuestion(question);
    });
}

// Closes without a review and holds the completion back for the queue clear.
void OLMobileResponsesWebService::closePolling(BoolCompletion completion) { closePolling(false, true, std::move(completion)); }

// With false, the completion runs once the close request is answered; reclaimOrphanedSession()
// uses this, as it has no queue clear to wait for.
void OLMobileResponsesWebService::closePolling(bool waitForQueueClear, BoolCompletion completion)
{
    closePolling(false, waitForQueueClear, std::move(completion));
}

void OLMobileResponsesWebService::closePollingWithReview(BoolCompletion completion)
{
    closePolling(true, true, std::move(completion));
}

// Both kinds of close share one result step and differ in endpoint and request body. The value
// given to the completion comes from the status of the close request alone: a wait that runs out
// after a 200 still reports true.
void OLMobileResponsesWebService::closePolling(bool review, bool waitForQueueClear, BoolCompletion completion)
{
    const std::optional<OLPXSession> session = currentSession();
    if (!session) {
        if (completion)
            completion(false);
        return;
    }
    {
        // Reset before the request goes out. A queue clear left from an earlier poll must not end
        // this wait, while one that overtakes the reply is still remembered.
        std::lock_guard lock(m_stateMutex);
        m_receivedQueueClear = false;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    auto resultStep = [weak, review, waitForQueueClear, completion = std::move(completion)](
                          int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
        auto self = weak.lock();
        // Carries the status and error past the wait, so the completion and the log entry come
        // after it rather than when the reply arrives.
        auto finish = [status, review, error, completion] {
            if (completion)
                completion(status == 200);
            if (error)
                logError(
                    (review ? QStringLiteral("Error closing polling with review: ") : QStringLiteral("Error closing polling: "))
                    + error->description);
        };
        // With the service gone there is no state to wait on, but the caller still gets its
        // answer.
        if (!self) {
            finish();
            return;
        }
        // Skips the wait by acting as if the clear had come: with the flag set,
        // waitForQueueClear() goes straight to its completion and resets the flag afterwards. A
        // close with review does not take this shortcut.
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
        performApiRequest<OLEmptyCodable, OLPXPollingClosedRequest>(kSessionApi + QStringLiteral("pollingClosed"), kApi03, kPost,
                                                                    request, resultStep);
    }
}

// Blocks the calling thread, so it belongs on a request's background result step. It waits only
// when no clear has been recorded and no other wait is registered; otherwise the completion runs
// at once. The state lock is free during the wait, since processMessages() needs it to signal, and
// during the completion, which may call back into the service.
void OLMobileResponsesWebService::waitForQueueClear(const std::function<void()> &completion)
{
    std::shared_ptr<QueueClearWait> wait;
    {
        // The check and the registration share one hold of the lock, so a queue clear cannot slip
        // between them: it comes before and sets the flag, or after and finds the wait to signal.
        std::lock_guard lock(m_stateMutex);
        if (!m_queueClearSuspendOperation && !m_receivedQueueClear) {
            wait = std::make_shared<QueueClearWait>();
            m_queueClearSuspendOperation = wait;
        }
    }
    // With 40 steps of 0.125 seconds the limit is 5 seconds before OLClock's scaling. The result
    // is ignored, so a signal and a time-out go on in the same way.
    if (wait) {
        // Bounded by all the steps together; a queue clear that comes meanwhile ends the
        // wait when it arrives, not at the end of the step it arrived in.
        (void)wait->cleared.wait(OLClock::scaled(kQueueClearStepSeconds) * kQueueClearSteps);
        // Only the wait made here is removed; a different one in the field would stay. Once the
        // field is empty, a late queue clear sets the flag instead of signalling. The lock ends
        // with this block, before the completion runs.
        std::lock_guard lock(m_stateMutex);
        if (m_queueClearSuspendOperation == wait)
            m_queueClearSuspendOperation.reset();
    }
    if (completion)
        completion();
    // Comes after the completion, so a queue clear that arrived late does not stay recorded once
    // this close is done.
    std::lock_guard lock(m_stateMutex);
    m_receivedQueueClear = false;
}

// Sends the results and their display options for the current session. The poll state and the
// current question stay as they are; the completion gets true only for a 200.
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
        [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &) {
            if (completion)
                completion(status == 200);
        });
}

void OLMobileResponsesWebService::reviewCorrectAnswer(const OLQuestion &question, BoolCompletion completion)
{
    const std::optional<OLPXSession> session = currentSession();
    // A question that yields no request is treated like a missing session: nothing is sent and the
    // completion gets false.
    const auto request = session ? OLPXReviewCorrectAnswerRequest::fromQuestion(session->sessionId, question) : std::nullopt;
    if (!request) {
        if (completion)
            completion(false);
        return;
    }
    performApiRequest<OLEmptyCodable, OLPXReviewCorrectAnswerRequest>(
        kSessionApi + QStringLiteral("reviewCorrectAnswer"), kApi03, kPost, *request,
        [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &) {
            if (completion)
                completion(status == 200);
        });
}

// ---------------------------------------------------------------- intake and recovery

namespace {
// The kind a message is handled as: its type, or else (a message object made without
// one) the kind its class is.
OLAtmosphereMessageType deliveredKind(const OLAtmosphereMessage &message)
{
    switch (message.type()) {
    case OLAtmosphereMessageType::queueClear:
    case OLAtmosphereMessageType::response:
    case OLAtmosphereMessageType::clearResponse:
    case OLAtmosphereMessageType::participantConnectedToSession:
    case OLAtmosphereMessageType::participantLeftSession:
        return message.type();
    default:
        break;
    }
    // Reached only for a type outside the five above. A queue clear has no class test here, so it
    // is known by its type alone.
    if (dynamic_cast<const OLPXResponse *>(&message))
        return OLAtmosphereMessageType::response;
    if (dynamic_cast<const OLPXClearResponse *>(&message))
        return OLAtmosphereMessageType::clearResponse;
    if (dynamic_cast<const OLPXParticipantConnectedToSession *>(&message))
        return OLAtmosphereMessageType::participantConnectedToSession;
    if (dynamic_cast<const OLPXParticipantLeftSession *>(&message))
        return OLAtmosphereMessageType::participantLeftSession;
    // Neither type nor class matched, so the caller's default case drops the message.
    return message.type();
}
} // namespace

// Messages are handled in list order, and null entries are skipped. Apart from a queue clear, the
// chosen kind is confirmed by a cast, so a message whose type and class disagree is dropped rather
// than misread.
void OLMobileResponsesWebService::processMessages(const QList<OLAtmosphereMessagePtr> &messages, OLAtmosphereService &)
{
    for (const OLAtmosphereMessagePtr &message : messages) {
        if (!message)
            continue;
        // The type picks the one kind to try: a burst of a hundred thousand joins should not
        // test each against every other kind first.
        switch (deliveredKind(*message)) {
        case OLAtmosphereMessageType::queueClear: {
            // The other half of waitForQueueClear(). If a close is waiting, the signal wakes it
            // and the flag is left alone; if not, the flag records the clear for a close whose
            // reply is still on its way.
            std::lock_guard lock(m_stateMutex);
            if (m_queueClearSuspendOperation)
                m_queueClearSuspendOperation->cleared.signal();
            else
                m_receivedQueueClear = true;
            break;
        }
        case OLAtmosphereMessageType::response:
            if (auto response = std::dynamic_pointer_cast<OLPXResponse>(message)) {
                // Several keys are joined without a separator: A and C become AC, while a single
                // key is passed as it is. The point is looked at only when there is no key list,
                // and a response with neither posts nothing.
                std::shared_ptr<OLResponse> result;
                if (const auto &keys = response->responses())
                    result = std::make_shared<OLResponse>(response->deviceId(),
                                                          keys->size() == 1 ? keys->front() : keys->join(QString()));
                else if (response->pointResponse())
                    result = std::make_shared<OLResponse>(response->deviceId(), *response->pointResponse());
                if (result)
                    post(kNotificationMobileResponsesResponse, result);
            }
            break;
        case OLAtmosphereMessageType::clearResponse:
            if (auto cleared = std::dynamic_pointer_cast<OLPXClearResponse>(message))
                post(kNotificationMobileResponsesResponseCleared, cleared);
            break;
        case OLAtmosphereMessageType::participantConnectedToSession:
            if (auto joined = std::dynamic_pointer_cast<OLPXParticipantConnectedToSession>(message)) {
                // The count is published while the table is locked and the notification goes out
                // after the lock is released, so an observer can read the new number at once. One
                // notification is posted per join message.
                changeParticipants([&](OLConnectedParticipants &participants) { participants.insert(*joined); });
                post(kNotificationMobileResponsesConnectionCountUpdated);
            }
            break;
        case OLAtmosphereMessageType::participantLeftSession:
            if (auto left = std::dynamic_pointer_cast<OLPXParticipantLeftSession>(message)) {
                // Removal goes by device ID alone, and follows the same order: table, count, then
                // notification.
                changeParticipants([&](OLConnectedParticipants &participants) { participants.remove(left->deviceId()); });
                post(kNotificationMobileResponsesConnectionCountUpdated);
            }
            break;
        default:
            break;
        }
    }
}

void OLMobileResponsesWebService::atmosphereDisconnected() { handleServiceDisconnect(); }

// Only asks: the reply goes to the completion and the service's own table is not touched, unlike
// in reclaimOrphanedSession(). The list is empty on an error or a missing reply, and the error
// argument tells the first case from the second.
void OLMobileResponsesWebService::getConnectedParticipants(const QString &sessionId, ParticipantsCompletion completion)
{
    performApiRequest<OLPXGetParticipantsResponse, OLPXSessionId>(
        kSessionApi + QStringLiteral("getParticipants"), kApi03, kPost, OLPXSessionId(sessionId),
        [completion = std::move(completion)](int, const std::optional<OLPXGetParticipantsResponse> &reply,
                                             const std::optional<OLError> &error) {
            if (completion)
                completion(error || !reply ? QList<OLPXParticipantConnectedToSessionPtr>() : reply->participants, error);
        });
}

// Connects the channel again for the session still held as current, and does nothing without one.
// The outcome is told by notification only, as there is no completion. After a failed attempt this
// step leaves the disconnected-session fields as they were.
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
                // All three fields change in one hold of the lock, so a reader that takes it
                // cannot see a connected service with a disconnected session still on record. The
                // lock is released before the notification.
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

// Gives up on the lost session: the service is marked as not connected and the token refresh
// stopped before the rest of the state is cleared as an end that was not clean.
void OLMobileResponsesWebService::cleanupDisconnectedSession()
{
    setConnected(false);
    stopTokenRefresh();
    clearConnectedState(false);
}

// Takes over a session in a chain: fetch its participants, rebuild the table, make it the current
// session, connect the channel, close its poll, then announce the connection. The three requests
// start from one another's completions, which keeps them in order. A failed participants request
// ends the chain before any state is changed.
void OLMobileResponsesWebService::reclaimOrphanedSession(const OLPXActiveSession &orphan, BoolCompletion completion)
{
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLPXGetParticipantsResponse, OLPXSessionId>(
        kSessionApi + QStringLiteral("getParticipants"), kApi03, kPost, OLPXSessionId(orphan.sessionId),
        [weak, orphan, completion = std::move(completion)](int, const std::optional<OLPXGetParticipantsResponse> &reply,
                                                           const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (!self || error) {
                if (completion)
                    completion(false);
                return;
            }
            // Clearing and refilling are one change, so the published count goes from the old
            // total to the new one without showing zero in between. Without a reply the table is
            // left empty.
            self->changeParticipants([&](OLConnectedParticipants &participants) {
                participants.clear();
                if (reply) {
                    for (const auto &participant : reply->participants)
                        if (participant)
                            participants.insert(*participant);
                }
            });
            // Set without asking the server whether a poll is open; the close further down is
            // likewise sent in either case.
            self->setPolledQuestion(true);
            // The IDs and the course come from the orphan, but the start time and the name are
            // made from the present moment, not from when the session first began.
            OLPXSession session;
            session.sessionId = orphan.sessionId;
            session.webSocketUrl = self->socketUrl(orphan.sessionId);
            session.startTime = OLClock::now();
            session.pollingSessionId = orphan.pollingSessionId;
            session.sessionName = OLDate::formattedSessionName(OLClock::now());
            session.course = orphan.course;
            // Must precede the close below, which takes its session from currentSession() and
            // would report failure without one.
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
                    // The result of the close is ignored: the channel is up, so the session counts
                    // as reclaimed even if the close was refused. The disconnected-session record
                    // is dropped before observers hear of the connection.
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
