/*
 * Serves the control routes through which a test sets up and inspects the shared state, the fault
 * rules, the request log and the clock. A request's body is parsed first, then its method and path
 * are compared with one route after another, and the match either answers in place or calls a
 * method for the longer work. Those methods check their input before they write to the state, so a
 * refused request leaves the state as it was. Input errors come back as 400 with a message naming
 * the problem. Polling routes are handed on whole when a polling service was given.
 */
#include "ControlService.h"

#include "FaultBook.h"
#include "JsonBody.h"
#include "PollingControl.h"
#include "PollingService.h"
#include "RequestLog.h"
#include "StandinClock.h"
#include "StandinState.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

HttpResponse ok() { return HttpResponse::json(200, QJsonObject{{QStringLiteral("ok"), true}}); }

// An absent key yields the fallback, but a JSON null is present and not a bool, so it is refused.
// An empty result means that error has been set; on success error is left untouched.
std::optional<bool> optionalBool(const QJsonObject &body, const QString &key, bool fallback, QString *error)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        *error = QStringLiteral("\"%1\" must be true or false").arg(key);
        return std::nullopt;
    }
    return value.toBool();
}

// Both bounds are inclusive: with 1 to 20, the value 20 passes and 21 is refused. The fallback is
// returned without a range check, so the caller has to supply one that makes sense.
std::optional<int> optionalInt(const QJsonObject &body, const QString &key, int fallback, int low, int high, QString *error)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined())
        return fallback;
    const auto number = JsonBody::count(value);
    if (!number || *number < low || *number > high) {
        *error = QStringLiteral("\"%1\" must be an integer from %2 to %3").arg(key).arg(low).arg(high);
        return std::nullopt;
    }
    // The range check has already confined the number to int bounds, so the cast loses nothing.
    return int(*number);
}

// A missing key reads as undefined, which is not an array, so it gets the same error as a wrong
// type. An empty array is accepted, which lets callers clear a list.
std::optional<QJsonArray> requiredArray(const QJsonObject &body, const QString &key, QString *error)
{
    const QJsonValue value = body.value(key);
    if (!value.isArray()) {
        *error = QStringLiteral("\"%1\" must be an array").arg(key);
        return std::nullopt;
    }
    return value.toArray();
}

// Text that does not parse as an object or array comes back as a plain string, so a deliberately
// malformed catalogue can still be shown.
QJsonValue parsedOrText(const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (doc.isObject())
        return doc.object();
    if (doc.isArray())
        return doc.array();
    return QString::fromUtf8(text);
}

} // namespace

// The state, faults and log are kept as references and must outlive the service. polling may be
// null, and the code tests it before use.
ControlService::ControlService(StandinState &state, FaultBook &faults, RequestLog &log, std::function<void()> shutdown,
                               PollingService *polling)
    : m_state(state), m_faults(faults), m_log(log), m_shutdown(std::move(shutdown)), m_polling(polling)
{}

// Only a POST body is parsed; with other methods it is ignored. A blank body counts as an empty
// object, so routes such as reset and shutdown can be posted without one. Malformed input is
// answered here and never reaches route().
HttpResponse ControlService::handle(const HttpRequest &request)
{
    QJsonObject body;
    if (request.method == "POST") {
        QString error;
        if (!request.body.trimmed().isEmpty()) {
            const auto object = JsonBody::object(request.body, &error);
            if (!object)
                return HttpResponse::error(400, error);
            body = *object;
        }
    }
    return route(request, body);
}

