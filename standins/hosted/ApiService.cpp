/*
 * Answers REST calls about users, settings, courses, results sessions, uploads and analytics from
 * data held in StandinState. The constructor ties each method, path and version to a handler, and
 * the router passes it a context with the user and the path's parameters. Handlers that take a
 * body check it through JsonBody and change the state only once their checks have passed, so a
 * refused call leaves the data as it was. Course and participant lists share one paging helper,
 * while questions are returned in one piece.
 */
#include "ApiService.h"

#include "JsonBody.h"
#include "StandinState.h"

#include <QRegularExpression>

ApiService::ApiService(StandinState &state) : m_state(state), m_router(state)
{
    using C = Router::Context;
    // Each {} in a pattern is read by position from context.params: for
    // results/sessions/{}/questions/{}/{} the session is 0, the kind 1 and the question 2. The
    // empty last field means that these routes have no extra condition.
    auto add = [this](const char *method, const char *pattern, const char *version, bool needsUser, Router::Handler handler) {
        m_router.add({method, QString::fromLatin1(pattern), QString::fromLatin1(version), needsUser, std::move(handler), {}});
    };
    add("GET", "account-api/users", "04", true, [this](const C &c) { return user(c); });
    add("GET", "authentication/signOut", "01", true, [this](const C &c) { return signOut(c); });
    add("POST", "userSettings/{}", "01", true, [this](const C &c) { return writeSettings(c); });
    add("GET", "userSettings/{}", "01", true, [this](const C &c) { return readSettings(c); });
    add("GET", "courses", "03", true, [this](const C &c) { return coursePage(c); });
    // The two flags are managed and enrolled, in that order; one handler serves all four
    // participant routes.
    add("GET", "courses/managed/{}/participants/enrolled", "02", true,
        [this](const C &c) { return participantPage(c, true, true); });
    add("GET", "courses/managed/{}/participants/pending", "02", true,
        [this](const C &c) { return participantPage(c, true, false); });
    add("GET", "courses/manual/{}/participants/enrolled", "01", true,
        [this](const C &c) { return participantPage(c, false, true); });
    add("GET", "courses/manual/{}/participants/pending", "01", true,
        [this](const C &c) { return participantPage(c, false, false); });
    add("POST", "courses/manual", "01", true, [this](const C &c) { return createCourse(c); });
    add("POST", "results/sessions", "03", true, [this](const C &c) { return createResultsSession(c); });
    add("DELETE", "results/sessions/{}", "01", true, [this](const C &c) { return deleteResultsSession(c); });
    add("PUT", "results/sessions/{}", "01", true, [this](const C &c) { return renameResultsSession(c); });
    add("GET", "results/sessions/{}/questions", "17", true, [this](const C &c) { return questions(c); });
    add("PUT", "results/sessions/{}/questions/{}/{}", "16", true, [this](const C &c) { return editQuestion(c); });
    add("GET", "account-api/users/productUpdates", "11", true, [this](const C &c) { return productUpdates(c); });
    add("POST", "content/files/upload", "01", true, [this](const C &c) { return announceUpload(c); });
    // The one route here that does not ask for a user.
    add("POST", "analytics", "01", false, [this](const C &c) { return analytics(c); });
}

HttpResponse ApiService::user(const Router::Context &context) const
{
    return HttpResponse::json(200, m_state.users.value(context.userId));
}

HttpResponse ApiService::signOut(const Router::Context &context)
{
    // Every live cookie value this request carries ends.
    for (const auto &[name, value] : context.request.headers) {
        // Header names are compared without regard to case, and the loop goes on after a match
        // because a request may have more than one Cookie header.
        if (name.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &pair : value.split(';')) {
            // Splitting "a=1; b=2" leaves a space before b, hence the trimming. The first equals
            // sign ends the name, so a value that contains one stays whole.
            const qsizetype equals = pair.indexOf('=');
            // Ends just the sign-ins named by this request; others of the same user stay valid.
            if (equals > 0 && pair.left(equals).trimmed() == StandinState::kSessionCookie)
                m_state.signIns.remove(QString::fromUtf8(pair.mid(equals + 1).trimmed()));
        }
    }
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("callbackUrl"), m_state.baseUrl(QStringLiteral("account"))
                                                                                   + QStringLiteral("authenticate/device")}});
}

