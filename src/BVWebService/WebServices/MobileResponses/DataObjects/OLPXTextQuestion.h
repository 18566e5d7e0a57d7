#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXAutoCapitalizationType.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXResponseType.h"

#include <optional>

// A question answered by typing: the base of the short-answer and numeric forms.
class OLPXTextQuestion : public OLPXQuestion {
public:
    // The base defaults with type text.
    OLPXTextQuestion();
    // The base construction with type text.
    explicit OLPXTextQuestion(const OLQuestion &question);
    ~OLPXTextQuestion() override;

    OLPXResponseType responseType() const { return m_responseType; }
    void setResponseType(OLPXResponseType type) { m_responseType = type; }
    const std::optional<OLPXAutoCapitalizationType> &autoCapitalization() const { return m_autoCapitalization; }
    void setAutoCapitalization(const std::optional<OLPXAutoCapitalizationType> &type) { m_autoCapitalization = type; }
    qint64 length() const { return m_length; }
    void setLength(qint64 length) { m_length = length; }

    // The base members plus "responseType" (lenient), "autoCapitalization" (missing or
    // null gives none, an unknown text fails) and "length" (missing or null gives 0).
    static std::shared_ptr<OLPXTextQuestion> fromJson(const OLJsonValue &json);

protected:
    void readFields(OLJsonObjectDecoder &decoder) override;
    void writeFields(OLJsonObjectEncoder &encoder) const override;

private:
    OLPXResponseType m_responseType = OLPXResponseType::unknown;
    std::optional<OLPXAutoCapitalizationType> m_autoCapitalization;
    qint64 m_length = 0;
};
