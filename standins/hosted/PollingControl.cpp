/*
 * Serves the control routes that seed polling sessions, play the part of their devices and disturb
 * their connection. handle picks a route by method and path; routes that act on a session first
 * call target, which finds it or prepares the refusal. Sessions, reservations and configuration
 * live in the service's state, which the routes share, while frames go out through the hub. The
 * handlers here check their fields before they change state or send, so a 400 from them leaves
 * things as they were.
 */
#include "PollingControl.h"

#include "JsonBody.h"
#include "PollingFrame.h"
#include "PollingHub.h"
#include "PollingService.h"
#include "PollingSimulator.h"
#include "StandinClock.h"
#include "StandinState.h"

#include <QJsonArray>

#include <cmath>

namespace {

HttpResponse ok() { return HttpResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}}); }

// JSON numbers arrive as doubles, so 3.0 passes as 3, while 2.5 and the text "3" fail. Both bounds
// are included. A value that passes fits an int, which lets callers use toInt afterwards without
// hitting its default.
bool isInt(const QJsonValue &value, int low, int high)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    return std::isfinite(d) && d == std::floor(d) && d >= low && d <= high;
}

// An absent key gives the fallback, and a text is returned even when empty. Anything else, null
// included, sets the error and gives nullopt. The error is left alone on success, so a caller can
// read several keys and test the results together.
std::optional<QString> optionalText(const QJsonObject &body, const QString &key, const QString &fallback, QString *error)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" must be text").arg(key);
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

HttpResponse PollingControl::handle(const HttpRequest &request, const QJsonObject &body)
{
    const QByteArray &method = request.method;
    // sizeof counts the closing zero, so 9 - 1 = 8 characters are dropped and "polling/state"
    // becomes "state". The prefix itself is not compared, so the caller must pass on only paths
    // that start with it.
    const QString path = request.routePath().mid(int(sizeof("polling/")) - 1);
    // The comparison is exact and respects case. A trailing slash makes no difference, because
    // routePath is joined from segments without empty ones.
    auto is = [&](const char *m, const char *p) { return method == m && path == QLatin1String(p); };
    PollingHub &hub = m_service.hub();
    // Filled by target only when it returns null, so it is read only on that path.
    HttpResponse refusal;

    if (is("GET", "state"))
        return HttpResponse::json(200, stateJson());
    if (is("POST", "config"))
        return setConfig(body);
    if (is("GET", "config"))
        return HttpResponse::json(200, m_service.state().config.toJson());
    if (is("POST", "sessions"))
        return seedSession(body);
    if (is("POST", "reserved"))
        return seedReserved(body);
    if (is("POST", "join"))
        return join(body);
    if (is("POST", "leave"))
        return leave(body);
    if (is("POST", "respond"))
        return respond(body);
    if (is("POST", "simulate")) {
        PollingSession *session = target(body, &refusal);
        if (!session)
            return refusal;
        QString error;
        // The simulator checks the rest of the body itself; its error text becomes the 400.
        const auto id = m_service.simulator().start(session->id, body, &error);
        if (!id)
            return HttpResponse::error(400, error);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("runId"), *id}});
    }
    if (is("GET", "simulate")) {
        const QString id = request.queryValue(QStringLiteral("runId")).value_or(QString());
        // A missing runId skips the conversion, so valid stays true and the simulator is asked
        // with 0. An explicit "0" therefore means the same as leaving it out.
        bool valid = true;
        const int runId = id.isEmpty() ? 0 : id.toInt(&valid);
        if (!valid || runId < 0)
            return HttpResponse::error(400, QStringLiteral("\"runId\" must be a positive integer"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("runs"), m_service.simulator().runs(runId)}});
    }
    if (is("POST", "messages"))
        return messages(body);
    if (is("POST", "resend")) {
        PollingSession *session = target(body, &refusal);
        if (!session)
            return refusal;
        QString error;
        const auto bundleId = optionalText(body, QStringLiteral("bundleId"), QString(), &error);
        if (!bundleId)
            return HttpResponse::error(400, error);
        // The request may name no bundle, in which case an empty ID goes to the hub. The reply
        // therefore reports the ID the hub writes here and not the one from the request.
        QString sent;
        // A single false covers both causes, so the text names both. Here a missing socket is a
        // 404, while the other routes that report one use 409.
        if (!hub.resend(session->id, *bundleId, &sent))
            return HttpResponse::error(404, QStringLiteral("no such bundle, or no presenter socket"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("bundleId"), sent}});
    }
    if (is("POST", "raw"))
        return raw(body);
    // The two routes differ only in the frame the hub sends, so they share the session lookup and
    // the 409.
    if (is("POST", "socketOpen") || is("POST", "socketDenied")) {
        PollingSession *session = target(body, &refusal);
        if (!session)
            return refusal;
        const bool sent =
            path == QLatin1String("socketOpen") ? hub.sendSocketOpen(session->id) : hub.sendSocketDenied(session->id);
        return sent ? ok() : HttpResponse::error(409, QStringLiteral("no presenter socket"));
    }
    if (is("POST", "queueClear")) {
        PollingSession *session = target(body, &refusal);
        if (!session)
            return refusal;
        // Nothing is read back from this call, so the reply is 200 as soon as the session is
        // found.
        hub.sendQueueClear(session->id);
        return ok();
    }
    if (is("POST", "drop"))
        return drop(body);
    if (is("GET", "frames")) {
        // A missing filter becomes an empty text. Only direction is checked against known words;
        // the session ID and type go to the hub as given.
        auto q = [&](const char *key) { return request.queryValue(QLatin1String(key)).value_or(QString()); };
        const QString direction = q("direction");
        if (!direction.isEmpty() && direction != QLatin1String("in") && direction != QLatin1String("out"))
            return HttpResponse::error(400, QStringLiteral("\"direction\" must be in or out"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("frames"), hub.frames(q("sessionId"), direction, q("type"))}});
    }
    if (is("DELETE", "frames")) {
        hub.clearFrames();
        return ok();
    }
    if (is("GET", "sockets"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("sockets"), hub.sockets()}});
    // A known path with the wrong method also ends here, so it gets a 404 and not a 405.
    return HttpResponse::error(404,
                               QStringLiteral("no control route %1 /%2").arg(QString::fromLatin1(method), request.routePath()));
}