HttpResponse ApiService::writeSettings(const Router::Context &context)
{
    const QByteArray &body = context.request.body;
    if (body.trimmed().isEmpty() || !JsonBody::isJson(body))
        return HttpResponse::error(400, QStringLiteral("the settings document must be a JSON object or array"));
    // The key joins user and document name, so users do not see each other's documents and a
    // second write replaces the first. The body is kept byte for byte, and readSettings() returns
    // it with its original spacing and member order.
    m_state.settings.insert({context.userId, context.params.value(0)}, body);
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse ApiService::readSettings(const Router::Context &context) const
{
    const auto found = m_state.settings.constFind({context.userId, context.params.value(0)});
    if (found == m_state.settings.constEnd())
        return HttpResponse::error(404, QStringLiteral("no settings document \"%1\"").arg(context.params.value(0)));
    return HttpResponse::rawJson(200, found.value());
}

HttpResponse ApiService::page(const HttpRequest &request, const QString &member, const QJsonArray &items) const
{
    QString error;
    const auto offset = JsonBody::offset(request, &error);
    // An offset that cannot be read is answered with 400, not taken as 0.
    if (!offset)
        return HttpResponse::error(400, error);
    QJsonArray pageItems;
    // At least one item a page: with a size of 0, a client that asks for more until it has
    // everything would get empty pages without end.
    const qsizetype pageSize = qMax(1, m_state.config.pageSize);
    // With 5 items and a page size of 2, offset 2 gives items 2 and 3, and offset 4 gives the last
    // one. An offset past the end gives an empty page with status 200.
    for (qsizetype i = *offset; i < items.size() && i < *offset + pageSize; ++i)
        pageItems.append(items.at(i));
    // maxResults is the size of the full list, not of this page, so a client can tell whether more
    // is to come.
    return HttpResponse::json(200, QJsonObject{
                                       {member, pageItems},
                                       {QStringLiteral("pagingInfo"), QJsonObject{{QStringLiteral("maxResults"), items.size()}}},
                                   });
}

HttpResponse ApiService::coursePage(const Router::Context &context) const
{
    return page(context.request, QStringLiteral("courses"), m_state.courses.value(context.userId));
}

HttpResponse ApiService::participantPage(const Router::Context &context, bool managed, bool enrolled) const
{
    const QString courseId = context.params.value(0);
    // Participants are stored by course ID alone, so the search through the user's own courses is
    // what keeps other users' courses out of reach.
    for (const QJsonValue course : m_state.courses.value(context.userId)) {
        const QJsonObject object = course.toObject();
        // The type test matters because toString() turns an ID that is not text into an empty
        // string, which could equal an empty courseId.
        if (!object.value(QStringLiteral("id")).isString() || object.value(QStringLiteral("id")).toString() != courseId)
            continue;
        // A non-empty lmsType marks a managed course. Courses made by createCourse() have an empty
        // one and so count as manual.
        const bool isManaged = !object.value(QStringLiteral("lmsType")).toString().isEmpty();
        // A course asked for under the wrong kind ends in the same 404 as an unknown one.
        if (isManaged != managed)
            break;
        const auto lists = m_state.participants.value(courseId);
        return page(context.request, QStringLiteral("participants"), enrolled ? lists.enrolled : lists.pending);
    }
    return HttpResponse::error(
        404, QStringLiteral("no %1 course \"%2\"").arg(managed ? QStringLiteral("managed") : QStringLiteral("manual"), courseId));
}

HttpResponse ApiService::createCourse(const Router::Context &context)
{
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    const auto name = body ? JsonBody::text(*body, QStringLiteral("name"), &error) : std::nullopt;
    if (!name)
        return HttpResponse::error(400, error);
    const QString id = StandinState::newId();
    // operator[] creates the list for a user who has no courses yet. The reference points into the
    // state, so the append below is stored without a further step.
    QJsonArray &list = m_state.courses[context.userId];
    list.append(QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), *name},
        {QStringLiteral("isFavorite"), false},
        {QStringLiteral("syncKey"), QString()},
        {QStringLiteral("allowedActions"), QJsonArray()},
        {QStringLiteral("lmsType"), QString()},
        {QStringLiteral("lastUpdated"), StandinState::jsonDate()},
        {QStringLiteral("status"), QString()},
        {QStringLiteral("error"), QString()},
    });
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("id"), id}});
}

