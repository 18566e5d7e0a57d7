/*
 * Reads and writes the JSON form of one text setting: fromJson() gives no object at all unless the
 * text decodes.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLResultsSlideOptions.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"

OLResultsSlideOptions::~OLResultsSlideOptions() = default;

std::shared_ptr<OLResultsSlideOptions> OLResultsSlideOptions::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    QString primarySource;
    if (!OLJsonCoding::decode(*object, QStringLiteral("primarySource"), primarySource))
        return nullptr;
    // Built only after the text has decoded, so a caller never receives an object with a half-read
    // source.
    return std::make_shared<OLResultsSlideOptions>(primarySource);
}

OLJsonValue OLResultsSlideOptions::toJson() const { return OLJsonObject{{QStringLiteral("primarySource"), m_primarySource}}; }