// The first match wins, and a match needs both the method and the whole path; polling is the
// exception, matched by prefix.
HttpResponse ControlService::route(const HttpRequest &request, const QJsonObject &body)
{
    const QByteArray &method = request.method;
    const QString path = request.routePath();
    auto is = [&](const char *m, const char *p) { return method == m && path == QLatin1String(p); };

    if (is("GET", "health"))
        return ok();
    if (is("GET", "ports")) {
        QJsonObject ports;
        for (auto it = m_state.ports.constBegin(); it != m_state.ports.constEnd(); ++it)
            ports.insert(it.key(), int(it.value()));
        return HttpResponse::json(200, ports);
    }
    // With a polling service, each path under polling/ ends here, even one it does not know.
    // Without one, such a path falls through to the 404 at the end.
    if (m_polling && path.startsWith(QLatin1String("polling/")))
        return PollingControl(*m_polling).handle(request, body);
    if (is("POST", "reset")) {
        m_state.reset();
        // The clock offset is reached through static calls and not through m_state, so it is put
        // back by a step of its own.
        StandinClock::setOffsetSeconds(0);
        if (m_polling)
            m_polling->reset();
        m_faults.clear();
        m_log.clear();
        return ok();
    }
    if (is("POST", "config"))
        return setConfig(body);
    if (is("GET", "config"))
        return HttpResponse::json(200, configJson());
    if (is("POST", "faults")) {
        QString error;
        auto rule = FaultRule::fromJson(body, &error);
        if (!rule)
            return HttpResponse::error(400, error);
        static const QStringList services = {QStringLiteral("regions"), QStringLiteral("regions-test"), QStringLiteral("account"),
                                             QStringLiteral("api"),     QStringLiteral("polling"),      QStringLiteral("storage"),
                                             QStringLiteral("files")};
        // The name is checked before the rule is added, so a misspelt service is reported at once
        // and not stored as a rule for a service that does not exist.
        if (!services.contains(rule->service))
            return HttpResponse::error(400, QStringLiteral("unknown service \"%1\"").arg(rule->service));
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), m_faults.add(*rule)}});
    }
    if (is("GET", "faults"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("faults"), m_faults.toJson()}});
    if (is("DELETE", "faults")) {
        m_faults.clear();
        return ok();
    }
    if (is("GET", "requests")) {
        // A parameter missing from the query is passed to the log as an empty string.
        auto q = [&](const char *key) { return request.queryValue(QLatin1String(key)).value_or(QString()); };
        return HttpResponse::json(200,
                                  QJsonObject{{QStringLiteral("requests"), m_log.toJson(q("service"), q("path"), q("method"))}});
    }
    if (is("DELETE", "requests")) {
        m_log.clear();
        return ok();
    }
    if (is("POST", "users"))
        return addUser(body);
    if (is("GET", "users")) {
        QJsonArray users;
        for (const QJsonObject &user : m_state.users)
            users.append(user);
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("users"), users}});
    }
    if (is("POST", "signIn"))
        return signIn(body);
    // Picks one entry out of the full state dump, so the list has the same form here as in GET
    // state.
    if (is("GET", "signIns"))
        return HttpResponse::json(200,
                                  QJsonObject{{QStringLiteral("signIns"), m_state.toJson().value(QStringLiteral("signIns"))}});
    if (is("POST", "courses"))
        return setCourses(body);
    if (is("GET", "courses")) {
        // value() does not insert, so asking for an unknown or missing user gives an empty array
        // and leaves the state unchanged.
        const QString userId = request.queryValue(QStringLiteral("userId")).value_or(QString());
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("courses"), m_state.courses.value(userId)}});
    }
    if (is("POST", "participants"))
        return setParticipants(body);
    if (is("GET", "participants")) {
        const auto lists = m_state.participants.value(request.queryValue(QStringLiteral("courseId")).value_or(QString()));
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("enrolled"), lists.enrolled}, {QStringLiteral("pending"), lists.pending}});
    }
    if (is("POST", "resultsSessions"))
        return addResultsSession(body);
    if (is("GET", "resultsSessions"))
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("resultsSessions"), m_state.toJson().value(QStringLiteral("resultsSessions"))}});
    if (is("POST", "settings"))
        return setSettings(body);
    if (is("GET", "settings"))
        return HttpResponse::json(200,
                                  QJsonObject{{QStringLiteral("settings"), m_state.toJson().value(QStringLiteral("settings"))}});
    if (is("POST", "catalogue"))
        return setCatalogue(body);
    if (is("GET", "catalogue"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("catalogue"), parsedOrText(m_state.catalogue)}});
    if (is("POST", "updateFiles"))
        return addUpdateFile(body);
    if (is("GET", "uploads"))
        return HttpResponse::json(200,
                                  QJsonObject{{QStringLiteral("uploads"), m_state.toJson().value(QStringLiteral("uploads"))}});
    if (is("GET", "analytics"))
        return HttpResponse::json(200, QJsonObject{{QStringLiteral("posts"), m_state.analyticsPosts}});
    if (is("POST", "regions"))
        return setRegions(body);
    if (is("GET", "regions")) {
        // Anything other than "test", a missing endpoint included, selects the production list.
        // setRegions() is stricter and refuses an unknown name.
        const bool test = request.queryValue(QStringLiteral("endpoint")) == QStringLiteral("test");
        return HttpResponse::json(
            200, QJsonObject{{QStringLiteral("regions"), test ? m_state.testRegions : m_state.productionRegions}});
    }
    if (is("GET", "state"))
        return HttpResponse::json(200, m_state.toJson());
    // The timer's callback holds its own copy of m_shutdown, so it does not touch this object when
    // it fires.
    if (is("POST", "shutdown")) {
        // Answer first; the reply is written before the event loop ends.
        QTimer::singleShot(100, [shutdown = m_shutdown] { shutdown(); });
        HttpResponse response = ok();
        response.close = true;
        return response;
    }
    // A known path with an unsupported method also ends here, so DELETE users gets 404 and not
    // 405.
    return HttpResponse::error(404, QStringLiteral("no control route %1 /%2").arg(QString::fromLatin1(method), path));
}

