/*
 * Answers a presenter's REST calls by reading and changing one shared polling state. The
 * constructor binds routes to handlers; a handler parses the body, finds the session and then acts
 * on m_polling. Helpers that can fail return an empty result and fill an HttpResponse, which the
 * caller has to return at once. Socket traffic goes through the hub and generated answers through
 * the simulator, and both work on the same m_polling. Taking a session away follows a fixed order:
 * stop its simulator runs, end it in the hub, then remove it from the state.
 */
#include "PollingService.h"

#include "AutoParticipants.h"

#include "JsonBody.h"
#include "PollingFrame.h"
#include "PollingHub.h"
#include "PollingSimulator.h"
#include "StandinClock.h"
#include "StandinState.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QString kId = QStringLiteral("id");

// Success without data is still a JSON body, an empty object with status 200.
HttpResponse empty() { return HttpResponse::json(200, QJsonObject()); }

// The refusal form the clients read: a 400 whose body names the reason type.
HttpResponse badRequest(const char *type, const QString &message)
{
    HttpResponse response = HttpResponse::json(
        400, QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("error"), message}});
    response.setHeader("Content-Type", "application/json");
    return response;
}

std::optional<QJsonObject> bodyObject(const HttpRequest &request, HttpResponse *refusal)
{
    // The refusal is written only on failure, so a caller may look at it only when the returned
    // optional is empty.
    QString error;
    auto object = JsonBody::object(request.body, &error);
    if (!object)
        *refusal = HttpResponse::error(400, error);
    return object;
}

std::optional<QString> bodyId(const HttpRequest &request, HttpResponse *refusal, QJsonObject *body = nullptr)
{
    // Two different failures end here in the same way: a body that is not a JSON object and an
    // "id" that JsonBody::text rejects. Each puts its own 400 in the refusal and returns nothing.
    auto object = bodyObject(request, refusal);
    if (!object)
        return std::nullopt;
    QString error;
    auto id = JsonBody::text(*object, kId, &error);
    if (!id) {
        *refusal = HttpResponse::error(400, error);
        return std::nullopt;
    }
    // The parsed object is handed out only after the ID was accepted, so callers that need more
    // fields don't parse the body twice. On failure the caller's object stays as it was.
    if (body)
        *body = *object;
    return id;
}

} // namespace

