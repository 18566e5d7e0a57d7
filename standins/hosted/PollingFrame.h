#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The presenter channel's wire form: each message is its length in user-perceived
// characters (extended grapheme clusters), "|", then its JSON text.
namespace PollingFrame {

qsizetype characterCount(const QString &text);
QString compactJson(const QJsonObject &message);
// One message with its length prefix.
QString framed(const QString &json);
// Several messages back to back in one frame.
QString frame(const QList<QString> &jsonTexts);
// The "type" of an incoming JSON text, or an empty text when it has none.
QString typeOf(const QString &text, QJsonObject *object = nullptr);

} // namespace PollingFrame
