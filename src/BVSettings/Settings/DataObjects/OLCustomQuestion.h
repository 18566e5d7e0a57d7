#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestionSlideType.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class OLQuestion;

// A remembered ad-hoc question that the presenter can ask again: its name, kind,
// question text and answer texts. Kept as a JSON array in the "customQuestions"
// setting.
//
// JSON form {"name", "slideType", "questionText", "answers", "pinned"}: every key is
// optional; an unknown or non-text "slideType" reads as multiple choice; a present
// value of the wrong type under any other key fails decoding. "answers" is written
// as null when absent.
class OLCustomQuestion {
public:
    OLCustomQuestion() = default;
    // The template of a question: its text as name and question text, its kind, and
    // for multiple choice its answer texts in order.
    explicit OLCustomQuestion(const OLQuestion &question);

    static std::shared_ptr<OLCustomQuestion> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    OLCustomQuestionSlideType slideType() const { return m_slideType; }
    void setSlideType(OLCustomQuestionSlideType type) { m_slideType = type; }
    const QString &questionText() const { return m_questionText; }
    void setQuestionText(const QString &text) { m_questionText = text; }
    const std::optional<QStringList> &answers() const { return m_answers; }
    void setAnswers(const std::optional<QStringList> &answers) { m_answers = answers; }
    bool pinned() const { return m_pinned; }
    void setPinned(bool pinned) { m_pinned = pinned; }

    bool operator==(const OLCustomQuestion &other) const = default;

private:
    QString m_name;
    OLCustomQuestionSlideType m_slideType = OLCustomQuestionSlideType::multipleChoice;
    QString m_questionText;
    std::optional<QStringList> m_answers;
    bool m_pinned = false;
};

using OLCustomQuestionPtr = std::shared_ptr<OLCustomQuestion>;
