/*
 * Turns a list of cookies into a versioned JSON archive and back. Writing builds one object per
 * cookie and wraps the array with the archive name and version. Reading checks that wrapper first,
 * then passes each element to cookieFromJson, which uses the small member readers above it. Those
 * readers keep a missing member apart from a malformed one, and a single bad cookie makes the
 * whole archive unreadable.
 */
#include "BVSettings/Settings/DataObjects/OLCookieArchive.h"

#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
const QString kArchiveName = QStringLiteral("OLCookieArchive");
// The reader accepts exactly this number, so raising it without a branch for version 1 would make
// existing archives unreadable.
constexpr qint64 kVersion = 1;

QString sameSiteText(QNetworkCookie::SameSite policy)
{
    switch (policy) {
    case QNetworkCookie::SameSite::Lax:
        return QStringLiteral("Lax");
    case QNetworkCookie::SameSite::Strict:
        return QStringLiteral("Strict");
    case QNetworkCookie::SameSite::None:
        return QStringLiteral("None");
    case QNetworkCookie::SameSite::Default:
        break;
    }
    // Default is written as an empty text, which sameSiteFromText turns back into Default.
    return QString();
}

// Nothing means an unknown policy name and fails the cookie; an empty text is a valid answer,
// Default.
std::optional<QNetworkCookie::SameSite> sameSiteFromText(const QString &text)
{
    if (text.isEmpty())
        return QNetworkCookie::SameSite::Default;
    if (text == QLatin1String("Lax"))
        return QNetworkCookie::SameSite::Lax;
    if (text == QLatin1String("Strict"))
        return QNetworkCookie::SameSite::Strict;
    if (text == QLatin1String("None"))
        return QNetworkCookie::SameSite::None;
    return std::nullopt;
}

// The member is required: a missing key, a value that is not text and broken base64 all give
// nothing.
std::optional<QByteArray> base64Member(const OLJsonObject &object, const QString &key)
{
    const OLJsonValue *value = object.value(key);
    const auto text = value ? value->stringValue() : std::nullopt;
    if (!text)
        return std::nullopt;
    // Without the abort option, Qt skips invalid characters and would return altered bytes instead
    // of an error.
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// A missing key reads as an empty text; a present value that is not text gives nothing, which
// fails the cookie.
std::optional<QString> textMember(const OLJsonObject &object, const QString &key)
{
    const OLJsonValue *value = object.value(key);
    if (!value)
        return QString();
    return value->stringValue();
}

// A missing key reads as false, but a present value that is not a boolean gives nothing.
std::optional<bool> boolMember(const OLJsonObject &object, const QString &key)
{
    const OLJsonValue *value = object.value(key);
    if (!value)
        return false;
    return value->boolValue();
}

std::optional<QNetworkCookie> cookieFromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    const auto name = base64Member(*object, QStringLiteral("name"));
    const auto value = base64Member(*object, QStringLiteral("value"));
    const auto domain = textMember(*object, QStringLiteral("domain"));
    const auto path = textMember(*object, QStringLiteral("path"));
    const auto secure = boolMember(*object, QStringLiteral("secure"));
    const auto httpOnly = boolMember(*object, QStringLiteral("httpOnly"));
    const auto sameSiteText = textMember(*object, QStringLiteral("sameSite"));
    // A missing "sameSite" arrives here as an empty text and becomes Default; nothing comes out
    // only for a wrong type or an unknown name.
    const auto sameSite = sameSiteText ? sameSiteFromText(*sameSiteText) : std::nullopt;
    // The value may be empty, the name may not.
    if (!name || name->isEmpty() || !value || !domain || !path || !secure || !httpOnly || !sameSite)
        return std::nullopt;
    QNetworkCookie cookie(*name, *value);
    cookie.setDomain(*domain);
    cookie.setPath(*path);
    cookie.setSecure(*secure);
    cookie.setHttpOnly(*httpOnly);
    cookie.setSameSitePolicy(*sameSite);
    // An absent or null "expires" leaves the expiration date unset, which makes this a session
    // cookie. A value of 1000 means one second past midnight UTC on 1 January 1970.
    if (const OLJsonValue *expires = object->value(QStringLiteral("expires")); expires && !expires->isNull()) {
        const auto ms = expires->int64Value();
        if (!ms)
            return std::nullopt;
        cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc()));
    }
    return cookie;
}
} // namespace

QByteArray OLCookieArchive::archivedData(const QList<QNetworkCookie> &cookies)
{
    OLJsonArray root;
    for (const QNetworkCookie &cookie : cookies) {
        // Name and value are raw bytes in Qt and need not be valid text, so they are stored as
        // base64.
        OLJsonObject object{
            {QStringLiteral("name"), QString::fromLatin1(cookie.name().toBase64())},
            {QStringLiteral("value"), QString::fromLatin1(cookie.value().toBase64())},
            {QStringLiteral("domain"), cookie.domain()},
            {QStringLiteral("path"), cookie.path()},
        };
        // Session cookies get no "expires" key at all, and the reader relies on its absence to
        // restore them as such.
        if (!cookie.isSessionCookie() && cookie.expirationDate().isValid())
            object.insert(QStringLiteral("expires"), cookie.expirationDate().toMSecsSinceEpoch());
        object.insert(QStringLiteral("secure"), cookie.isSecure());
        object.insert(QStringLiteral("httpOnly"), cookie.isHttpOnly());
        object.insert(QStringLiteral("sameSite"), sameSiteText(cookie.sameSitePolicy()));
        root.append(std::move(object));
    }
    const OLJsonObject archive{
        {QStringLiteral("archive"), kArchiveName},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("root"), root},
    };
    // If the JSON cannot be written, the result is an empty byte array, so callers should treat
    // empty as failure; even an empty cookie list gives a non-empty archive.
    return OLJsonWriter::write(OLJsonValue(archive)).value_or(QByteArray());
}

std::optional<QList<QNetworkCookie>> OLCookieArchive::unarchive(const QByteArray &data)
{
    const auto json = OLJsonReader::parse(data);
    const OLJsonObject *archive = json ? json->objectValue() : nullptr;
    if (!archive)
        return std::nullopt;
    const OLJsonValue *name = archive->value(QStringLiteral("archive"));
    const OLJsonValue *version = archive->value(QStringLiteral("version"));
    const OLJsonValue *root = archive->value(QStringLiteral("root"));
    // A name or version of the wrong type yields an empty optional, which compares unequal to the
    // constant and is refused too.
    if (!name || name->stringValue() != kArchiveName || !version || version->int64Value() != kVersion || !root
        || !root->arrayValue())
        return std::nullopt;
    QList<QNetworkCookie> cookies;
    // All or nothing: no partial list is returned. An empty root array gives an empty list, which
    // is different from no result.
    for (const OLJsonValue &element : *root->arrayValue()) {
        auto cookie = cookieFromJson(element);
        if (!cookie)
            return std::nullopt;
        cookies << *cookie;
    }
    return cookies;
}
