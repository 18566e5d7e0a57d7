#pragma once

#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"

#include <QStringList>

#include <memory>

// The options of short-answer and word-cloud questions: the base settings plus the
// keywords that count as correct and whether they match only with the same letter case.
// Encoded, it carries only the base keys.
class OLShortAnswerQuestionOptions : public OLQuestionOptions {
public:
    OLShortAnswerQuestionOptions();
    ~OLShortAnswerQuestionOptions() override;

    // The base keys, then "caseSensitive" (absent: false) and "keywords" (absent: none);
    // null when either has the wrong type.
    static std::shared_ptr<OLShortAnswerQuestionOptions> fromJson(const OLJsonValue &json);

    bool caseSensitive() const { return m_caseSensitive; }
    void setCaseSensitive(bool value) { m_caseSensitive = value; }
    // As entered: duplicates and empty texts stay.
    const QStringList &keywords() const { return m_keywords; }
    void setKeywords(const QStringList &keywords) { m_keywords = keywords; }

protected:
    std::shared_ptr<OLQuestionOptions> makeEmpty() const override;
    void copyFields(OLQuestionOptions &target) const override;
    bool decodeFields(const OLJsonObject &object) override;

private:
    bool m_caseSensitive = false;
    QStringList m_keywords;
};
