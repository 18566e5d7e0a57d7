/*
 * Sets up an information slide with a fresh UUID, since there is no model question to take one
 * from, and with both kinds fixed to the slide's own.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXInfoSlide.h"

#include "BVDataObjects/Extensions/OLString.h"

OLPXInfoSlide::OLPXInfoSlide()
{
    setQuestionId(OLString::stringWithNewUUID());
    setType(OLPXQuestionType::infoSlide);
    setScoringType(OLPXScoringType::infoSlide);
}

OLPXInfoSlide::~OLPXInfoSlide() = default;

std::shared_ptr<OLPXInfoSlide> OLPXInfoSlide::fromJson(const OLJsonValue &json) { return decodedQuestion<OLPXInfoSlide>(json); }