// The hub takes a reference to m_polling and the simulator takes one to the hub as well, so the
// state must exist before the hub and the hub before the simulator. The routes registered below
// capture this, so the router may not outlive the service.
PollingService::PollingService(StandinState &state, RequestLog &log)
    : m_state(state), m_router(state), m_hub(std::make_unique<PollingHub>(m_polling, state, log)),
      m_simulator(std::make_unique<PollingSimulator>(m_polling, *m_hub))
{
    using C = Router::Context;
    const char *participantApi = "instructor-polling/legacy/participantApi/";
    const char *sessionApi = "instructor-polling/legacy/sessionApi/";
    // These two helpers capture local variables by reference and are therefore usable only inside
    // the constructor. The handlers given to add() run later and capture nothing but this.
    auto p = [&](const char *name) { return QByteArray(participantApi) + name; };
    auto s = [&](const char *name) { return QByteArray(sessionApi) + name; };

    add("POST", p("getOptions"), "03",
        [this](const C &, const QString &) { return HttpResponse::json(200, m_polling.config.options); });
    // A user without a default yields an empty string from value(), which is reported as 404
    // instead of as an empty ID.
    add("POST", p("getDefaultReservedSession"), "03", [this](const C &, const QString &user) {
        const QString id = m_polling.defaults.value(user);
        if (id.isEmpty())
            return HttpResponse::error(404, QStringLiteral("no default reserved session"));
        return HttpResponse::json(200, QJsonObject{{kId, id}});
    });
    add("POST", p("reservedSessionIds"), "03", [this](const C &, const QString &user) { return reservedIds(user); });
    add("POST", p("createReservedSessionId"), "03", [this](const C &c, const QString &user) { return createReserved(c, user); });
    add("POST", p("removeReservedSessionId"), "03", [this](const C &c, const QString &user) { return removeReserved(c, user); });
    add("POST", p("setDefaultReservedSession"), "03", [this](const C &c, const QString &user) { return setDefault(c, user); });
    // Clearing is repeatable: removing a key that isn't there changes nothing, and the reply is
    // the same 200.
    add("POST", p("clearDefaultReservedSession"), "03", [this](const C &, const QString &user) {
        m_polling.defaults.remove(user);
        return empty();
    });
    add("POST", s("activeList"), "03", [this](const C &, const QString &user) { return activeList(user); });
    add("POST", s("create"), "03", [this](const C &c, const QString &user) { return create(c, user); });
    add("POST", s("end"), "03", [this](const C &c, const QString &user) { return end(c, user); });
    add("POST", s("getParticipants"), "03", [this](const C &c, const QString &user) { return participants(c, user); });
    // Closing and reviewing share one method. The flag decides whether a "message" is demanded and
    // which kind is recorded.
    add("POST", s("pollingClosed"), "03", [this](const C &c, const QString &user) { return close(c, user, false); });
    add("POST", s("review"), "03", [this](const C &c, const QString &user) { return close(c, user, true); });
    add("POST", s("reviewResults"), "03",
        [this](const C &c, const QString &user) { return storeReview(c, user, QStringLiteral("reviewResults")); });
    add("POST", s("reviewCorrectAnswer"), "03",
        [this](const C &c, const QString &user) { return storeReview(c, user, QStringLiteral("reviewCorrectAnswer")); });
    // The open call carries "02", or "01" after a hot-spot image upload.
    for (const char *version : {"02", "01"}) {
        // This route bypasses add() because it needs the extra version test, so it repeats the
        // sign-in check itself. With sign-in switched off the user is an empty string, which works
        // because ownedSession() then doesn't compare owners.
        m_router.add({"PUT", QStringLiteral("instructor-polling/session/{}/presentation/polling"), QString::fromLatin1(version),
                      false,
                      [this](const C &c) {
                          HttpResponse refusal;
                          const auto user = m_polling.config.requireSignIn ? m_state.signedInUser(c.request)
                                                                           : std::optional<QString>(QString());
                          if (!user)
                              return HttpResponse::error(401, QStringLiteral("not signed in"));
                          return openPolling(c, *user);
                      },
                      // The first version that fits takes the request; a wrong one falls to "01".
                      version == QByteArray("02") ? std::function<bool(const HttpRequest &)>(
                          [](const HttpRequest &r) { return r.header("Api-Version").value_or(QByteArray()) == "02"; })
                                                  : std::function<bool(const HttpRequest &)>()});
    }
    add("GET", "instructor-polling/session/{}/presentation/polling", "01",
        [this](const C &c, const QString &user) { return currentQuestion(c, user); });
    // The clicker helper hands its receivers' presses to the session it joined; it holds
    // no presenter sign-in, so the route takes no REST headers and no cookie.
    m_router.add({"POST",
                  QStringLiteral("polling-server/legacy/clickerApi/responses"),
                  QString(),
                  false,
                  [this](const C &c) { return clickerResponses(c); },
                  {}});
    // The configured status scripts the outcome: 200 gives the empty success, while a value such
    // as 403 is returned as an error with that status. Nothing in the session state changes either
    // way.
    add("POST", "polling-server/continueSession", "03", [this](const C &, const QString &) {
        const int status = m_polling.config.continueSessionStatus;
        if (status != 200)
            return HttpResponse::error(status, QStringLiteral("session token refused by the control route"));
        return empty();
    });
}

PollingService::~PollingService() = default;

// Registers a handler behind a sign-in step, so that the handler receives a user ID and need not
// look at the credentials itself.
void PollingService::add(const char *method, const QByteArray &pattern, const char *version, Handler handler)
{
    m_router.add({method,
                  QString::fromLatin1(pattern),
                  QString::fromLatin1(version),
                  false,
                  [this, handler = std::move(handler)](const Router::Context &context) {
                      // The settings are read on each request, not at registration, so switching
                      // requireSignIn takes effect without adding the routes again.
                      QString user;
                      if (m_polling.config.requireSignIn) {
                          const auto signedIn = m_state.signedInUser(context.request);
                          if (!signedIn)
                              return HttpResponse::error(401, QStringLiteral("not signed in"));
                          user = *signedIn;
                      } else {
                          // Without compulsory sign-in a signed-in user still counts. Only a
                          // request without one falls back to the configured user, so that
                          // reservations and sessions have an owner name to be stored under.
                          user = m_state.signedInUser(context.request).value_or(m_state.config.signInUser);
                      }
                      return handler(context, user);
                  },
                  {}});
}

