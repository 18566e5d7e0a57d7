#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// How the osascript stand-in reaches the PowerPoint stand-in: a local socket in the
// user's socket folder, named after the application path that the script tells, so a
// script for another path finds nothing running. One request per connection: a JSON
// object on one line, answered by one JSON object on one line.
namespace ScriptLink {

// The socket file for the application at path; empty when there is no usable folder.
QString socketPath(const QString &applicationPath);
// The path as both sides compare it: absolute, cleaned, without a trailing "/".
QString normalizedApplicationPath(const QString &applicationPath);

QByteArray encode(const QJsonObject &object); // compact JSON and "\n"
// The first line's object; an empty object when it is not one.
QJsonObject decode(const QByteArray &line);

} // namespace ScriptLink
