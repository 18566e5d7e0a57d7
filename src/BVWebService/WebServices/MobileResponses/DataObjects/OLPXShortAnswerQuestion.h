#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXTextQuestion.h"

#include <QStringList>

#include <optional>

// The service form of a short-answer or word-cloud question; it carries the keywords
// and their case sensitivity only when the question earns points.
class OLPXShortAnswerQuestion : public OLPXTextQuestion {
public:
    OLPXShortAnswerQuestion();
    explicit OLPXShortAnswerQuestion(const OLQuestion &question);
    ~OLPXShortAnswerQuestion() override;

    const std::optional<QStringList> &keywords() const { return m_keywords; }
    void setKeywords(const std::optional<QStringList> &keywords) { m_keywords = keywords; }
    const std::optional<bool> &caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(const std::optional<bool> &value) { m_caseSensitive = value; }

    // The text members plus "keywords" and "caseSensitive" (missing or null gives none).
    static std::shared_ptr<OLPXShortAnswerQuestion> fromJson(const OLJsonValue &json);

protected:
    void readFields(OLJsonObjectDecoder &decoder) override;
    void writeFields(OLJsonObjectEncoder &encoder) const override;

private:
    // Scoring and input settings, then the model's keywords when it earns points.
    void commonShortAnswerInit(const OLQuestion *question);

    std::optional<QStringList> m_keywords;
    std::optional<bool> m_caseSensitive;
};
