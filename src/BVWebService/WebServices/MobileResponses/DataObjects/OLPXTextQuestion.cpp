/*
 * Adds the input settings of text questions to the common question members in JSON. Subclasses
 * call these field methods first and then handle their own members in the same object.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXTextQuestion.h"

OLPXTextQuestion::OLPXTextQuestion() { setType(OLPXQuestionType::text); }

OLPXTextQuestion::OLPXTextQuestion(const OLQuestion &question) : OLPXQuestion(question) { setType(OLPXQuestionType::text); }

OLPXTextQuestion::~OLPXTextQuestion() = default;

std::shared_ptr<OLPXTextQuestion> OLPXTextQuestion::fromJson(const OLJsonValue &json)
{
    return decodedQuestion<OLPXTextQuestion>(json);
}

void OLPXTextQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    OLPXQuestion::readFields(decoder);
    // A missing or unrecognised response type becomes unknown and does not fail the question.
    const auto responseType = decoder.lenientString(QStringLiteral("responseType"));
    m_responseType = responseType ? fromRawValue<OLPXResponseType>(*responseType).value_or(OLPXResponseType::unknown)
                                  : OLPXResponseType::unknown;
    // Cleared first because a subclass constructor may have set it, and a missing key must leave
    // no value. Unlike the response type, an unrecognised text here fails the decoding.
    m_autoCapitalization.reset();
    if (const auto raw = decoder.absentableString(QStringLiteral("autoCapitalization"))) {
        m_autoCapitalization = fromRawValue<OLPXAutoCapitalizationType>(*raw);
        if (!m_autoCapitalization)
            decoder.fail();
    }
    // A missing length reads as 0, even for a short answer, whose constructor sets 500.
    m_length = decoder.optional<qint64>(QStringLiteral("length"), 0);
}

void OLPXTextQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    OLPXQuestion::writeFields(encoder);
    encoder.add(QStringLiteral("responseType"), toRawValue(m_responseType));
    if (m_autoCapitalization)
        encoder.add(QStringLiteral("autoCapitalization"), toRawValue(*m_autoCapitalization));
    encoder.add(QStringLiteral("length"), m_length);
}