// The keys are the ones setConfig() accepts, so a caller can read the settings, change some and
// post them back. A new setting needs an entry in both methods.
QJsonObject ControlService::configJson() const
{
    const StandinConfig &c = m_state.config;
    return QJsonObject{
        {QStringLiteral("applicationId"), c.applicationId}, {QStringLiteral("pageSize"), c.pageSize},
        {QStringLiteral("checkHeaders"), c.checkHeaders},   {QStringLiteral("omitUploadUrl"), c.omitUploadUrl},
        {QStringLiteral("signInUser"), c.signInUser},       {QStringLiteral("autoSubmitSignIn"), c.autoSubmitSignIn},
        {QStringLiteral("signInPage"), c.signInPage},       {QStringLiteral("signInRedirectHops"), c.signInRedirectHops},
        {QStringLiteral("signInPassword"), c.signInPassword}, {QStringLiteral("signInFrame"), c.signInFrame},
        {QStringLiteral("signInViaHost"), c.signInViaHost}, {QStringLiteral("signedUrl"), c.signedUrl},
        {QStringLiteral("clockOffsetSeconds"), StandinClock::offsetSeconds()},
    };
}

// Updates only the keys present in the body; unknown keys are ignored. Changes are gathered in a
// copy and stored together once all checks have passed, so one bad value means that none of the
// others take effect.
HttpResponse ControlService::setConfig(const QJsonObject &body)
{
    StandinConfig next = m_state.config;
    QString error;
    const std::pair<const char *, QString *> texts[] = {{"applicationId", &next.applicationId},
                                                        {"signInUser", &next.signInUser},
                                                        {"signInPassword", &next.signInPassword},
                                                        {"signInViaHost", &next.signInViaHost},
                                                        {"signedUrl", &next.signedUrl}};
    // Each key is paired with a pointer into next, not into the live configuration, so returning
    // halfway through the loop discards the texts already written.
    for (const auto &[key, field] : texts) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        if (!value.isString())
            return HttpResponse::error(400, QStringLiteral("\"%1\" must be a text").arg(QLatin1String(key)));
        *field = value.toString();
    }
    const QJsonValue signInFrame = body.value(QStringLiteral("signInFrame"));
    if (!signInFrame.isUndefined()) {
        // toString() gives an empty string for a value that is not a text, and that matches no
        // mode, so wrong types are refused by the same test.
        const QString mode = signInFrame.toString();
        if (mode != QLatin1String("none") && mode != QLatin1String("page") && mode != QLatin1String("failing"))
            return HttpResponse::error(400, QStringLiteral("\"signInFrame\" must be \"none\", \"page\" or \"failing\""));
        next.signInFrame = mode;
    }
    const auto pageSize = optionalInt(body, QStringLiteral("pageSize"), next.pageSize, 1, 1000000, &error);
    const auto checkHeaders = optionalBool(body, QStringLiteral("checkHeaders"), next.checkHeaders, &error);
    const auto omitUploadUrl = optionalBool(body, QStringLiteral("omitUploadUrl"), next.omitUploadUrl, &error);
    const auto autoSubmit = optionalBool(body, QStringLiteral("autoSubmitSignIn"), next.autoSubmitSignIn, &error);
    const auto hops = optionalInt(body, QStringLiteral("signInRedirectHops"), next.signInRedirectHops, 1, 20, &error);
    // All five checks have run by now and share one error text, so the last failure is the one
    // reported: with pageSize 0 and signInRedirectHops 50, the message names signInRedirectHops.
    if (!pageSize || !checkHeaders || !omitUploadUrl || !autoSubmit || !hops)
        return HttpResponse::error(400, error);
    // The limit works out at 10 * 366 * 86400 = 316,224,000 seconds, inclusive in both directions.
    const QJsonValue clockOffset = body.value(QStringLiteral("clockOffsetSeconds"));
    // Within ten years either way: far enough for any test, near enough for the date arithmetic.
    if (!clockOffset.isUndefined() && (!clockOffset.isDouble() || std::abs(clockOffset.toDouble()) > 10 * 366 * 86400.0))
        return HttpResponse::error(400, QStringLiteral("\"clockOffsetSeconds\" must be a number of seconds"));
    const QJsonValue signInPage = body.value(QStringLiteral("signInPage"));
    if (!signInPage.isUndefined()) {
        const QString mode = signInPage.toString();
        if (mode != QLatin1String("form") && mode != QLatin1String("failing") && mode != QLatin1String("refusing"))
            return HttpResponse::error(400, QStringLiteral("\"signInPage\" must be \"form\", \"failing\" or \"refusing\""));
        next.signInPage = mode;
    }
    next.signInRedirectHops = *hops;
    next.pageSize = *pageSize;
    next.checkHeaders = *checkHeaders;
    next.omitUploadUrl = *omitUploadUrl;
    next.autoSubmitSignIn = *autoSubmit;
    // Nothing below this point can refuse the request. The clock offset is not part of
    // StandinConfig, so it is applied separately, and only when the body gave one.
    m_state.config = next;
    if (!clockOffset.isUndefined())
        StandinClock::setOffsetSeconds(clockOffset.toDouble());
    return HttpResponse::json(200, configJson());
}