// Finds the session a request is about. On null the refusal holds the reply to send, 400 for a
// wrongly typed ID and 404 for one that is not found. The caller does not own the pointer: join
// and leave write through it to change the session's participants.
PollingSession *PollingControl::target(const QJsonObject &body, HttpResponse *refusal)
{
    const QJsonValue given = body.value(QStringLiteral("sessionId"));
    if (!given.isUndefined() && !given.isString()) {
        *refusal = HttpResponse::error(400, QStringLiteral("\"sessionId\" must be text"));
        return nullptr;
    }
    // Only an absent sessionId falls back to the hub's current session. An explicit empty text is
    // looked up as given.
    const QString id = given.isString() ? given.toString() : m_service.hub().currentSessionId();
    PollingSession *session = m_service.state().session(id);
    if (!session)
        *refusal = HttpResponse::error(404, id.isEmpty() ? QStringLiteral("no active session")
                                                         : QStringLiteral("no active session \"%1\"").arg(id));
    return session;
}

// Applies a partial update. The changes collect in a copy that replaces the shared configuration
// only after the last check, so one bad key among several good ones changes nothing. Keys that are
// absent keep their value, and unknown keys are ignored.
HttpResponse PollingControl::setConfig(const QJsonObject &body)
{
    PollingConfig next = m_service.state().config;
    struct BoolKey {
        const char *key;
        bool PollingConfig::*field;
    };
    // Pairs each JSON key with the member it sets, so another switch needs only a row here besides
    // its field in PollingConfig.
    static const BoolKey bools[] = {{"sendSocketOpen", &PollingConfig::sendSocketOpen},
                                    {"sendQueueClear", &PollingConfig::sendQueueClear},
                                    {"socketDenied", &PollingConfig::socketDenied},
                                    {"resendUnacked", &PollingConfig::resendUnacked},
                                    {"requireSignIn", &PollingConfig::requireSignIn}};
    for (const BoolKey &entry : bools) {
        const QJsonValue value = body.value(QLatin1String(entry.key));
        if (value.isUndefined())
            continue;
        if (!value.isBool())
            return HttpResponse::error(400, QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(entry.key)));
        next.*entry.field = value.toBool();
    }
    struct IntKey {
        const char *key;
        int PollingConfig::*field;
        int low;
        int high;
    };
    // The bounds are inclusive and also appear in the error text. refuseUpgradeCount may be -1,
    // the value set further down to refuse without a limit.
    static const IntKey ints[] = {{"refuseUpgradeStatus", &PollingConfig::refuseUpgradeStatus, 0, 599},
                                  {"refuseUpgradeCount", &PollingConfig::refuseUpgradeCount, -1, 1000000},
                                  {"continueSessionStatus", &PollingConfig::continueSessionStatus, 100, 599},
                                  {"bundleSize", &PollingConfig::bundleSize, 1, 10000},
                                  {"reservationLimit", &PollingConfig::reservationLimit, 0, 100000},
                                  {"frameAfterOpenChars", &PollingConfig::frameAfterOpenChars, 0, 64 * 1024 * 1024}};
    for (const IntKey &entry : ints) {
        const QJsonValue value = body.value(QLatin1String(entry.key));
        if (value.isUndefined())
            continue;
        if (!isInt(value, entry.low, entry.high))
            return HttpResponse::error(400, QStringLiteral("\"%1\" must be an integer from %2 to %3")
                                                .arg(QLatin1String(entry.key))
                                                .arg(entry.low)
                                                .arg(entry.high));
        next.*entry.field = value.toInt();
    }
    // The table admits 0 to 599, and this closes the gap in between: 0 and 404 pass, 200 does not.
    // It has to follow the loop, which puts the given value into next.
    if (next.refuseUpgradeStatus != 0 && next.refuseUpgradeStatus < 300)
        return HttpResponse::error(400, QStringLiteral("\"refuseUpgradeStatus\" must be 0 or a status from 300"));
    // A new refusal status without a count refuses every upgrade.
    if (body.contains(QStringLiteral("refuseUpgradeStatus")) && !body.contains(QStringLiteral("refuseUpgradeCount")))
        next.refuseUpgradeCount = -1;
    // The given object replaces the old options whole; keys it leaves out are gone, not merged. A
    // null counts as present and is refused.
    if (body.contains(QStringLiteral("options"))) {
        if (!body.value(QStringLiteral("options")).isObject())
            return HttpResponse::error(400, QStringLiteral("\"options\" must be an object"));
        next.options = body.value(QStringLiteral("options")).toObject();
    }
    m_service.state().config = next;
    return HttpResponse::json(200, next.toJson());
}

