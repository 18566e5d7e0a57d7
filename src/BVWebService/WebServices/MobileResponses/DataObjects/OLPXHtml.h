#pragma once

#include <QString>

// Escaping for the pages that participants' devices show: texts from presenters and
// slides must never turn into markup or script there.
namespace OLPXHtml {

// "&", "<", ">" and '"' as entities, for text between tags.
QString escapedText(const QString &text);
// The same and "'" as well, for a value inside either kind of attribute quotes (URLs
// included).
QString escapedAttribute(const QString &value);

} // namespace OLPXHtml
