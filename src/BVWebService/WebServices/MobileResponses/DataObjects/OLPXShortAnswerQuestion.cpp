/*
 * Gives a text question the settings of a short answer, and adds keywords and case sensitivity to
 * its JSON. Both constructors share one initialiser, and the field overrides extend those of the
 * text question.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXShortAnswerQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

// A null model makes the cast in the initialiser give null, so just the fixed settings apply.
OLPXShortAnswerQuestion::OLPXShortAnswerQuestion() { commonShortAnswerInit(nullptr); }

OLPXShortAnswerQuestion::OLPXShortAnswerQuestion(const OLQuestion &question) : OLPXTextQuestion(question)
{
    commonShortAnswerInit(&question);
}

OLPXShortAnswerQuestion::~OLPXShortAnswerQuestion() = default;

void OLPXShortAnswerQuestion::commonShortAnswerInit(const OLQuestion *question)
{
    setScoringType(OLPXScoringType::shortAnswer);
    setResponseType(OLPXResponseType::alphaNumeric);
    setAutoCapitalization(OLPXAutoCapitalizationType::none);
    setLength(500);
    const auto *shortAnswer = dynamic_cast<const OLShortAnswerQuestion *>(question);
    // A model of another class, or one without positive points, leaves keywords and case
    // sensitivity unset, and so out of the JSON.
    if (!shortAnswer || !(shortAnswer->correctPoints() > 0))
        return;
    m_caseSensitive = shortAnswer->caseSensitive();
    const QStringList keywords = shortAnswer->keywords();
    // An empty list stays unset, although case sensitivity is still sent.
    if (!keywords.isEmpty())
        m_keywords = keywords;
}

std::shared_ptr<OLPXShortAnswerQuestion> OLPXShortAnswerQuestion::fromJson(const OLJsonValue &json)
{
    return decodedQuestion<OLPXShortAnswerQuestion>(json);
}

void OLPXShortAnswerQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    OLPXTextQuestion::readFields(decoder);
    m_keywords = decoder.absentable<QStringList>(QStringLiteral("keywords"));
    m_caseSensitive = decoder.absentable<bool>(QStringLiteral("caseSensitive"));
}

void OLPXShortAnswerQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    OLPXTextQuestion::writeFields(encoder);
    encoder.addIfPresent(QStringLiteral("keywords"), m_keywords);
    encoder.addIfPresent(QStringLiteral("caseSensitive"), m_caseSensitive);
}