// Creates a session under an ID chosen by the caller, or replaces the one that has it. Only "id"
// is required; the other members have fallbacks.
HttpResponse PollingControl::seedSession(const QJsonObject &body)
{
    QString error;
    const auto id = JsonBody::text(body, QStringLiteral("id"), &error);
    if (!id)
        return HttpResponse::error(400, error);
    if (!PollingState::validSessionId(*id))
        return HttpResponse::error(400, QStringLiteral("a session ID is 1 to 64 letters, digits, \"-\" or \"_\""));
    PollingSession session;
    session.id = *id;
    // The three results are tested together, so with several wrong the text is that of the last
    // one read: if both userId and courseId are numbers, the error names courseId.
    const auto user = optionalText(body, QStringLiteral("userId"), QStringLiteral("instructor-1"), &error);
    const auto results = optionalText(body, QStringLiteral("pollingSessionId"), StandinState::newId(), &error);
    const auto course = optionalText(body, QStringLiteral("courseId"), QString(), &error);
    if (!user || !results || !course)
        return HttpResponse::error(400, error);
    const QJsonValue orphaned = body.value(QStringLiteral("orphaned"));
    if (!orphaned.isUndefined() && !orphaned.isBool())
        return HttpResponse::error(400, QStringLiteral("\"orphaned\" must be true or false"));
    session.userId = *user;
    session.pollingSessionId = *results;
    session.courseId = *course;
    session.orphaned = orphaned.toBool(false);
    // The options are taken from the configuration at this moment, so tests that need special
    // options must set them through setConfig before seeding.
    session.options = m_service.state().config.options;
    session.createdAt = StandinClock::now();
    // Derived from createdAt instead of a second clock reading, so both fields start at the same
    // instant.
    session.lastActivity = session.createdAt.toMSecsSinceEpoch();
    // The earlier session with this ID must end before the insert. In the other order the call,
    // which knows only the ID, would be aimed at the session just added.
    m_service.hub().endSession(*id);
    m_service.state().sessions.insert(*id, session);
    m_service.state().lastCreated = *id;
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), *id}});
}

