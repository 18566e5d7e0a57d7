/*
 * Turns an application path into a socket file and JSON objects into lines and back. socketPath
 * normalizes the path before hashing it, so differently written spellings of one path reach the
 * same socket.
 */
#include "ScriptLink.h"
#include "ScriptLinkName.h"

#include "platform/OLMessagePortWire.h"

#include <QDir>
#include <QJsonDocument>

namespace ScriptLink {

QString normalizedApplicationPath(const QString &applicationPath)
{
    QString path = QDir::cleanPath(QDir(applicationPath).absolutePath());
    // The size check keeps "/" from being chopped to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString socketPath(const QString &applicationPath)
{
    const std::string name = ScriptLinkName::socketName(normalizedApplicationPath(applicationPath).toStdString());
    const auto path = OLMessagePortWire::socketPath(name, true);
    return path ? QString::fromStdString(*path) : QString();
}

QByteArray encode(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n'; }

QJsonObject decode(const QByteArray &line)
{
    // Without a newline the whole input is parsed; text after the first newline is ignored.
    const qsizetype end = line.indexOf('\n');
    const QJsonDocument document = QJsonDocument::fromJson(end < 0 ? line : line.left(end));
    return document.isObject() ? document.object() : QJsonObject();
}

} // namespace ScriptLink
