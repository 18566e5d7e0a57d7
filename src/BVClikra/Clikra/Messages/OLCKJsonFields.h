#pragma once

#include <QJsonObject>
#include <QString>

// Reading one optional member of a control message. A missing member, or one that is
// null, leaves the value as it is and succeeds; a member of the wrong kind fails.
namespace OLCKJsonFields {

bool readString(const QJsonObject &json, const QString &key, QString &value);
// A JSON number without a fraction that fits 64 bits.
bool readInteger(const QJsonObject &json, const QString &key, qint64 &value);
bool readDouble(const QJsonObject &json, const QString &key, double &value);

} // namespace OLCKJsonFields