// Reserves session IDs for one user, adding to the reservations already there. The IDs are
// collected in a list first, so an invalid one late in the array leaves none of the earlier ones
// reserved. An empty array is accepted, which allows setting only a default.
HttpResponse PollingControl::seedReserved(const QJsonObject &body)
{
    QString error;
    const auto user = JsonBody::text(body, QStringLiteral("userId"), &error);
    if (!user)
        return HttpResponse::error(400, error);
    const QJsonValue ids = body.value(QStringLiteral("ids"));
    if (!ids.isArray())
        return HttpResponse::error(400, QStringLiteral("\"ids\" must be an array of texts"));
    QStringList list;
    for (const QJsonValue id : ids.toArray()) {
        if (!id.isString() || !PollingState::validSessionId(id.toString()))
            return HttpResponse::error(400, QStringLiteral("every reserved ID is 1 to 64 letters, digits, \"-\" or \"_\""));
        list.append(id.toString());
    }
    const auto defaultId = optionalText(body, QStringLiteral("default"), QString(), &error);
    if (!defaultId)
        return HttpResponse::error(400, error);
    PollingState &state = m_service.state();
    for (const QString &id : list)
        state.reserved.insert(id, *user);
    // The default is reserved as well, so it need not be repeated in "ids". Without one, the
    // user's present default stays.
    if (!defaultId->isEmpty()) {
        state.reserved.insert(*defaultId, *user);
        state.defaults.insert(*user, *defaultId);
    }
    return ok();
}

// Adds one or more devices to a session and queues a connect message for each. The devices of one
// call share type, versions, time stamp and fields, and differ only in their ID.
HttpResponse PollingControl::join(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    QString error;
    // Without a deviceId a fresh one is made on each call, so repeated calls add further devices.
    // The reply lists the IDs for use with respond and leave.
    const auto deviceId = optionalText(body, QStringLiteral("deviceId"), StandinState::newId(), &error);
    const auto deviceType = optionalText(body, QStringLiteral("deviceType"), QStringLiteral("IOS"), &error);
    const auto osVersion = optionalText(body, QStringLiteral("deviceOsVersion"), QStringLiteral("17.0"), &error);
    const auto appVersion = optionalText(body, QStringLiteral("appVersion"), QStringLiteral("1.0"), &error);
    const auto timeStamp = optionalText(body, QStringLiteral("timeStamp"), StandinState::jsonDate(), &error);
    if (!deviceId || !deviceType || !osVersion || !appVersion || !timeStamp)
        return HttpResponse::error(400, error);
    const QJsonValue fields = body.value(QStringLiteral("fields"));
    if (!fields.isUndefined() && !fields.isArray())
        return HttpResponse::error(400, QStringLiteral("\"fields\" must be an array"));
    int count = 1;
    // contains is true for a null as well, so "count": null is refused, while an absent count
    // means one device.
    if (body.contains(QStringLiteral("count"))) {
        if (!isInt(body.value(QStringLiteral("count")), 1, PollingSimulator::kMaxDevices))
            return HttpResponse::error(
                400, QStringLiteral("\"count\" must be an integer from 1 to %1").arg(PollingSimulator::kMaxDevices));
        count = body.value(QStringLiteral("count")).toInt();
    }
    QJsonArray ids;
    QList<QString> messages;
    for (int i = 1; i <= count; ++i) {
        // A single device keeps the ID unchanged. With "dev" and a count of 3 the IDs are "dev-1",
        // "dev-2" and "dev-3".
        const QString id = count == 1 ? *deviceId : QStringLiteral("%1-%2").arg(*deviceId).arg(i);
        QJsonObject message{{QStringLiteral("type"), QStringLiteral("PARTICIPANT_CONNECTED_TO_SESSION")},
                            {QStringLiteral("deviceId"), id},
                            {QStringLiteral("deviceType"), *deviceType},
                            {QStringLiteral("deviceOsVersion"), *osVersion},
                            {QStringLiteral("appVersion"), *appVersion},
                            {QStringLiteral("timeStamp"), *timeStamp},
                            {QStringLiteral("fields"), fields.isArray() ? fields.toArray() : QJsonArray()}};
        // The connect message doubles as the participant's record, so what the session stores is
        // what the presenter is told.
        session->participants.insert(id, message);
        messages.append(PollingFrame::compactJson(message));
        ids.append(id);
    }
    // The messages go to the hub in one call after the loop, which leaves their grouping to it. No
    // result is read, so the reply does not say whether a presenter was connected.
    m_service.hub().enqueue(session->id, messages);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("deviceIds"), ids}});
}

