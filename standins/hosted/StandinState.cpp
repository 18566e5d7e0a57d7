/*
 * Holds the services' records in memory, with the start state, the lookups and a JSON dump of
 * them. reset() builds the region lists out of ports and takes config from startConfig, so both
 * must be filled in before it runs. signIn() and signedInUser() work as a pair over signIns: one
 * makes a cookie value for a user, the other turns a request's cookie back into that user.
 * resultsSession() and upload() return pointers into the vectors, so callers change the stored
 * records in place.
 */
#include "StandinState.h"

#include "HttpRequest.h"
#include "StandinClock.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

void StandinState::reset()
{
    // This comes first because the default-user test below reads config, and it must see the start
    // value rather than one changed since.
    config = startConfig;
    // The region lists contain addresses made from ports as they are now; a port entered later
    // does not show up in them until they are rebuilt.
    productionRegions = defaultRegions(false);
    testRegions = defaultRegions(true);
    users.clear();
    // The map key is taken from the user object itself, so key and "id" agree. With defaultUser
    // off, users stays empty and no cookie resolves until a user is added.
    if (config.defaultUser) {
        const QJsonObject user = defaultUser();
        users.insert(user.value(QStringLiteral("id")).toString(), user);
    }
    signIns.clear();
    signInTokens.clear();
    courses.clear();
    participants.clear();
    resultsSessions.clear();
    settings.clear();
    catalogue = R"({"products":[]})";
    uploads.clear();
    analyticsPosts = QJsonArray();
    updateFiles.clear();
}

// An unknown service name yields port 0, since QMap::value() falls back to a default value. The
// trailing slash lets callers append a relative path such as "cdn/".
QString StandinState::baseUrl(const QString &service) const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(ports.value(service));
}

// The regions differ just in ID and display name: they share one URL list, so a client reaches the
// same services whichever region it picks.
QJsonArray StandinState::defaultRegions(bool test) const
{
    const QString account = baseUrl(QStringLiteral("account"));
    const QString api = baseUrl(QStringLiteral("api"));
    const QString polling = baseUrl(QStringLiteral("polling"));
    const QString storage = baseUrl(QStringLiteral("storage"));
    // Several types map to one service. POLLING is a path under the account service, while
    // POLLING_SERVER and PULSARO are the root of the polling service.
    const std::pair<const char *, QString> urls[] = {
        {"OSTERLIN_ACCOUNT", account},
        {"PULSARO", polling},
        {"ANALYTICS", api},
        {"CONTENT", api},
        {"GRADEBOOK", api},
        {"ROSTER", api},
        {"SESSION_ANALYTICS", api},
        {"GLOBAL_OSTERLIN_API", api},
        {"POLLING", account + QStringLiteral("polling/")},
        {"POLLING_SERVER", polling},
        {"CDN_CONTENT", storage + QStringLiteral("cdn/")},
    };
    QJsonArray urlList;
    for (const auto &[type, url] : urls)
        urlList.append(QJsonObject{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("url"), url}});

    const std::pair<const char *, const char *> production[] = {{"na", "North America"}, {"eu", "Europe"}, {"sg", "Singapore"}};
    const std::pair<const char *, const char *> testing[] = {{"test", "Test"}, {"uat", "UAT"}};
    QJsonArray regions;
    auto add = [&](const char *id, const char *name) {
        regions.append(QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                                   {QStringLiteral("displayName"), QString::fromLatin1(name)},
                                   {QStringLiteral("urls"), urlList}});
    };
    if (test) {
        for (const auto &[id, name] : testing)
            add(id, name);
    } else {
        for (const auto &[id, name] : production)
            add(id, name);
    }
    return regions;
}

QJsonObject StandinState::defaultUser()
{
    // isExpired is a stored flag and is not worked out from expirationDate, so a change to one
    // needs a matching change to the other.
    const QJsonObject license{
        {QStringLiteral("id"), QStringLiteral("lic-1")},
        {QStringLiteral("product"), QStringLiteral("OSTERLIN_ACCOUNT")},
        {QStringLiteral("type"), QStringLiteral("INSTRUCTOR")},
        {QStringLiteral("expirationDate"), QStringLiteral("2099-12-31T00:00:00.000+0000")},
        {QStringLiteral("seats"), 1},
        {QStringLiteral("organizationLicenseId"), QStringLiteral("org-lic-1")},
        {QStringLiteral("isExpired"), false},
    };
    return QJsonObject{
        {QStringLiteral("id"), QStringLiteral("instructor-1")},
        {QStringLiteral("firstName"), QStringLiteral("Ada")},
        {QStringLiteral("lastName"), QStringLiteral("Lovelace")},
        {QStringLiteral("email"), QStringLiteral("ada@example.com")},
        {QStringLiteral("marketType"), QStringLiteral("HIGHER_ED")},
        {QStringLiteral("role"), QStringLiteral("INSTRUCTOR")},
        {QStringLiteral("organization"), QJsonObject{{QStringLiteral("id"), QStringLiteral("org-1")},
                                                     {QStringLiteral("name"), QStringLiteral("Example University")},
                                                     {QStringLiteral("role"), QStringLiteral("MEMBER")},
                                                     {QStringLiteral("hasSSO"), false}}},
        {QStringLiteral("licenses"), QJsonArray{license}},
    };
}

