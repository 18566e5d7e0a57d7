/*
 * Builds the service form of a numeric question on top of the text question and adds the correct
 * value to its JSON. Both constructors share one set-up method, which fixes the numeric kinds and
 * the length first and then copies a correct value if the model has one to give.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXNumericResponseQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"

OLPXNumericResponseQuestion::OLPXNumericResponseQuestion() { commonNumericResponseInit(nullptr); }

OLPXNumericResponseQuestion::OLPXNumericResponseQuestion(const OLQuestion &question) : OLPXTextQuestion(question)
{
    commonNumericResponseInit(&question);
}

OLPXNumericResponseQuestion::~OLPXNumericResponseQuestion() = default;

// A null question is allowed: the cast of a null pointer gives null, so the default constructor
// gets the common settings and no correct value.
void OLPXNumericResponseQuestion::commonNumericResponseInit(const OLQuestion *question)
{
    setScoringType(OLPXScoringType::numeric);
    setResponseType(OLPXResponseType::numeric);
    setLength(16);
    const auto *numeric = dynamic_cast<const OLNumericResponseQuestion *>(question);
    // Written as a negated "greater than" so that zero, negative and not-a-number points are all
    // turned away.
    if (!numeric || !(numeric->correctPoints() > 0))
        return;
    const auto method = numeric->numericScoringMethod();
    // Without a scoring method there is no telling which of the model's values applies, so none is
    // sent.
    if (!method)
        return;
    switch (*method) {
    case OLNumericScoringMethod::value:
        // An exact answer of 5 becomes the range 5 to 5, so readers need only one form.
        m_correctValue = OLPXCorrectValue(numeric->correctValue(), numeric->correctValue());
        break;
    case OLNumericScoringMethod::range:
        m_correctValue = OLPXCorrectValue(numeric->minValue(), numeric->maxValue());
        break;
    }
}

std::shared_ptr<OLPXNumericResponseQuestion> OLPXNumericResponseQuestion::fromJson(const OLJsonValue &json)
{
    return decodedQuestion<OLPXNumericResponseQuestion>(json);
}

void OLPXNumericResponseQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    OLPXTextQuestion::readFields(decoder);
    m_correctValue = decoder.absentable<OLPXCorrectValue>(QStringLiteral("correctValue"));
}

void OLPXNumericResponseQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    OLPXTextQuestion::writeFields(encoder);
    encoder.add(QStringLiteral("correctValue"), m_correctValue);
}
