/*
 * Holds the settings of a question list template as plain texts, each with a default that applies
 * until a document or a setter replaces it. The accessors only pass the texts through, without
 * parsing or range checks, so callers must supply the exact spelling they want in the XML.
 * Reading, copying and writing don't name the fields one by one but reach them through the private
 * element table.
 */
#pragma once

#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QString>

#include <memory>

// The "questionlisttemplate" element of a question list: sixteen presentation settings
// held and written as the texts read, never interpreted.
class OLQuestionListTemplate : public OLXMLObject {
public:
    // Everything comes from the member initialisers below, so changing one of them also changes
    // what is assumed for an element missing from a document.
    OLQuestionListTemplate() = default;
    // Reads a "questionlisttemplate" element; any other node gives the defaults.
    explicit OLQuestionListTemplate(const OLXMLNodePtr &node);
    ~OLQuestionListTemplate() override;

    // Returns the copy as this class, so callers need no cast of their own.
    std::shared_ptr<OLQuestionListTemplate> copy() const;

    const QString &name() const { return m_name; }
    void setName(const QString &value) { m_name = value; }
    const QString &correctPointValue() const { return m_correctPointValue; }
    // Takes any text, including an empty or non-numeric one, and it is written out unchanged.
    void setCorrectPointValue(const QString &value) { m_correctPointValue = value; }
    const QString &incorrectPointValue() const { return m_incorrectPointValue; }
    void setIncorrectPointValue(const QString &value) { m_incorrectPointValue = value; }
    const QString &questionCount() const { return m_questionCount; }
    void setQuestionCount(const QString &value) { m_questionCount = value; }
    const QString &questionType() const { return m_questionType; }
    void setQuestionType(const QString &value) { m_questionType = value; }
    const QString &answerCount() const { return m_answerCount; }
    void setAnswerCount(const QString &value) { m_answerCount = value; }
    const QString &bulletStyle() const { return m_bulletStyle; }
    void setBulletStyle(const QString &value) { m_bulletStyle = value; }
    const QString &questionFont() const { return m_questionFont; }
    void setQuestionFont(const QString &value) { m_questionFont = value; }
    const QString &questionFontSize() const { return m_questionFontSize; }
    void setQuestionFontSize(const QString &value) { m_questionFontSize = value; }
    const QString &answerFont() const { return m_answerFont; }
    void setAnswerFont(const QString &value) { m_answerFont = value; }
    const QString &answerFontSize() const { return m_answerFontSize; }
    void setAnswerFontSize(const QString &value) { m_answerFontSize = value; }
    const QString &showResults() const { return m_showResults; }
    void setShowResults(const QString &value) { m_showResults = value; }
    const QString &correctAnswerIndicator() const { return m_correctAnswerIndicator; }
    void setCorrectAnswerIndicator(const QString &value) { m_correctAnswerIndicator = value; }
    const QString &hasCountdownTimer() const { return m_hasCountdownTimer; }
    // Expects a text such as "True" or "False", not a bool, because the value goes into the XML as
    // given.
    void setHasCountdownTimer(const QString &value) { m_hasCountdownTimer = value; }
    const QString &countdownTime() const { return m_countdownTime; }
    void setCountdownTime(const QString &value) { m_countdownTime = value; }
    const QString &responseGrid() const { return m_responseGrid; }
    void setResponseGrid(const QString &value) { m_responseGrid = value; }

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    // Carries over the base state and then every field listed in the element table.
    void copyFields(OLXMLObject &target) const override;

private:
    // One row of the table: an XML element name and the member that stores its text. The member
    // pointer belongs to no particular object, so one table serves all instances.
    struct Element {
        // Must be Latin-1 text that outlives the static table; the rows use string literals.
        const char *name;
        QString OLQuestionListTemplate::*field;
    };
    // "name" first, then the others in written order.
    static const QList<Element> &elements();

    // Starts empty, and an empty name is left out of the written XML.
    QString m_name;
    QString m_correctPointValue = QStringLiteral("1");
    QString m_incorrectPointValue = QStringLiteral("0");
    // Travels as "numberofquestions"; the member names and the element names often differ, and
    // only the table links them.
    QString m_questionCount = QStringLiteral("1");
    QString m_questionType = QStringLiteral("1");
    // Travels as "numberofchoices".
    QString m_answerCount = QStringLiteral("4");
    QString m_bulletStyle = QStringLiteral("2");
    QString m_questionFont = QStringLiteral("Verdana");
    QString m_questionFontSize = QStringLiteral("12");
    QString m_answerFont = QStringLiteral("Verdana");
    QString m_answerFontSize = QStringLiteral("12");
    // Capitalised like the other two flag defaults, since the text is written without conversion.
    QString m_showResults = QStringLiteral("True");
    QString m_correctAnswerIndicator = QStringLiteral("False");
    // Travels as "countdowntimer", one letter away from the "countdowntime" element that holds
    // m_countdownTime.
    QString m_hasCountdownTimer = QStringLiteral("False");
    QString m_countdownTime = QStringLiteral("30");
    QString m_responseGrid = QStringLiteral("0");
};