// Returns the user of the first session cookie that resolves. A stale one does not end the search:
// with "osterlin_session=old; osterlin_session=live" the first value is not found and the second
// decides.
std::optional<QString> StandinState::signedInUser(const HttpRequest &request) const
{
    // Any of several cookies of that name may be the live one.
    for (const auto &[name, value] : request.headers) {
        if (name.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &pair : value.split(';')) {
            const qsizetype equals = pair.indexOf('=');
            // This drops a pair without '=' (-1) and one with an empty name (0). The value is what
            // follows the first '=', so further '=' characters stay in it.
            if (equals <= 0 || pair.left(equals).trimmed() != kSessionCookie)
                continue;
            const auto found = signIns.constFind(QString::fromUtf8(pair.mid(equals + 1).trimmed()));
            // signIns may still hold a cookie whose user is gone from users; that counts as not
            // signed in.
            if (found != signIns.constEnd() && users.contains(found.value()))
                return found.value();
        }
    }
    return std::nullopt;
}

// The value is 32 hex digits, free of the ';' and '=' that signedInUser() splits on. Earlier
// cookies of the same user stay valid, because a new key is added beside them.
QString StandinState::signIn(const QString &userId)
{
    QString value = QUuid::createUuid().toString(QUuid::Id128);
    signIns.insert(value, userId);
    return value;
}

// ID and owner must both match, so another user's session looks like a missing one: null. The
// pointer is invalid once resultsSessions grows or is cleared.
StandinState::ResultsSession *StandinState::resultsSession(const QString &id, const QString &userId)
{
    for (auto &session : resultsSessions) {
        if (session.id == id && session.userId == userId)
            return &session;
    }
    return nullptr;
}

// Null means that no upload has this ID. Do not keep the pointer across an insertion into uploads
// or a reset().
StandinState::Upload *StandinState::upload(const QString &fileId)
{
    for (auto &entry : uploads) {
        if (entry.fileId == fileId)
            return &entry;
    }
    return nullptr;
}

QString StandinState::newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The time follows the offset in StandinClock. "+0000" is appended as plain text, which is correct
// because now() is in UTC; 45 ms prints as ".045".
QString StandinState::jsonDate()
{
    return StandinClock::now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
}

// The dump leaves out config, ports, the region lists and the one-time signInTokens.
QJsonObject StandinState::toJson() const
{
    QJsonArray userList;
    for (const QJsonObject &user : users)
        userList.append(user);
    // signIns is a hash, so the order of this list is unspecified; find an entry by its fields,
    // not its position.
    QJsonArray signInList;
    for (auto it = signIns.constBegin(); it != signIns.constEnd(); ++it)
        signInList.append(QJsonObject{{QStringLiteral("userId"), it.value()}, {QStringLiteral("value"), it.key()}});
    QJsonObject courseMap;
    for (auto it = courses.constBegin(); it != courses.constEnd(); ++it)
        courseMap.insert(it.key(), it.value());
    QJsonObject participantMap;
    for (auto it = participants.constBegin(); it != participants.constEnd(); ++it)
        participantMap.insert(it.key(),
                              QJsonObject{{QStringLiteral("enrolled"), it->enrolled}, {QStringLiteral("pending"), it->pending}});
    QJsonArray sessionList;
    for (const auto &session : resultsSessions)
        sessionList.append(QJsonObject{{QStringLiteral("id"), session.id},
                                       {QStringLiteral("userId"), session.userId},
                                       {QStringLiteral("name"), session.name},
                                       {QStringLiteral("questions"), session.questions},
                                       {QStringLiteral("edits"), session.edits}});
    // The map's key is a pair, which a JSON object cannot have as a key, so the settings become a
    // list with both halves as fields.
    QJsonArray settingList;
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        settingList.append(QJsonObject{{QStringLiteral("userId"), it.key().first},
                                       {QStringLiteral("name"), it.key().second},
                                       {QStringLiteral("text"), QString::fromUtf8(it.value())}});
    // The bytes may be binary, hence Base64. The length goes out as a double, which is exact up to
    // 2^53.
    QJsonArray uploadList;
    for (const auto &entry : uploads)
        uploadList.append(QJsonObject{{QStringLiteral("fileId"), entry.fileId},
                                      {QStringLiteral("type"), entry.type},
                                      {QStringLiteral("hash"), entry.hash},
                                      {QStringLiteral("filename"), entry.filename},
                                      {QStringLiteral("contentType"), entry.contentType},
                                      {QStringLiteral("contentLength"), double(entry.contentLength)},
                                      {QStringLiteral("uploaded"), entry.uploaded},
                                      {QStringLiteral("dataBase64"), QString::fromLatin1(entry.data.toBase64())}});
    // Just the size is given, not the bytes. "signed" is true for an empty signature too, since it
    // asks whether one was set.
    QJsonArray fileList;
    for (auto it = updateFiles.constBegin(); it != updateFiles.constEnd(); ++it)
        fileList.append(QJsonObject{{QStringLiteral("name"), it.key()},
                                    {QStringLiteral("size"), double(it->data.size())},
                                    {QStringLiteral("signed"), it->signature.has_value()}});
    return QJsonObject{
        {QStringLiteral("users"), userList},
        {QStringLiteral("signIns"), signInList},
        {QStringLiteral("courses"), courseMap},
        {QStringLiteral("participants"), participantMap},
        {QStringLiteral("resultsSessions"), sessionList},
        {QStringLiteral("settings"), settingList},
        {QStringLiteral("catalogueText"), QString::fromUtf8(catalogue)},
        {QStringLiteral("uploads"), uploadList},
        {QStringLiteral("analytics"), analyticsPosts},
        {QStringLiteral("updateFiles"), fileList},
    };
}
