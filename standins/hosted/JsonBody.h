#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

struct HttpRequest;

// Reading request bodies and their members; every failure gives a text for a 400.
namespace JsonBody {

std::optional<QJsonObject> object(const QByteArray &body, QString *error);
std::optional<QJsonArray> array(const QByteArray &body, QString *error);
bool isJson(const QByteArray &body);

// A required text member.
std::optional<QString> text(const QJsonObject &object, const QString &key, QString *error);
// A non-negative whole number that fits in 53 bits.
std::optional<qint64> count(const QJsonValue &value);
// The "offset" query item: absent is 0.
std::optional<qsizetype> offset(const HttpRequest &request, QString *error);

} // namespace JsonBody
