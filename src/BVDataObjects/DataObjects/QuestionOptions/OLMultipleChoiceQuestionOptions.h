#pragma once

#include "BVDataObjects/DataObjects/QuestionOptions/OLAnswerOption.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"

#include <QList>

#include <memory>

// The options of multiple-choice and priority-ranking questions: the base settings plus
// correct-answer indicators, bullets on the chart and one correctness entry per answer,
// which the question keeps parallel to its answers. Encoded, it carries only the base keys.
class OLMultipleChoiceQuestionOptions : public OLQuestionOptions {
public:
    // The two flags from the shared question defaults at this moment.
    OLMultipleChoiceQuestionOptions();
    ~OLMultipleChoiceQuestionOptions() override;

    // The base keys, then "useCorrectAnswerIndicators", "answerOptions" and
    // "useBulletsOnChart"; null when any has the wrong type.
    static std::shared_ptr<OLMultipleChoiceQuestionOptions> fromJson(const OLJsonValue &json);

    bool correctAnswerIndicators() const { return m_correctAnswerIndicators; }
    void setCorrectAnswerIndicators(bool value) { m_correctAnswerIndicators = value; }
    const QList<OLAnswerOption> &answerOptions() const { return m_answerOptions; }
    QList<OLAnswerOption> &answerOptions() { return m_answerOptions; }
    void setAnswerOptions(const QList<OLAnswerOption> &options) { m_answerOptions = options; }
    bool useBulletsOnChart() const { return m_useBulletsOnChart; }
    void setUseBulletsOnChart(bool value) { m_useBulletsOnChart = value; }

protected:
    std::shared_ptr<OLQuestionOptions> makeEmpty() const override;
    void copyFields(OLQuestionOptions &target) const override;
    bool decodeFields(const OLJsonObject &object) override;

private:
    bool m_correctAnswerIndicators = false;
    QList<OLAnswerOption> m_answerOptions;
    bool m_useBulletsOnChart = false;
};
