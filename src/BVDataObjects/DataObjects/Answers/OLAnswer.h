#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswerValueType.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QString>

#include <memory>
#include <optional>

// One answer choice of a multiple-choice or priority-ranking question, stored as an
// "answer" element: its identity (32 upper-case hexadecimal digits, kept as read), its
// text and whether it is correct.
class OLAnswer : public OLXMLObject {
public:
    OLAnswer();
    explicit OLAnswer(const QString &text);
    // Reads an "answer" element; any other node gives the defaults.
    explicit OLAnswer(const OLXMLNodePtr &node);
    ~OLAnswer() override;

    // {"text", "isCorrect"}, both required; null otherwise.
    static std::shared_ptr<OLAnswer> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

    // The same identity, text and correctness; no kept children.
    std::shared_ptr<OLAnswer> copy() const;

    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The flag that results, indicators and hasCorrectAnswers use.
    bool correct() const { return m_correct; }
    void setCorrect(bool correct) { m_correct = correct; }
    // An explicit value kind; none means that `correct` alone decides the written value.
    const std::optional<OLAnswerValueType> &valueType() const { return m_valueType; }
    void setValueType(const std::optional<OLAnswerValueType> &valueType) { m_valueType = valueType; }

    // The raw value of valueType when set, else 1 when correct and -1 when not.
    qint64 writtenValue() const;

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    void readElement(const OLXMLNodePtr &node, bool &hasGuid);

    QString m_guid;
    QString m_text;
    bool m_correct = false;
    std::optional<OLAnswerValueType> m_valueType;
};