HttpResponse PollingControl::leave(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    QStringList devices;
    const QJsonValue all = body.value(QStringLiteral("all"));
    if (!all.isUndefined() && !all.isBool())
        return HttpResponse::error(400, QStringLiteral("\"all\" must be true or false"));
    // With "all" set, deviceId is neither needed nor looked at.
    if (all.toBool(false)) {
        // keys() builds a separate list, so the loop below can remove participants while it walks
        // through the IDs.
        devices = session->participants.keys();
    } else {
        QString error;
        const auto deviceId = JsonBody::text(body, QStringLiteral("deviceId"), &error);
        if (!deviceId)
            return HttpResponse::error(400, error);
        devices.append(*deviceId);
    }
    QList<QString> messages;
    // An ID that is not among the participants still produces a leave message; only the removal
    // has no effect.
    for (const QString &id : devices) {
        session->participants.remove(id);
        messages.append(
            PollingFrame::compactJson(QJsonObject{{QStringLiteral("type"), QStringLiteral("PARTICIPANT_LEFT_SESSION")},
                                                  {QStringLiteral("deviceId"), id},
                                                  {QStringLiteral("timeStamp"), StandinState::jsonDate()}}));
    }
    m_service.hub().enqueue(session->id, messages);
    return ok();
}

// Sends one device's answer, or the clearing of it, as a bundle with a single message. The device
// is not looked up among the participants, so an answer can come from an ID that never joined.
HttpResponse PollingControl::respond(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    QString error;
    const auto deviceId = JsonBody::text(body, QStringLiteral("deviceId"), &error);
    if (!deviceId)
        return HttpResponse::error(400, error);
    const QJsonValue clear = body.value(QStringLiteral("clear"));
    if (!clear.isUndefined() && !clear.isBool())
        return HttpResponse::error(400, QStringLiteral("\"clear\" must be true or false"));
    const QJsonValue elapsed = body.value(QStringLiteral("elapsedTime"));
    // The upper bound is the largest 32-bit int, so toInt below can hold any accepted value. An
    // absent time is sent as 0.
    if (!elapsed.isUndefined() && !isInt(elapsed, 0, 2147483647))
        return HttpResponse::error(400, QStringLiteral("\"elapsedTime\" must be a non-negative integer"));
    QJsonObject message{{QStringLiteral("deviceId"), *deviceId}, {QStringLiteral("elapsedTime"), elapsed.toInt(0)}};
    // When clearing, "responses" and "pointResponse" are not read, so even malformed ones cause no
    // error.
    if (clear.toBool(false)) {
        message.insert(QStringLiteral("type"), QStringLiteral("RESPONSE_CLEAR"));
    } else {
        message.insert(QStringLiteral("type"), QStringLiteral("RESPONSE"));
        const QJsonValue responses = body.value(QStringLiteral("responses"));
        const QJsonValue point = body.value(QStringLiteral("pointResponse"));
        // One of the two is enough and both may be given. An empty "responses" array counts as
        // given.
        if (responses.isUndefined() && point.isUndefined())
            return HttpResponse::error(400, QStringLiteral("a response needs \"responses\" or \"pointResponse\""));
        if (!responses.isUndefined()) {
            if (!responses.isArray())
                return HttpResponse::error(400, QStringLiteral("\"responses\" must be an array of texts"));
            for (const QJsonValue key : responses.toArray()) {
                if (!key.isString())
                    return HttpResponse::error(400, QStringLiteral("\"responses\" must be an array of texts"));
            }
            message.insert(QStringLiteral("responses"), responses);
        }
        if (!point.isUndefined()) {
            // toObject gives an empty object for any other type, so p can be built before the type
            // test. It is inserted whole, so members besides x and y are sent too.
            const QJsonObject p = point.toObject();
            if (!point.isObject() || !p.value(QStringLiteral("x")).isDouble() || !p.value(QStringLiteral("y")).isDouble())
                return HttpResponse::error(400, QStringLiteral("\"pointResponse\" must be {\"x\": number, \"y\": number}"));
            message.insert(QStringLiteral("pointResponse"), p);
        }
    }
    // -1 and the empty ID stand for "not given", as in messages. The reply carries the ID the hub
    // returns.
    const QString bundle = m_service.hub().sendBundle(session->id, {PollingFrame::compactJson(message)}, -1, QString());
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("bundleId"), bundle}});
}