// The whole object is stored under its id, extra fields included. Posting the same id again
// replaces the earlier user and does not merge the two.
HttpResponse ControlService::addUser(const QJsonObject &body)
{
    const QJsonValue user = body.value(QStringLiteral("user"));
    if (!user.isObject() || !user.toObject().value(QStringLiteral("id")).isString())
        return HttpResponse::error(400, QStringLiteral("\"user\" must be an object with a text \"id\""));
    const QString id = user.toObject().value(QStringLiteral("id")).toString();
    m_state.users.insert(id, user.toObject());
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), id}});
}

HttpResponse ControlService::signIn(const QJsonObject &body)
{
    QString error;
    const auto userId = JsonBody::text(body, QStringLiteral("userId"), &error);
    if (!userId)
        return HttpResponse::error(400, error);
    // An unknown user is a 404 and not a 400, which lets a caller tell a missing user from a
    // malformed body. Users have to be in the state before they can be signed in.
    if (!m_state.users.contains(*userId))
        return HttpResponse::error(404, QStringLiteral("no user \"%1\"").arg(*userId));
    const QString value = m_state.signIn(*userId);
    const QString name = QString::fromLatin1(StandinState::kSessionCookie);
    // The cookie is given both in parts and joined as name=value, so the caller need not know the
    // session cookie's name.
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("name"), name},
                                               {QStringLiteral("value"), value},
                                               {QStringLiteral("cookie"), name + QLatin1Char('=') + value}});
}

// Each check runs only if the one before it succeeded, so error keeps the first failure and
// testing append alone covers them all. The user is not required to exist in m_state.users.
HttpResponse ControlService::setCourses(const QJsonObject &body)
{
    QString error;
    const auto userId = JsonBody::text(body, QStringLiteral("userId"), &error);
    const auto courses = userId ? requiredArray(body, QStringLiteral("courses"), &error) : std::nullopt;
    const auto append = courses ? optionalBool(body, QStringLiteral("append"), false, &error) : std::nullopt;
    if (!append)
        return HttpResponse::error(400, error);
    // operator[] creates an empty list for a new user, and the reference makes the edits below
    // change the stored list directly. It comes after the checks so that a refused request creates
    // no entry.
    QJsonArray &list = m_state.courses[*userId];
    // Replacing is the default: with three courses stored and two posted, the count becomes 2, or
    // 5 with append. An empty array without append clears the list.
    if (!*append)
        list = QJsonArray();
    for (const QJsonValue course : *courses)
        list.append(course);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("count"), list.size()}});
}