bool PollingService::takeUpgrade(const HttpRequest &request, QTcpSocket *socket) { return m_hub->takeUpgrade(request, socket); }

// The order runs from producer to store: the simulator stops first so that its timer can't queue
// more answers, then the hub lets go of its sockets, and the state both of them refer to is reset
// last.
void PollingService::reset()
{
    m_simulator->reset();
    m_hub->reset();
    m_polling.reset();
}

// An unknown session and one that belongs to somebody else give the same 404, so the reply doesn't
// tell them apart. Ownership counts only while sign-in is required; otherwise any user reaches any
// session.
PollingSession *PollingService::ownedSession(const QString &id, const QString &userId, HttpResponse *refusal)
{
    PollingSession *session = m_polling.session(id);
    if (!session || (m_polling.config.requireSignIn && session->userId != userId)) {
        *refusal = HttpResponse::error(404, QStringLiteral("no active session \"%1\"").arg(id));
        return nullptr;
    }
    return session;
}

PollingSession *PollingService::sessionOfBody(const Router::Context &context, const QString &userId, QJsonObject *body,
                                              HttpResponse *refusal)
{
    // If the ID can't be read, the refusal already holds the 400 from bodyId(). If it can,
    // ownedSession() may still fill in a 404, and a null result covers both cases.
    const auto id = bodyId(context.request, refusal, body);
    return id ? ownedSession(*id, userId, refusal) : nullptr;
}

HttpResponse PollingService::reservedIds(const QString &userId) const
{
    // Reservations are keyed by session ID with the user as the value, so one user's IDs are found
    // by walking through the whole map.
    QJsonArray ids;
    for (auto it = m_polling.reserved.constBegin(); it != m_polling.reserved.constEnd(); ++it) {
        if (it.value() == userId)
            ids.append(it.key());
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("ids"), ids}});
}

// Checks the form of the ID, then a foreign reservation, then a foreign active session, and the
// user's limit last. The first failing check determines the reason type the client gets, so
// changing the order changes replies.
HttpResponse PollingService::createReserved(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    const auto id = bodyId(context.request, &refusal);
    if (!id)
        return refusal;
    if (!PollingState::validSessionId(*id))
        return badRequest("VALIDATION_ERROR", QStringLiteral("a session ID is 1 to 64 letters, digits, \"-\" or \"_\""));
    // A reservation the same user already holds is let through, which makes a repeated request
    // succeed.
    const auto holder = m_polling.reserved.constFind(*id);
    if (holder != m_polling.reserved.constEnd() && holder.value() != userId)
        return badRequest("SESSION_NOT_AVAILABLE", QStringLiteral("\"%1\" is reserved by another presenter").arg(*id));
    const PollingSession *active = m_polling.session(*id);
    // This compares owners even when sign-in isn't required, unlike ownedSession(). The user's own
    // running session doesn't prevent reserving its ID.
    if (active && active->userId != userId)
        return badRequest("SESSION_IN_USE", QStringLiteral("\"%1\" is in use").arg(*id));
    // A limit of 0 or less means no limit. With a limit of 3 and three IDs held, a fourth is
    // refused because 3 >= 3, but asking again for one of the three passes since it adds nothing
    // to the count.
    if (m_polling.config.reservationLimit > 0 && m_polling.reserved.value(*id) != userId
        && int(std::count(m_polling.reserved.cbegin(), m_polling.reserved.cend(), userId)) >= m_polling.config.reservationLimit)
        return badRequest("OVER_LIMIT_ERROR",
                          QStringLiteral("at most %1 reserved session IDs").arg(m_polling.config.reservationLimit));
    m_polling.reserved.insert(*id, userId);
    return empty();
}