// Sends the caller's own messages, as a bundle or as a bare frame. They only have to be objects;
// their type and members are not checked, so kinds that join, leave and respond do not produce can
// be sent as well.
HttpResponse PollingControl::messages(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    const QJsonValue list = body.value(QStringLiteral("messages"));
    if (!list.isArray())
        return HttpResponse::error(400, QStringLiteral("\"messages\" must be an array of objects"));
    QList<QString> texts;
    for (const QJsonValue message : list.toArray()) {
        if (!message.isObject())
            return HttpResponse::error(400, QStringLiteral("\"messages\" must be an array of objects"));
        texts.append(PollingFrame::compactJson(message.toObject()));
    }
    const QJsonValue bundled = body.value(QStringLiteral("bundle"));
    if (!bundled.isUndefined() && !bundled.isBool())
        return HttpResponse::error(400, QStringLiteral("\"bundle\" must be true or false"));
    QString error;
    const auto bundleId = optionalText(body, QStringLiteral("bundleId"), QString(), &error);
    if (!bundleId)
        return HttpResponse::error(400, error);
    // -1 means that no number was given. A given number is not compared with the list, so two
    // messages can be announced as five.
    int announced = -1;
    if (body.contains(QStringLiteral("numberOfMessages"))) {
        if (!isInt(body.value(QStringLiteral("numberOfMessages")), 0, 1000000))
            return HttpResponse::error(400, QStringLiteral("\"numberOfMessages\" must be a non-negative integer"));
        announced = body.value(QStringLiteral("numberOfMessages")).toInt();
    }
    // Only an explicit false leads here, since an absent "bundle" counts as true. The null in the
    // reply tells the caller that there is no bundle ID to refer to later.
    if (!bundled.toBool(true)) {
        // Without an ACK: one frame, exactly these messages.
        if (!m_service.hub().sendRaw(session->id, PollingFrame::frame(texts).toUtf8(), false))
            return HttpResponse::error(409, QStringLiteral("no presenter socket"));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("bundleId"), QJsonValue(QJsonValue::Null)}});
    }
    const QString id = m_service.hub().sendBundle(session->id, texts, announced, *bundleId);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("bundleId"), id}});
}

