/*
 * Turns the JSON description of a scripted fault into a checked rule, and decides whether a rule
 * applies to a request. Parsing starts from the defaults of the struct and overwrites what the
 * object supplies, so a failure returns no rule and leaves the reason in the error text. FaultBook
 * then calls the matching for each incoming request and counts down the uses of the rule it picks.
 */
#include "FaultRule.h"

#include "HttpRequest.h"

#include <QJsonValue>

namespace {

// Read in both directions, by fromJson() and toJson(), so a new kind needs an entry here to be
// accepted and to be listed by name.
const std::pair<const char *, FaultRule::Kind> kKinds[] = {
    {"status", FaultRule::Kind::Status},     {"delay", FaultRule::Kind::Delay}, {"nonJson", FaultRule::Kind::NonJson},
    {"truncate", FaultRule::Kind::Truncate}, {"reset", FaultRule::Kind::Reset},
};

// An absent key succeeds and leaves *out alone, which keeps the caller's default. A present null,
// text or fraction such as 1.5 is an error, as is a number outside low to high, both ends
// included.
bool readInt(const QJsonObject &object, const char *key, int low, int high, int *out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return true;
    const double number = value.toDouble(-1e300);
    if (!value.isDouble() || number != double(qint64(number)) || number < low || number > high) {
        *error = QStringLiteral("\"%1\" must be an integer from %2 to %3").arg(QLatin1String(key)).arg(low).arg(high);
        return false;
    }
    *out = int(number);
    return true;
}

} // namespace

std::optional<FaultRule> FaultRule::fromJson(const QJsonObject &object, QString *error)
{
    FaultRule rule;
    const QJsonValue service = object.value(QLatin1String("service"));
    const QJsonValue path = object.value(QLatin1String("path"));
    if (!service.isString() || !path.isString()) {
        *error = QStringLiteral("a fault needs the texts \"service\" and \"path\"");
        return std::nullopt;
    }
    rule.service = service.toString();
    rule.path = path.toString();
    // Rules are compared with a routing path that has no leading slash, so "/a/b" and "a/b" must
    // give the same rule.
    while (rule.path.startsWith(QLatin1Char('/')))
        rule.path.remove(0, 1);
    const QJsonValue method = object.value(QLatin1String("method"));
    if (!method.isUndefined() && !method.isNull()) {
        if (!method.isString()) {
            *error = QStringLiteral("\"method\" must be a text");
            return std::nullopt;
        }
        // matches() compares the bytes exactly, so "get" is stored as "GET".
        rule.method = method.toString().toUpper().toLatin1();
    }
    const QString kind = object.value(QLatin1String("kind")).toString(QStringLiteral("status"));
    bool known = false;
    for (const auto &[name, value] : kKinds) {
        if (kind == QLatin1String(name)) {
            rule.kind = value;
            known = true;
        }
    }
    if (!known) {
        *error = QStringLiteral("unknown fault kind \"%1\"").arg(kind);
        return std::nullopt;
    }
    if (!readInt(object, "count", -1, 1000000, &rule.remaining, error)
        || !readInt(object, "status", 100, 599, &rule.status, error)
        || !readInt(object, "delayMs", 0, 600000, &rule.delayMs, error))
        return std::nullopt;
    // The range check lets 0 through because it lies between -1 and the maximum, but a rule with
    // no uses left would match nothing.
    if (rule.remaining == 0) {
        *error = QStringLiteral("\"count\" must not be 0");
        return std::nullopt;
    }
    // The field's default of 0 would make a delay fault do nothing; an explicit 0 is kept.
    if (rule.kind == Kind::Delay && !object.contains(QLatin1String("delayMs")))
        rule.delayMs = 1000;
    const QJsonValue body = object.value(QLatin1String("body"));
    const QJsonValue bodyBase64 = object.value(QLatin1String("bodyBase64"));
    if ((!body.isUndefined() && !body.isString()) || (!bodyBase64.isUndefined() && !bodyBase64.isString())) {
        *error = QStringLiteral("\"body\" and \"bodyBase64\" must be texts");
        return std::nullopt;
    }
    // The base64 form wins when both are given, and can carry bytes that a JSON text cannot.
    if (bodyBase64.isString()) {
        auto decoded = QByteArray::fromBase64Encoding(bodyBase64.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            *error = QStringLiteral("\"bodyBase64\" is not base64");
            return std::nullopt;
        }
        rule.body = *decoded;
    } else if (body.isString()) {
        rule.body = body.toString().toUtf8();
    } else if (rule.kind == Kind::NonJson) {
        rule.body = "this is not JSON";
    }
    const QJsonValue contentType = object.value(QLatin1String("contentType"));
    if (contentType.isString())
        rule.contentType = contentType.toString().toUtf8();
    else if (!rule.body.isEmpty())
        rule.contentType = "application/json";
    // An unparsable body is meant to arrive with a success status, so the general default of 502
    // gives way to 200 unless a status was named.
    if (rule.kind == Kind::NonJson)
        rule.status = object.contains(QLatin1String("status")) ? rule.status : 200;
    return rule;
}

QJsonObject FaultRule::toJson() const
{
    QString kindName;
    for (const auto &[name, value] : kKinds) {
        if (value == kind)
            kindName = QLatin1String(name);
    }
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("service"), service},
        {QStringLiteral("path"), path},
        {QStringLiteral("method"), QString::fromLatin1(method)},
        {QStringLiteral("kind"), kindName},
        {QStringLiteral("remaining"), remaining},
        {QStringLiteral("status"), status},
        {QStringLiteral("bodyBase64"), QString::fromLatin1(body.toBase64())},
        {QStringLiteral("contentType"), QString::fromUtf8(contentType)},
        {QStringLiteral("delayMs"), delayMs},
    };
}

bool FaultRule::pathMatches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return path.startsWith(pattern.chopped(1));
    return pattern == path;
}

bool FaultRule::matches(const QString &requestService, const HttpRequest &request) const
{
    // Only 0 means spent; -1 passes this test for good.
    if (remaining == 0 || requestService != service)
        return false;
    if (!method.isEmpty() && method != request.method)
        return false;
    return pathMatches(path, request.routePath());
}
