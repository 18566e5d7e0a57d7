/*
 * Converts between JSON messages and the text that travels on the presenter socket. Outgoing
 * objects are compacted, counted and prefixed, then joined without separators; for incoming text
 * only the "type" member is picked out.
 */
#include "PollingFrame.h"

#include <QJsonDocument>
#include <QTextBoundaryFinder>

namespace PollingFrame {

qsizetype characterCount(const QString &text)
{
    // Plain ASCII without CR counts one per code unit ("\r\n" is one cluster).
    bool simple = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80 || c == QLatin1Char('\r')) {
            simple = false;
            break;
        }
    }
    if (simple)
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary() gives -1 once the end is passed, which stops the loop. "e" followed by a
    // combining accent is two code units but one boundary, so it counts 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString compactJson(const QJsonObject &message)
{
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QString framed(const QString &json) { return QString::number(characterCount(json)) + QLatin1Char('|') + json; }

QString frame(const QList<QString> &jsonTexts)
{
    QString text;
    for (const QString &json : jsonTexts)
        text += framed(json);
    return text;
}

// Expects bare JSON without a length prefix; *object stays untouched when the text is not a JSON
// object.
QString typeOf(const QString &text, QJsonObject *object)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return {};
    if (object)
        *object = doc.object();
    const QJsonValue type = doc.object().value(QStringLiteral("type"));
    return type.isString() ? type.toString() : QString();
}

} // namespace PollingFrame
