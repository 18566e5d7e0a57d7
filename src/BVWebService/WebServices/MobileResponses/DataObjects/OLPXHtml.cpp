/*
 * Escapes text for HTML through Qt's toHtmlEscaped(), with the single quote added for attribute
 * values.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHtml.h"

namespace OLPXHtml {

QString escapedText(const QString &text) { return text.toHtmlEscaped(); }

QString escapedAttribute(const QString &value)
{
    QString escaped = value.toHtmlEscaped();
    // Done last: the ampersand of this entity would itself be escaped if the order were reversed.
    escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return escaped;
}

} // namespace OLPXHtml