HttpResponse PollingService::removeReserved(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    const auto id = bodyId(context.request, &refusal);
    if (!id)
        return refusal;
    // An ID reserved by another user is reported as not reserved, exactly like one nobody holds.
    if (m_polling.reserved.value(*id) != userId)
        return HttpResponse::error(404, QStringLiteral("\"%1\" is not reserved").arg(*id));
    m_polling.reserved.remove(*id);
    // A default has to be one of the user's reservations, as setDefault() demands. Dropping it
    // together with the reservation keeps getDefaultReservedSession from returning an ID that is
    // no longer held.
    if (m_polling.defaults.value(userId) == *id)
        m_polling.defaults.remove(userId);
    return empty();
}

HttpResponse PollingService::setDefault(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    const auto id = bodyId(context.request, &refusal);
    if (!id)
        return refusal;
    // Insisting on an existing reservation here is the other half of the rule that
    // removeReserved() keeps.
    if (m_polling.reserved.value(*id) != userId)
        return HttpResponse::error(404, QStringLiteral("\"%1\" is not reserved").arg(*id));
    // There is one default per user, so a new one replaces the former.
    m_polling.defaults.insert(userId, *id);
    return empty();
}

HttpResponse PollingService::activeList(const QString &userId) const
{
    QJsonArray sessions;
    for (const PollingSession &session : m_polling.sessions) {
        // Without compulsory sign-in the list holds the sessions of all users, matching what
        // ownedSession() lets a caller reach.
        if (m_polling.config.requireSignIn && session.userId != userId)
            continue;
        // A session whose socket was never opened isn't an orphan, only one that had a socket and
        // has none now. With socketsOpened at 0 this is false; with 1 and no presenter connected
        // it is true. The session's own flag can force the orphaned state in addition.
        const bool orphaned = !m_hub->presenterConnected(session.id) && session.socketsOpened > 0;
        QJsonObject entry{
            {kId, session.id},
            {QStringLiteral("currentState"), session.question ? QStringLiteral("POLLING") : QStringLiteral("IDLE")},
            {QStringLiteral("isOrphaned"), orphaned || session.orphaned},
            {QStringLiteral("apiVersion"), QStringLiteral("03")},
            {QStringLiteral("pollingSessionId"), session.pollingSessionId},
            {QStringLiteral("webSocketUrl"), QStringLiteral("ws://127.0.0.1:%1/polling-server/legacy/pollingPresenter/%2")
                                                 .arg(m_state.ports.value(QStringLiteral("polling")))
                                                 .arg(session.id)}};
        if (orphaned || session.orphaned) {
            // Orphaned sessions are discarded 15 minutes after the presenter left.
            const QDateTime cleanUp = QDateTime::fromMSecsSinceEpoch(session.lastActivity, Qt::UTC).addSecs(900);
            // The offset is fixed text and is right only because the time was built in UTC above.
            // Last activity at 12:00:00.000 gives a time of 12:15:00.000 followed by +0000.
            entry.insert(QStringLiteral("cleanUpTime"),
                         cleanUp.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000"));
        }
        sessions.append(entry);
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("sessions"), sessions}});
}