HttpResponse ApiService::createResultsSession(const Router::Context &context)
{
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    const auto name = body ? JsonBody::text(*body, QStringLiteral("name"), &error) : std::nullopt;
    if (!name)
        return HttpResponse::error(400, error);
    StandinState::ResultsSession session;
    // The ID tells sessions apart; names are not compared, so two sessions may have the same one.
    session.id = StandinState::newId();
    session.userId = context.userId;
    session.name = *name;
    m_state.resultsSessions.push_back(session);
    return HttpResponse::json(200, QJsonObject{{QStringLiteral("pollingSessionId"), session.id}});
}

HttpResponse ApiService::deleteResultsSession(const Router::Context &context)
{
    auto &sessions = m_state.resultsSessions;
    for (auto it = sessions.begin(); it != sessions.end(); ++it) {
        // The owner must match as well, so another user's session is reported as missing, not as
        // forbidden.
        if (it->id == context.params.value(0) && it->userId == context.userId) {
            // erase() invalidates the iterator, so the function must return here and not continue
            // the loop.
            sessions.erase(it);
            return HttpResponse::json(200, QJsonObject());
        }
    }
    return HttpResponse::error(404, QStringLiteral("no results session \"%1\"").arg(context.params.value(0)));
}

HttpResponse ApiService::renameResultsSession(const Router::Context &context)
{
    // The session is looked up before the body is read, so an unknown session gives 404 even when
    // the body is bad too. The pointer leads to the stored session, and the new name takes effect
    // through it.
    auto *session = m_state.resultsSession(context.params.value(0), context.userId);
    if (!session)
        return HttpResponse::error(404, QStringLiteral("no results session \"%1\"").arg(context.params.value(0)));
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    const auto name = body ? JsonBody::text(*body, QStringLiteral("name"), &error) : std::nullopt;
    if (!name)
        return HttpResponse::error(400, error);
    session->name = *name;
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse ApiService::questions(const Router::Context &context) const
{
    auto *session = m_state.resultsSession(context.params.value(0), context.userId);
    if (!session)
        return HttpResponse::error(404, QStringLiteral("no results session \"%1\"").arg(context.params.value(0)));
    const auto questionId = context.request.queryValue(QStringLiteral("questionId"));
    QJsonArray list;
    for (const QJsonValue question : session->questions) {
        // Without a questionId all questions are listed. An ID that matches none gives an empty
        // list with status 200, not a 404.
        if (!questionId || question.toObject().value(QStringLiteral("id")).toString() == *questionId)
            list.append(question);
    }
    // maxResults counts the questions left after the filter: one match among three gives 1.
    return HttpResponse::json(200, QJsonObject{
                                       {QStringLiteral("pagingInfo"), QJsonObject{{QStringLiteral("maxResults"), list.size()}}},
                                       {QStringLiteral("questions"), list},
                                   });
}

HttpResponse ApiService::editQuestion(const Router::Context &context)
{
    static const QStringList kinds = {QStringLiteral("multipleChoice"), QStringLiteral("hotspot"), QStringLiteral("numeric"),
                                      QStringLiteral("shortAnswer")};
    const QString sessionId = context.params.value(0);
    const QString kind = context.params.value(1);
    const QString questionId = context.params.value(2);
    // The checks run from path to body: kind, session, text, ID, and last whether the question
    // exists. A request with several mistakes gets the answer for the first of them.
    if (!kinds.contains(kind))
        return HttpResponse::error(404, QStringLiteral("no question kind \"%1\"").arg(kind));
    auto *session = m_state.resultsSession(sessionId, context.userId);
    if (!session)
        return HttpResponse::error(404, QStringLiteral("no results session \"%1\"").arg(sessionId));
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    // The text is required but its value is not used here, because the body is stored whole.
    if (!body || !JsonBody::text(*body, QStringLiteral("text"), &error))
        return HttpResponse::error(400, error);
    const QJsonValue id = body->value(QStringLiteral("id"));
    // isUndefined() holds for a missing member alone, so a body may leave "id" out, but null or a
    // number is refused.
    if (!id.isUndefined() && (!id.isString() || id.toString() != questionId))
        return HttpResponse::error(400, QStringLiteral("\"id\" of the body must be the question ID of the path"));
    for (qsizetype i = 0; i < session->questions.size(); ++i) {
        if (session->questions.at(i).toObject().value(QStringLiteral("id")).toString() != questionId)
            continue;
        // The body replaces the question and is not merged into it, so members missing from the
        // body are gone afterwards.
        session->questions.replace(i, *body);
        // Edits are added in call order, and repeated edits of one question are all kept, while
        // the question list shows just the latest.
        session->edits.append(QJsonObject{
            {QStringLiteral("kind"), kind}, {QStringLiteral("questionId"), questionId}, {QStringLiteral("question"), *body}});
        return HttpResponse::json(200, QJsonObject());
    }
    return HttpResponse::error(404, QStringLiteral("no question \"%1\" in results session \"%2\"").arg(questionId, sessionId));
}

// The catalogue goes out as stored and is the same for all users.
HttpResponse ApiService::productUpdates(const Router::Context &) const { return HttpResponse::rawJson(200, m_state.catalogue); }

HttpResponse ApiService::announceUpload(const Router::Context &context)
{
    static const QRegularExpression hashForm(QStringLiteral("^[0-9a-f]{64}$"));
    QString error;
    const auto body = JsonBody::object(context.request.body, &error);
    if (!body)
        return HttpResponse::error(400, error);
    const auto type = JsonBody::text(*body, QStringLiteral("type"), &error);
    const auto hash = type ? JsonBody::text(*body, QStringLiteral("hash"), &error) : std::nullopt;
    const auto filename = hash ? JsonBody::text(*body, QStringLiteral("filename"), &error) : std::nullopt;
    // Each field is read only if the one before it was found, so the error names the first that is
    // missing. A contentType that is set proves that type, hash and filename are set too, which
    // makes reading them below valid.
    const auto contentType = filename ? JsonBody::text(*body, QStringLiteral("contentType"), &error) : std::nullopt;
    if (!contentType)
        return HttpResponse::error(400, error);
    // Read apart from the chain above because it is a number; count() takes no error text, so the
    // message is written here.
    const auto length = JsonBody::count(body->value(QStringLiteral("contentLength")));
    if (!length)
        return HttpResponse::error(400, QStringLiteral("\"contentLength\" must be a non-negative integer"));
    if (*type != QLatin1String("IMAGE"))
        return HttpResponse::error(400, QStringLiteral("unknown upload type \"%1\"").arg(*type));
    if (!hashForm.match(*hash).hasMatch())
        return HttpResponse::error(400, QStringLiteral("\"hash\" must be 64 lower-case hexadecimal digits"));

    StandinState::Upload upload;
    // This step records the announcement and receives no file content. The hash is not compared
    // with earlier uploads, so announcing the same file twice gives two file IDs.
    upload.fileId = StandinState::newId();
    upload.type = *type;
    upload.hash = *hash;
    upload.filename = *filename;
    upload.contentType = *contentType;
    upload.contentLength = *length;
    m_state.uploads.push_back(upload);

    const QString storage = m_state.baseUrl(QStringLiteral("storage"));
    // Both addresses end in the file ID: for ID f1 they are files/f1 and upload/f1 below the
    // storage address. The parts are joined as they stand, so that address has to end in a slash.
    QJsonObject reply{{QStringLiteral("fileId"), upload.fileId},
                      {QStringLiteral("downloadUrl"), storage + QStringLiteral("files/") + upload.fileId}};
    // With omitUploadUrl set the member is left out, not sent empty. The upload is still recorded,
    // and the reply keeps its file ID and download address.
    if (!m_state.config.omitUploadUrl)
        reply.insert(QStringLiteral("uploadUrl"), storage + QStringLiteral("upload/") + upload.fileId);
    return HttpResponse::json(200, reply);
}

HttpResponse ApiService::analytics(const Router::Context &context)
{
    QString error;
    const auto tables = JsonBody::array(context.request.body, &error);
    if (!tables)
        return HttpResponse::error(400, error);
    // All tables are checked before anything is stored, so one bad table refuses the whole post.
    for (const QJsonValue table : *tables) {
        const QJsonObject object = table.toObject();
        if (!table.isObject() || !object.value(QStringLiteral("table_name")).isString()
            || !object.value(QStringLiteral("records")).isArray())
            return HttpResponse::error(400, QStringLiteral("every table needs a text \"table_name\" and an array \"records\""));
    }
    // The post is added as one entry, so tables sent together stay together.
    m_state.analyticsPosts.append(*tables);
    return HttpResponse::json(200, QJsonObject());
}