// Uses the same chain of checks as setCourses(), and changes one of a course's two lists while
// leaving the other alone.
HttpResponse ControlService::setParticipants(const QJsonObject &body)
{
    QString error;
    const auto courseId = JsonBody::text(body, QStringLiteral("courseId"), &error);
    const auto listName = courseId ? JsonBody::text(body, QStringLiteral("list"), &error) : std::nullopt;
    const auto participants = listName ? requiredArray(body, QStringLiteral("participants"), &error) : std::nullopt;
    const auto append = participants ? optionalBool(body, QStringLiteral("append"), false, &error) : std::nullopt;
    if (!append)
        return HttpResponse::error(400, error);
    // The list name has to be checked before the lookup below, which would otherwise create an
    // entry for the course, and before the choice of list, which takes anything but "enrolled" as
    // pending.
    if (*listName != QLatin1String("enrolled") && *listName != QLatin1String("pending"))
        return HttpResponse::error(400, QStringLiteral("\"list\" must be enrolled or pending"));
    auto &lists = m_state.participants[*courseId];
    QJsonArray &list = *listName == QLatin1String("enrolled") ? lists.enrolled : lists.pending;
    if (!*append)
        list = QJsonArray();
    for (const QJsonValue participant : *participants)
        list.append(participant);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("count"), list.size()}});
}

HttpResponse ControlService::addResultsSession(const QJsonObject &body)
{
    QString error;
    const auto userId = JsonBody::text(body, QStringLiteral("userId"), &error);
    const auto name = userId ? JsonBody::text(body, QStringLiteral("name"), &error) : std::nullopt;
    if (!name)
        return HttpResponse::error(400, error);
    const QJsonValue questions = body.value(QStringLiteral("questions"));
    const QJsonValue id = body.value(QStringLiteral("id"));
    // Both keys may be left out, but a JSON null is neither undefined nor of the right type, so it
    // is refused.
    if ((!questions.isUndefined() && !questions.isArray()) || (!id.isUndefined() && !id.isString()))
        return HttpResponse::error(400, QStringLiteral("\"questions\" must be an array and \"id\" a text"));
    StandinState::ResultsSession session;
    session.id = id.isString() ? id.toString() : StandinState::newId();
    session.userId = *userId;
    session.name = *name;
    // When questions was left out, toArray() on the undefined value gives an empty array, so the
    // session starts without questions.
    session.questions = questions.toArray();
    auto &sessions = m_state.resultsSessions;
    // Removing a session with the same id before appending keeps ids unique here. A session that
    // replaces another therefore moves to the end of the list, and takes over the id even if the
    // old one belonged to a different user.
    std::erase_if(sessions, [&](const StandinState::ResultsSession &s) { return s.id == session.id; });
    sessions.push_back(session);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), session.id}});
}

// Stores the document as compact JSON text under the pair of user and name, replacing what was
// there. Whitespace and formatting from the request are not kept.
HttpResponse ControlService::setSettings(const QJsonObject &body)
{
    QString error;
    const auto userId = JsonBody::text(body, QStringLiteral("userId"), &error);
    const auto name = userId ? JsonBody::text(body, QStringLiteral("name"), &error) : std::nullopt;
    if (!name)
        return HttpResponse::error(400, error);
    const QJsonValue document = body.value(QStringLiteral("document"));
    QByteArray text;
    if (document.isObject())
        text = QJsonDocument(document.toObject()).toJson(QJsonDocument::Compact);
    else if (document.isArray())
        text = QJsonDocument(document.toArray()).toJson(QJsonDocument::Compact);
    else
        return HttpResponse::error(400, QStringLiteral("\"document\" must be a JSON object or array"));
    m_state.settings.insert({*userId, *name}, text);
    return ok();
}

// An object or array in "catalogue" wins over "text". The text form is stored without being
// parsed, which makes it the way to set a catalogue that is not valid JSON.
HttpResponse ControlService::setCatalogue(const QJsonObject &body)
{
    const QJsonValue catalogue = body.value(QStringLiteral("catalogue"));
    const QJsonValue text = body.value(QStringLiteral("text"));
    if (catalogue.isObject())
        m_state.catalogue = QJsonDocument(catalogue.toObject()).toJson(QJsonDocument::Compact);
    else if (catalogue.isArray())
        m_state.catalogue = QJsonDocument(catalogue.toArray()).toJson(QJsonDocument::Compact);
    else if (text.isString())
        m_state.catalogue = text.toString().toUtf8();
    else
        return HttpResponse::error(400, QStringLiteral("give \"catalogue\" (object or array) or \"text\""));
    return ok();
}

