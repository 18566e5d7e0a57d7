#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCorrectValue.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXTextQuestion.h"

#include <optional>

// The service form of a numeric-response question; it carries the correct value (an
// exact value as equal bounds) only when the question earns points and is scored.
class OLPXNumericResponseQuestion : public OLPXTextQuestion {
public:
    OLPXNumericResponseQuestion();
    explicit OLPXNumericResponseQuestion(const OLQuestion &question);
    ~OLPXNumericResponseQuestion() override;

    const std::optional<OLPXCorrectValue> &correctValue() const { return m_correctValue; }
    void setCorrectValue(const std::optional<OLPXCorrectValue> &value) { m_correctValue = value; }

    // The text members plus "correctValue" (missing or null gives none).
    static std::shared_ptr<OLPXNumericResponseQuestion> fromJson(const OLJsonValue &json);

protected:
    void readFields(OLJsonObjectDecoder &decoder) override;
    // "correctValue" is always written, null when there is none.
    void writeFields(OLJsonObjectEncoder &encoder) const override;

private:
    void commonNumericResponseInit(const OLQuestion *question);

    std::optional<OLPXCorrectValue> m_correctValue;
};