// All checks come before the first change, so a refused request leaves a running session under the
// same ID untouched.
HttpResponse PollingService::create(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    const auto body = bodyObject(context.request, &refusal);
    if (!body)
        return refusal;
    QString error;
    std::optional<QString> fields[5];
    // The positions matter, because the fields are read by index further down: 0 is the ID, 1 the
    // message, 2 the course and 3 the polling session. The fifth must pass the text check as well,
    // though its value isn't kept.
    const char *names[5] = {"id", "message", "courseId", "pollingSessionId", "questionListId"};
    for (int i = 0; i < 5; ++i) {
        fields[i] = JsonBody::text(*body, QString::fromLatin1(names[i]), &error);
        if (!fields[i])
            return HttpResponse::error(400, error);
    }
    if (!body->value(QStringLiteral("options")).isObject())
        return HttpResponse::error(400, QStringLiteral("\"options\" must be an object"));
    // An empty ID lets the service choose one, as the real service does.
    const QString id = fields[0]->isEmpty() ? m_polling.newSessionId() : *fields[0];
    if (!PollingState::validSessionId(id))
        return badRequest("VALIDATION_ERROR", QStringLiteral("a session ID is 1 to 64 letters, digits, \"-\" or \"_\""));
    // An unreserved ID gives an empty holder and is open to everyone. A reserved one may be used
    // only by the user who holds it.
    const QString holder = m_polling.reserved.value(id);
    if (!holder.isEmpty() && holder != userId)
        return badRequest("SESSION_NOT_AVAILABLE", QStringLiteral("\"%1\" is reserved by another presenter").arg(id));
    // A foreign session under this ID is answered with SESSION_NOT_AVAILABLE, whereas
    // createReserved() answers SESSION_IN_USE for the same situation. Clients that read the type
    // see the difference.
    if (const PollingSession *active = m_polling.session(id)) {
        if (active->userId != userId)
            return badRequest("SESSION_NOT_AVAILABLE", QStringLiteral("\"%1\" is in use").arg(id));
        // The same presenter starting again under the same ID replaces the old session.
        m_simulator->stopSession(id);
        // The hub is told while the old session still exists and before the new one is stored, so
        // the old socket isn't carried over into the new session.
        m_hub->endSession(id);
        m_polling.sessions.remove(id);
    }
    PollingSession session;
    session.id = id;
    session.userId = userId;
    session.message = *fields[1];
    session.courseId = *fields[2];
    session.pollingSessionId = *fields[3];
    session.options = body->value(QStringLiteral("options")).toObject();
    session.createdAt = StandinClock::now();
    // Activity starts at the creation time, which gives activeList() a starting point for the
    // clean-up time before anything else has happened.
    session.lastActivity = session.createdAt.toMSecsSinceEpoch();
    m_polling.sessions.insert(id, session);
    m_polling.lastCreated = id;
    return HttpResponse::json(200, QJsonObject{{kId, id},
                                               {QStringLiteral("webSocketUrl"),
                                                QStringLiteral("ws://127.0.0.1:%1/polling-server/legacy/pollingPresenter/%2")
                                                    .arg(m_state.ports.value(QStringLiteral("polling")))
                                                    .arg(id)}});
}

HttpResponse PollingService::end(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    PollingSession *session = sessionOfBody(context, userId, nullptr, &refusal);
    if (!session)
        return refusal;
    // The ID is copied because the session it belongs to is removed below, while the ID is still
    // needed for the calls up to and including that removal.
    const QString id = session->id;
    m_simulator->stopSession(id);
    m_hub->endSession(id);
    m_polling.sessions.remove(id);
    return empty();
}

HttpResponse PollingService::participants(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    PollingSession *session = sessionOfBody(context, userId, nullptr, &refusal);
    if (!session)
        return refusal;
    QJsonArray list;
    // The stored join messages are returned as they are, so a participant shows the fields it
    // joined with. A session nobody joined gives an empty array, not an error.
    for (const QJsonObject &participant : session->participants)
        list.append(participant);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("participants"), list}});
}

HttpResponse PollingService::close(const Router::Context &context, const QString &userId, bool review)
{
    HttpResponse refusal;
    QJsonObject body;
    PollingSession *session = sessionOfBody(context, userId, &body, &refusal);
    if (!session)
        return refusal;
    // Only closing needs a "message" text; a review request passes without one.
    if (!review && !body.value(QStringLiteral("message")).isString())
        return HttpResponse::error(400, QStringLiteral("\"message\" must be text"));
    // The kind is written into the client's own body before storing and replaces a "kind" the
    // client may have sent. The number of stored entries also matters, since openPolling() derives
    // a run argument from it.
    body.insert(QStringLiteral("kind"), review ? QStringLiteral("review") : QStringLiteral("pollingClosed"));
    session->closes.append(body);
    // Without a question the session is listed as IDLE and currentQuestion() answers 404. Closing
    // when no question is open is accepted and still recorded.
    session->question.reset();
    if (m_polling.config.sendQueueClear)
        m_hub->sendQueueClear(session->id);
    return empty();
}

HttpResponse PollingService::storeReview(const Router::Context &context, const QString &userId, const QString &kind)
{
    HttpResponse refusal;
    QJsonObject body;
    PollingSession *session = sessionOfBody(context, userId, &body, &refusal);
    if (!session)
        return refusal;
    // Only reviewResults has a required field. For reviewCorrectAnswer the body is stored without
    // further checks.
    if (kind == QLatin1String("reviewResults") && !body.value(QStringLiteral("values")).isArray())
        return HttpResponse::error(400, QStringLiteral("\"values\" must be an array"));
    // The body is nested instead of merged, so its own keys can't collide with "kind". The open
    // question is left alone.
    session->reviews.append(QJsonObject{{QStringLiteral("kind"), kind}, {QStringLiteral("body"), body}});
    return empty();
}