// Builds the file in a local object and inserts it only after the last check, so a bad signature
// or chunk setting does not leave a half-described file behind. An existing file of the same name
// is replaced.
HttpResponse ControlService::addUpdateFile(const QJsonObject &body)
{
    QString error;
    const auto name = JsonBody::text(body, QStringLiteral("name"), &error);
    const auto data = name ? JsonBody::text(body, QStringLiteral("dataBase64"), &error) : std::nullopt;
    if (!data)
        return HttpResponse::error(400, error);
    // The name becomes the last segment of the download URL. A slash would split it into several
    // segments, and "." or ".." would be resolved away as a relative path by clients.
    if (name->isEmpty() || name->contains(QLatin1Char('/')) || *name == QLatin1String(".") || *name == QLatin1String(".."))
        return HttpResponse::error(400, QStringLiteral("\"name\" must be one non-empty path segment"));
    StandinState::UpdateFile file;
    // Without the abort option, Qt skips characters that are not base64 and decodes the rest, so a
    // damaged upload would be stored as different data and no error reported.
    auto decoded = QByteArray::fromBase64Encoding(data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return HttpResponse::error(400, QStringLiteral("\"dataBase64\" is not base64"));
    file.data = *decoded;
    const QJsonValue signature = body.value(QStringLiteral("signatureBase64"));
    // Unlike the optional values read through the helpers, a null signature counts as absent, so a
    // caller can send the key even when it has none.
    if (!signature.isUndefined() && !signature.isNull()) {
        if (!signature.isString())
            return HttpResponse::error(400, QStringLiteral("\"signatureBase64\" must be a text"));
        auto decodedSignature =
            QByteArray::fromBase64Encoding(signature.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decodedSignature)
            return HttpResponse::error(400, QStringLiteral("\"signatureBase64\" is not base64"));
        file.signature = *decodedSignature;
    }
    const auto contentLength = optionalBool(body, QStringLiteral("contentLength"), true, &error);
    // Chunks default to 65,536 bytes and may reach 64 * 1024 * 1024 = 67,108,864. The delay may be
    // 0 to 60,000 ms, one minute at most.
    const auto chunkSize = optionalInt(body, QStringLiteral("chunkSize"), 65536, 1, 64 * 1024 * 1024, &error);
    const auto chunkDelay = optionalInt(body, QStringLiteral("chunkDelayMs"), 0, 0, 60000, &error);
    if (!contentLength || !chunkSize || !chunkDelay)
        return HttpResponse::error(400, error);
    file.contentLength = *contentLength;
    file.chunkSize = *chunkSize;
    file.chunkDelayMs = *chunkDelay;
    m_state.updateFiles.insert(*name, file);
    // Percent-encoding keeps the name a single segment: "a b.zip" becomes "a%20b.zip". The
    // signature address is the same one with ".sig" added, and is returned whether or not a
    // signature was given.
    const QString url = m_state.baseUrl(QStringLiteral("files")) + QStringLiteral("updates/")
                        + QString::fromLatin1(QUrl::toPercentEncoding(*name));
    return HttpResponse::json(
        200, QJsonObject{{QStringLiteral("url"), url}, {QStringLiteral("signatureUrl"), url + QStringLiteral(".sig")}});
}

// Replaces the whole list of one endpoint and leaves the other as it is. There is no append here,
// so an empty array leaves that endpoint with no regions.
HttpResponse ControlService::setRegions(const QJsonObject &body)
{
    QString error;
    const auto endpoint = JsonBody::text(body, QStringLiteral("endpoint"), &error);
    const auto regions = endpoint ? requiredArray(body, QStringLiteral("regions"), &error) : std::nullopt;
    if (!regions)
        return HttpResponse::error(400, error);
    if (*endpoint == QLatin1String("production"))
        m_state.productionRegions = *regions;
    else if (*endpoint == QLatin1String("test"))
        m_state.testRegions = *regions;
    else
        return HttpResponse::error(400, QStringLiteral("\"endpoint\" must be production or test"));
    return ok();
}
