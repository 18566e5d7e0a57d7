/*
 * Parses JSON bodies and checks single values, reporting failure as nullopt. object and array
 * share document, which does the parsing and words its errors, and then add their own test of the
 * top-level kind. Where a function takes an error pointer, it writes through it only on failure
 * and without a null check, so callers must pass a real string.
 */
#include "JsonBody.h"

#include "HttpRequest.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace JsonBody {

namespace {

std::optional<QJsonDocument> document(const QByteArray &body, QString *error)
{
    if (body.isEmpty()) {
        *error = QStringLiteral("a JSON body is required");
        return std::nullopt;
    }
    QJsonParseError parseError;
    QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the body is not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    return doc;
}

} // namespace

std::optional<QJsonObject> object(const QByteArray &body, QString *error)
{
    auto doc = document(body, error);
    if (!doc)
        return std::nullopt;
    if (!doc->isObject()) {
        *error = QStringLiteral("the body must be a JSON object");
        return std::nullopt;
    }
    return doc->object();
}

std::optional<QJsonArray> array(const QByteArray &body, QString *error)
{
    auto doc = document(body, error);
    if (!doc)
        return std::nullopt;
    if (!doc->isArray()) {
        *error = QStringLiteral("the body must be a JSON array");
        return std::nullopt;
    }
    return doc->array();
}

bool isJson(const QByteArray &body)
{
    QJsonParseError parseError;
    QJsonDocument::fromJson(body, &parseError);
    return parseError.error == QJsonParseError::NoError;
}

std::optional<QString> text(const QJsonObject &object, const QString &key, QString *error)
{
    // A missing key gives an undefined value, which is not a string, so missing and wrongly typed
    // members share one message. An empty string passes.
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(key);
        return std::nullopt;
    }
    return value.toString();
}

std::optional<qint64> count(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The limit is 2^53, up to which a double holds whole numbers exactly. 5.0 passes as 5; 2.5
    // and -1 fail.
    if (!std::isfinite(number) || number < 0 || number > 9007199254740992.0 || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

std::optional<qsizetype> offset(const HttpRequest &request, QString *error)
{
    const auto value = request.queryValue(QStringLiteral("offset"));
    if (!value)
        return 0;
    bool ok = false;
    const qlonglong number = value->toLongLong(&ok);
    // toLongLong accepts a leading "+", so that is refused separately. "offset=" with no value
    // fails the conversion and is an error, while a missing item gives 0.
    if (!ok || number < 0 || value->startsWith(QLatin1Char('+'))) {
        *error = QStringLiteral("\"offset\" must be a non-negative integer, not \"%1\"").arg(*value);
        return std::nullopt;
    }
    return qsizetype(number);
}

} // namespace JsonBody
