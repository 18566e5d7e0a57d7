#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLMultipleChoiceQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

#include <QList>
#include <QStringList>

#include <memory>

// The most answers a multiple-choice question holds.
constexpr qint64 kMaxAnswerCount = 10;
// The bullets "A" to "J" of the answers at the same positions.
const QStringList &bullets();

// A question with up to ten answer choices, answered with keypad keys: "1" to "9" choose
// the first nine answers and "0" the tenth. Each device's keys are cleaned, limited to
// responseLimit (the latest kept) and tallied into one bulleted row per answer.
class OLMultipleChoiceQuestion : public OLQuestion {
public:
    OLMultipleChoiceQuestion();
    // Reads a "multichoice" element.
    explicit OLMultipleChoiceQuestion(const OLXMLNodePtr &node);
    explicit OLMultipleChoiceQuestion(DecodingTag);
    ~OLMultipleChoiceQuestion() override;

    // The base question's keys plus "answers" (at most the first ten are taken). The
    // options stay plain until the caller assigns multiple-choice options.
    static std::shared_ptr<OLMultipleChoiceQuestion> fromJson(const OLJsonValue &json);

    std::shared_ptr<OLMultipleChoiceQuestion> copy() const;

    qint64 responseLimit() const { return m_responseLimit; }
    void setResponseLimit(qint64 limit) { m_responseLimit = limit; }
    qint64 bulletStyle() const { return m_bulletStyle; }
    void setBulletStyle(qint64 style) { m_bulletStyle = style; }
    bool demographic() const { return m_demographic; }
    void setDemographic(bool value) { m_demographic = value; }
    bool team() const { return m_team; }
    void setTeam(bool value) { m_team = value; }

    qint64 answerCount() const { return m_answers.size(); }
    // Read from and written to multiple-choice options; false, and ignored, with others.
    bool useBulletsOnChart() const;
    void setUseBulletsOnChart(bool value);
    // The setter also sets hasCorrectAnswerIndicator.
    bool correctAnswerIndicators() const;
    void setCorrectAnswerIndicators(bool value);
    // responseLimit above 1.
    bool multipleResponse() const { return m_responseLimit > 1; }
    void setMultipleResponse(bool value);

    // Reads one child of the question element; true when it was taken.
    bool setMultipleChoiceProperties(const OLXMLNodePtr &element);
    // A new "answers" element holding the answers' elements.
    OLXMLNodePtr multipleChoiceAnswerXMLRepresentation() const;
    // Appends "responselimit", "bulletstyle", "demographic" and "team".
    void addBaseMultipleChoicePropertiesToXMLElement(const OLXMLNodePtr &element) const;

    // Appends the answer itself (not a copy) with its answer option; nothing when
    // kMaxAnswerCount answers are held.
    void addAnswer(const std::shared_ptr<OLAnswer> &answer);
    // Nothing for an index outside the answers.
    void removeAnswer(qint64 index);
    // Null for an index outside the answers.
    std::shared_ptr<OLAnswer> answer(qint64 index) const;
    const QList<std::shared_ptr<OLAnswer>> &allAnswers() const { return m_answers; }
    // Sets the answer's correctness, clears its value kind and updates its answer option;
    // nothing for an index outside the answers.
    void setCorrect(qint64 index, bool correct);

    bool hasCorrectAnswers() const override;
    bool allowsChartFormatToggle() const override;
    OLSlideType slideType() const override;
    using OLQuestion::addResponse;
    // Keeps the response's ASCII digit keys that choose an answer, each once, the latest
    // responseLimit of them; rewrites the response's text to them and stores it.
    void addResponse(const std::shared_ptr<OLResponse> &response) override;
    std::shared_ptr<OLResults> results() const override;
    std::shared_ptr<OLResults> initialResults() const override;
    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;
    // Stores the kept keys as addResponse(response) does, without a response object.
    void addTextResponse(const QString &deviceId, const QString &response) override;
    // The kind's own set-up after the base construction: type, options, refresh interval.
    void setUpKind(bool countdownFromDefaults);
    // Reads the children of a question element, keeping those not taken under parentName.
    void readChildren(const OLXMLNodePtr &element, const QString &parentName);
    // Copies hasCorrectAnswerIndicator (as read) into the options' indicators.
    void takeIndicatorsFromElement();
    // The element of this kind under the given name, with the children kept under it.
    OLXMLNodePtr multipleChoiceXMLRepresentation(const QString &elementName) const;
    bool decodeMultipleChoiceFields(const OLJsonValue &json);

private:
    OLMultipleChoiceQuestionOptions *multipleChoiceOptions() const;
    // The text that a response of this text is stored with: its kept keys.
    QString keptKeys(const QString &text) const;

    QList<std::shared_ptr<OLAnswer>> m_answers;
    qint64 m_responseLimit = 1;
    qint64 m_bulletStyle = 2;
    bool m_demographic = false;
    bool m_team = false;
};
