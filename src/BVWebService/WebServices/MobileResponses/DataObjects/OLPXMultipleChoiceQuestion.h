#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXAnswer.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"

#include <QList>
#include <QStringList>

// The pixel size of the answer texts on the multiple-choice page.
constexpr int answerFontSize = 22;

// The service form of a multiple-choice (or priority-ranking) question: one answer per
// model answer, lettered "A" to "J" and keyed "1" to "9" and "0", the keys in which the
// model tallies the responses.
class OLPXMultipleChoiceQuestion : public OLPXQuestion {
public:
    // No answers; scoring kind unknown.
    OLPXMultipleChoiceQuestion();
    explicit OLPXMultipleChoiceQuestion(const OLQuestion &question);
    ~OLPXMultipleChoiceQuestion() override;

    const QList<OLPXAnswerPtr> &answers() const { return m_answers; }
    void setAnswers(const QList<OLPXAnswerPtr> &answers) { m_answers = answers; }
    // Always the ten letters "A" to "J"; not part of the JSON form.
    const QStringList &displayValues() const { return m_displayValues; }
    void setDisplayValues(const QStringList &values) { m_displayValues = values; }

    // The base members plus "answers" (missing or null gives none; an answer that does
    // not read fails the question).
    static std::shared_ptr<OLPXMultipleChoiceQuestion> fromJson(const OLJsonValue &json);

    // The question page with the answer table between the question and the end.
    QString generatedHTML() const override;

protected:
    void readFields(OLJsonObjectDecoder &decoder) override;
    void writeFields(OLJsonObjectEncoder &encoder) const override;

private:
    QString answerHTML() const;

    QList<OLPXAnswerPtr> m_answers;
    QStringList m_displayValues;
};