HttpResponse PollingService::openPolling(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    // The session comes from the path here, not from the body, so a wrong session is answered with
    // 404 even if the body is unreadable.
    PollingSession *session = ownedSession(context.params.value(0), userId, &refusal);
    if (!session)
        return refusal;
    const auto body = bodyObject(context.request, &refusal);
    if (!body)
        return refusal;
    const QJsonValue question = body->value(QStringLiteral("question"));
    if (!question.isObject())
        return HttpResponse::error(400, QStringLiteral("\"question\" must be an object"));
    // The question must be stored before the simulator starts, because a run without explicit
    // choices takes its keys from the session's question. A question that is still open is simply
    // replaced.
    session->question = question.toObject();
    // Participants who answer by themselves, when the command line asked for them.
    if (const int devices = m_state.config.simulatedParticipants; devices > 0) {
        QString error;
        // The third argument is true while fewer participants than devices are known: with 30
        // devices, true at 0 participants and false at 30. The last one is the number of closes
        // plus one, so 1 for the first question and 3 after two closes. A run that is refused
        // doesn't fail the request, since the question is already open.
        m_simulator->start(session->id,
                           AutoParticipants::runFor(*session->question, devices, session->participants.size() < devices,
                                                    quint32(session->closes.size() + 1)),
                           &error);
    }
    return empty();
}

HttpResponse PollingService::currentQuestion(const Router::Context &context, const QString &userId)
{
    HttpResponse refusal;
    PollingSession *session = ownedSession(context.params.value(0), userId, &refusal);
    if (!session)
        return refusal;
    // An existing session without a question gives 404 too, with a text different from that of an
    // unknown session.
    if (!session->question)
        return HttpResponse::error(404, QStringLiteral("no question is open"));
    return HttpResponse::json(200, *session->question);
}

// Turns receiver presses into the same RESPONSE messages that the simulator produces and passes
// them to the hub. No user is involved, so the session ID alone selects the target.
HttpResponse PollingService::clickerResponses(const Router::Context &context)
{
    HttpResponse refusal;
    const auto body = bodyObject(context.request, &refusal);
    if (!body)
        return refusal;
    QString error;
    const auto id = JsonBody::text(*body, QStringLiteral("sessionId"), &error);
    if (!id)
        return HttpResponse::error(400, error);
    if (!m_polling.session(*id))
        return HttpResponse::error(404, QStringLiteral("no active session %1").arg(*id));
    const QJsonValue presses = body->value(QStringLiteral("presses"));
    if (!presses.isArray() || presses.toArray().isEmpty())
        return HttpResponse::error(400, QStringLiteral("\"presses\" must be a non-empty array"));
    // Messages are collected first and queued only after the last press was checked. One bad press
    // therefore refuses the whole request and none of the others is sent.
    QList<QString> messages;
    for (const QJsonValue press : presses.toArray()) {
        const QJsonObject object = press.toObject();
        const QJsonValue device = object.value(QStringLiteral("deviceId"));
        const QJsonValue keys = object.value(QStringLiteral("responses"));
        // A value that isn't an array becomes an empty list here, so isArray() has to be tested
        // separately below. An empty "responses" array passes that test and is forwarded; an entry
        // that isn't an object fails on its missing device ID.
        const QJsonArray keyList = keys.toArray();
        if (!device.isString() || device.toString().isEmpty() || !keys.isArray()
            || std::any_of(keyList.cbegin(), keyList.cend(), [](const QJsonValue &key) { return !key.isString(); }))
            return HttpResponse::error(400, QStringLiteral("a press is {\"deviceId\": text, \"responses\": [texts]}"));
        messages.append(PollingFrame::compactJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("RESPONSE")},
                                                              {QStringLiteral("deviceId"), device},
                                                              {QStringLiteral("elapsedTime"), 0},
                                                              {QStringLiteral("responses"), keyList}}));
    }
    // All presses go to the hub in one call, which may split them into several bundles; the reply
    // names the one ID it returns.
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("bundleId"), m_hub->enqueue(*id, messages)}});
}