// Sends one frame with exactly the bytes given, without the framing or JSON checks that messages
// applies.
HttpResponse PollingControl::raw(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    QByteArray data;
    const QJsonValue text = body.value(QStringLiteral("text"));
    const QJsonValue base64 = body.value(QStringLiteral("base64"));
    // "text" wins when both are given. A "text" that is not a string is passed over, and "base64"
    // is tried next.
    if (text.isString()) {
        data = text.toString().toUtf8();
    } else if (base64.isString()) {
        // With this option a character outside the alphabet makes decoding fail; by default Qt
        // would skip it and send different bytes.
        auto decoded = QByteArray::fromBase64Encoding(base64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return HttpResponse::error(400, QStringLiteral("\"base64\" is not base64"));
        data = *decoded;
    } else {
        return HttpResponse::error(400, QStringLiteral("give \"text\" or \"base64\""));
    }
    const QJsonValue binary = body.value(QStringLiteral("binary"));
    if (!binary.isUndefined() && !binary.isBool())
        return HttpResponse::error(400, QStringLiteral("\"binary\" must be true or false"));
    if (!m_service.hub().sendRaw(session->id, data, binary.toBool(false)))
        return HttpResponse::error(409, QStringLiteral("no presenter socket"));
    return ok();
}

// Breaks the presenter's connection, once or repeatedly. The hub receives the mode as a flag, true
// for abort, together with the close code, the number of times and the interval.
HttpResponse PollingControl::drop(const QJsonObject &body)
{
    HttpResponse refusal;
    PollingSession *session = target(body, &refusal);
    if (!session)
        return refusal;
    QString error;
    const auto mode = optionalText(body, QStringLiteral("mode"), QStringLiteral("abort"), &error);
    // The empty optional must be tested first, because *mode may not be read without a value. A
    // wrong type and an unknown word share this one text.
    if (!mode || (*mode != QLatin1String("abort") && *mode != QLatin1String("close")))
        return HttpResponse::error(400, QStringLiteral("\"mode\" must be abort or close"));
    int code = 1001;
    int times = 1;
    int interval = 1000;
    struct IntKey {
        const char *key;
        int *field;
        int low;
        int high;
    };
    // The rows point at the locals above, whose starting values serve as defaults: code 1001,
    // once, 1000 ms. The table can't be static like those in setConfig, since these addresses
    // belong to the current call.
    const IntKey keys[] = {{"code", &code, 1000, 4999}, {"times", &times, 1, 1000}, {"intervalMs", &interval, 0, 600000}};
    for (const IntKey &entry : keys) {
        const QJsonValue value = body.value(QLatin1String(entry.key));
        if (value.isUndefined())
            continue;
        if (!isInt(value, entry.low, entry.high))
            return HttpResponse::error(400, QStringLiteral("\"%1\" must be an integer from %2 to %3")
                                                .arg(QLatin1String(entry.key))
                                                .arg(entry.low)
                                                .arg(entry.high));
        *entry.field = value.toInt();
    }
    if (!m_service.hub().drop(session->id, *mode == QLatin1String("abort"), code, times, interval))
        return HttpResponse::error(409, QStringLiteral("no presenter socket"));
    return ok();
}

// Collects a snapshot of the shared state for the "state" route and changes nothing.
QJsonObject PollingControl::stateJson()
{
    PollingState &state = m_service.state();
    QJsonArray sessions;
    // Whether a presenter is connected is known to the hub and not to the session, so it is passed
    // in for the JSON.
    for (const PollingSession &session : state.sessions)
        sessions.append(session.toJson(m_service.hub().presenterConnected(session.id)));
    QJsonArray reserved;
    for (auto it = state.reserved.constBegin(); it != state.reserved.constEnd(); ++it)
        reserved.append(QJsonObject{{QStringLiteral("id"), it.key()}, {QStringLiteral("userId"), it.value()}});
    // Keyed by user with the ID as value, the reverse of the reserved entries above, which start
    // from the ID.
    QJsonObject defaults;
    for (auto it = state.defaults.constBegin(); it != state.defaults.constEnd(); ++it)
        defaults.insert(it.key(), it.value());
    return QJsonObject{{QStringLiteral("sessions"), sessions},
                       {QStringLiteral("reserved"), reserved},
                       {QStringLiteral("defaults"), defaults},
                       {QStringLiteral("config"), state.config.toJson()}};
}
