/*
 * Handles sign-in, token refresh and the session state of the mobile-response service.
 * authenticate() asks the account server, then marks the service connected, starts the refresh
 * timer and loads the session options before it reports success; signOut() ends the session and
 * the refresh. A refresh answered with 401 leads to handleServiceDisconnect(). Session state is
 * guarded by m_stateMutex and the participant table by m_threadLock. Instances must come from
 * create(), which also makes the service the delegate of its channel.
 */
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebServicePrivate.h"

using namespace OLMobileResponsesDetail;

namespace {

// Created on first use and never deleted, so it still exists for code that runs while static
// objects are being destroyed.
OLSharedClient<OLMobileResponsesWebService> &shared()
{
    static auto *client = new OLSharedClient<OLMobileResponsesWebService>(
        [] { return OLMobileResponsesWebService::create(OLServerURLs::pollingServerURL()); });
    return *client;
}

// The region change and the gateway's sign-out reach this service through these hooks.
const bool kHooksInstalled = [] {
    // Both handlers look up sharedInstance() when called. They therefore reach an instance set
    // later, and none has to be built during static initialisation.
    OLMobileResponsesHooks::setRepointHandler(
        [](const QString &url) { OLMobileResponsesWebService::sharedInstance()->setBaseServiceURL(url); });
    OLMobileResponsesHooks::setClearLastRunSessionHandler(
        [] { OLMobileResponsesWebService::sharedInstance()->setLastRunSession(std::nullopt); });
    return true;
}();
} // namespace

// The delegate cannot be set here, because a weak pointer to the service needs the shared_ptr that
// exists only after construction.
OLMobileResponsesWebService::OLMobileResponsesWebService(const QString &baseServiceURL)
    : OLBaseAPIWebService(baseServiceURL), m_atmosphereService(OLAtmosphereService::create())
{}

OLMobileResponsesWebService::~OLMobileResponsesWebService()
{
    // No lock is needed: the last owner is gone, and the timer's callback holds the service
    // weakly.
    if (m_refreshTokenTimer)
        m_refreshTokenTimer->invalidate();
}

std::shared_ptr<OLMobileResponsesWebService> OLMobileResponsesWebService::create(const QString &baseServiceURL)
{
    (void)kHooksInstalled;
    std::shared_ptr<OLMobileResponsesWebService> service(new OLMobileResponsesWebService(baseServiceURL));
    // The service owns the channel, so a strong pointer back would keep both alive for good.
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
    // Posted after the lock is released, since an observer that reads polledQuestion() takes the
    // same mutex.
    post(kNotificationMobileResponsesPolledQuestionChanged);
}

// Returns a copy, which the caller can use without the lock but which does not follow later
// changes.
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

// Reads an atomic counter, so callers do not wait for m_threadLock as connectedParticipant() does.
int OLMobileResponsesWebService::connectedParticipantCount() const { return m_connectedParticipantCount.load(); }

std::optional<OLConnectedParticipants::Participant> OLMobileResponsesWebService::connectedParticipant(const QString &deviceId) const
{
    std::lock_guard lock(m_threadLock);
    return m_connectedParticipants.participant(deviceId);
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

// Tells whether a session is set, whereas connected() tells whether sign-in succeeded. After
// authenticate() and with no session yet, connected() is true and this is false.
bool OLMobileResponsesWebService::isConnected() const { return currentSession().has_value(); }

bool OLMobileResponsesWebService::isTokenRefreshRunning() const
{
    std::lock_guard lock(m_stateMutex);
    return m_refreshTokenTimer != nullptr;
}

QString OLMobileResponsesWebService::socketUrl(const QString &sessionId) const
{
    // The id becomes part of a path, where a raw slash in it would start a new segment, so it is
    // encoded first.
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
    // A pending sign-in does not keep the service alive. If it is gone when the reply comes, the
    // completion still gets false, so the caller is not left waiting.
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    OLAccountServerWebService::sharedInstance()->authenticate([weak, completion = std::move(completion)](bool authenticated) {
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
            // From here the worker holds the service strongly until the options are in. The
            // refresh starts before the blocking call, so a slow reply does not delay it, and the
            // completion comes last, when m_sessionOptions is already set. On success it runs on
            // this worker, on failure in the account server's callback.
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

// Blocks until the reply arrives, so it must not run on the thread that delivers replies. Both
// sides share the Wait object, which keeps the semaphore valid for a callback still inside
// signal() when this function returns. Without a reply value the caller gets default options and
// no error.
OLPXSessionOptions OLMobileResponsesWebService::getSessionOptions()
{
    struct Wait {
        OLSemaphore done{0};
        OLPXSessionOptions result;
    };
    auto wait = std::make_shared<Wait>();
    performApiRequest<OLPXSessionOptions>(
        kParticipantApi + QStringLiteral("getOptions"), kApi03, kPost,
        [wait](int, const std::optional<OLPXSessionOptions> &reply, const std::optional<OLError> &) {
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
    // The empty function says that nobody waits for the outcome.
    endSession(std::function<void(bool)>());
    stopTokenRefresh();
}

void OLMobileResponsesWebService::startTokenRefresh()
{
    std::shared_ptr<OLTimer> timer;
    {
        std::lock_guard lock(m_stateMutex);
        // A repeated sign-in keeps the running timer instead of adding a second one.
        if (m_refreshTokenTimer)
            return;
        std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
        // Filled once schedule() has returned, so that the callback can pass its own timer to
        // timerFired() for comparison without owning it.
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
    // Carries the timer along: if the refresh is stopped before this turn comes, timerFired() sees
    // that it is no longer the current one and sends nothing.
    OLQueue::main()->async([weak, timer] {
        if (auto self = weak.lock())
            self->timerFired(timer);
    });
}

// Clearing the member under the lock is what turns away a firing already queued; the timer itself
// is invalidated after the lock is released.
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
        // The null test is needed as well: after a stop both the expired timer and the member can
        // be null, and they would compare equal.
        if (!timer || timer != m_refreshTokenTimer)
            return;
    }
    std::weak_ptr<OLMobileResponsesWebService> weak = weak_from_this();
    performApiRequest<OLEmptyCodable>(
        QStringLiteral("polling-server/continueSession"), kApi03, kPost,
        [weak](int status, const std::optional<OLEmptyCodable> &, const std::optional<OLError> &error) {
            auto self = weak.lock();
            if (!self)
                return;
            // HTTP 401 means that the sign-in is no longer accepted, so the service disconnects.
            // Other errors are just logged, and the repeating timer tries again at its next turn.
            if (status == 401)
                self->handleServiceDisconnect();
            if (error)
                logError(QStringLiteral("Mobile Responses refresh token failed with error: ") + error->description);
        });
}

// A single refresh for a caller who wants the result, independent of the timer. A 401 is reported
// as false and does not disconnect the service, unlike in timerFired(). Status 200 without an
// error gives true, 500 with an error gives false, and 401 gives false even if no error object
// came with it.
void OLMobileResponsesWebService::refreshToken(BoolCompletion completion)
{
    performApiRequest<OLEmptyCodable>(QStringLiteral("polling-server/continueSession"), kApi03, kPost,
                                      [completion = std::move(completion)](int status, const std::optional<OLEmptyCodable> &,
                                                                           const std::optional<OLError> &error) {
                                          // A refresh that failed in any way is no success, even when it was not a 401.
                                          if (completion)
                                              completion(status != 401 && !error);
                                          if (error)
                                              logError(QStringLiteral("Mobile Responses refresh token failed with error: ")
                                                       + error->description);
                                      });
}
