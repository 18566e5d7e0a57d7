#pragma once

#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionListTemplate.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

// The document stored with a polling slide: identity, description, date, template and the
// questions of any kind, as one "questionlist" XML document.
class OLQuestionList : public OLXMLObject {
public:
    OLQuestionList();
    // Reads a "questionlist" element; any other node gives the default list.
    explicit OLQuestionList(const OLXMLNodePtr &node);
    ~OLQuestionList() override;

    const QList<std::shared_ptr<OLQuestion>> &questions() const { return m_questions; }
    QList<std::shared_ptr<OLQuestion>> &questions() { return m_questions; }
    void setQuestions(const QList<std::shared_ptr<OLQuestion>> &questions) { m_questions = questions; }
    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    const QString &questionListDescription() const { return m_questionListDescription; }
    void setQuestionListDescription(const QString &description) { m_questionListDescription = description; }
    const QDateTime &date() const { return m_date; }
    void setDate(const QDateTime &date) { m_date = date; }
    // Never null.
    const std::shared_ptr<OLQuestionListTemplate> &questionListTemplate() const { return m_questionListTemplate; }
    void setQuestionListTemplate(const std::shared_ptr<OLQuestionListTemplate> &questionListTemplate);

    OLXMLNodePtr xmlRepresentation() const override;

    // The question of the class that an element under "questions" names, read from it;
    // null for an element of no question kind.
    static std::shared_ptr<OLQuestion> questionFromElement(const OLXMLNodePtr &element);

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;

private:
    void readProperties(const OLXMLNodePtr &properties);
    void readQuestions(const OLXMLNodePtr &questions);

    QList<std::shared_ptr<OLQuestion>> m_questions;
    QString m_guid;
    QString m_questionListDescription;
    QDateTime m_date;
    std::shared_ptr<OLQuestionListTemplate> m_questionListTemplate;
};
