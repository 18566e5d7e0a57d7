/*
 * Turns a "questionlist" XML element into an object and back. Reading begins from a complete
 * default list and replaces only what the document supplies, handing the "properties" and
 * "questions" children to their own readers, while the template parses itself. Content that no
 * reader recognises is stored under the name of its parent element, and writing asks for it again
 * at each of the three levels, so it can return to the place it came from.
 */
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Extensions/OLString.h"

namespace {
const QString kQuestionListElement = QStringLiteral("questionlist");
const QString kPropertiesElement = QStringLiteral("properties");
const QString kQuestionsElement = QStringLiteral("questions");
const QString kTemplateElement = QStringLiteral("questionlisttemplate");
} // namespace

// Gives every new list its own identifier, the current time and a default template, so the reading
// constructor can leave out whatever its document lacks.
OLQuestionList::OLQuestionList()
    : m_guid(OLString::stringWithNewUnhyphenatedUUID()), m_date(QDateTime::currentDateTime()),
      m_questionListTemplate(std::make_shared<OLQuestionListTemplate>())
{}

// Delegating first means that an early return still leaves a usable list. A repeated template
// element replaces the earlier one, whereas a repeated "questions" element adds to the questions
// already read.
OLQuestionList::OLQuestionList(const OLXMLNodePtr &node) : OLQuestionList()
{
    if (!node || !node->isElement() || !node->nameIs(kQuestionListElement) || !node->hasChildNodes())
        return;
    for (const OLXMLNodePtr &child : node->childNodes()) {
        if (!child->isElement())
            storeUnknownElement(child, kQuestionListElement);
        else if (child->nameIs(kPropertiesElement))
            readProperties(child);
        else if (child->nameIs(kTemplateElement))
            m_questionListTemplate = std::make_shared<OLQuestionListTemplate>(child);
        else if (child->nameIs(kQuestionsElement))
            readQuestions(child);
        else
            storeUnknownElement(child, kQuestionListElement);
    }
}

OLQuestionList::~OLQuestionList() = default;

// The guid generated at construction survives only if the document has no "guid" element; the text
// of a present one is taken unchecked, even when empty.
void OLQuestionList::readProperties(const OLXMLNodePtr &properties)
{
    for (const OLXMLNodePtr &child : properties->childNodes()) {
        if (!child->isElement()) {
            storeUnknownElement(child, kPropertiesElement);
        } else if (child->nameIs(QStringLiteral("guid"))) {
            m_guid = child->text();
        } else if (child->nameIs(QStringLiteral("description"))) {
            m_questionListDescription = child->text();
        } else if (child->nameIs(QStringLiteral("date"))) {
            // A date that cannot be parsed is ignored, which leaves the time of construction in
            // place.
            if (const std::optional<QDateTime> date = OLDate::dateWithOLXMLString(child->text()))
                m_date = *date;
        } else {
            storeUnknownElement(child, kPropertiesElement);
        }
    }
}

// Keeps the questions in document order. An element of an unsupported kind is not lost: it is
// stored as unknown under "questions" and does not enter the list.
void OLQuestionList::readQuestions(const OLXMLNodePtr &questions)
{
    for (const OLXMLNodePtr &child : questions->childNodes()) {
        // Texts and comments between questions are dropped.
        if (!child->isElement())
            continue;
        if (std::shared_ptr<OLQuestion> question = questionFromElement(child))
            m_questions.append(question);
        else
            storeUnknownElement(child, kQuestionsElement);
    }
}

// The element name alone selects the class. A null result tells readQuestions to store the element
// as unknown, so a new kind of question needs a branch here before it can appear in the list.
std::shared_ptr<OLQuestion> OLQuestionList::questionFromElement(const OLXMLNodePtr &element)
{
    if (!element || !element->isElement())
        return nullptr;
    if (element->nameIs(QStringLiteral("multichoice")))
        return std::make_shared<OLMultipleChoiceQuestion>(element);
    if (element->nameIs(QStringLiteral("priorityranking")))
        return std::make_shared<OLPriorityRankingQuestion>(element);
    if (element->nameIs(QStringLiteral("shortanswer")))
        return std::make_shared<OLShortAnswerQuestion>(element);
    if (element->nameIs(QStringLiteral("numeric")))
        return std::make_shared<OLNumericResponseQuestion>(element);
    if (element->nameIs(QStringLiteral("hotspot")))
        return std::make_shared<OLHotSpotQuestion>(element);
    return nullptr;
}

// Null is replaced by a default template because xmlRepresentation dereferences the member without
// a check.
void OLQuestionList::setQuestionListTemplate(const std::shared_ptr<OLQuestionListTemplate> &questionListTemplate)
{
    m_questionListTemplate = questionListTemplate ? questionListTemplate : std::make_shared<OLQuestionListTemplate>();
}

std::shared_ptr<OLXMLObject> OLQuestionList::makeEmpty() const { return std::make_shared<OLQuestionList>(); }

// Builds a new tree on each call, in the order properties, template, questions, then the unknown
// children of the root.
OLXMLNodePtr OLQuestionList::xmlRepresentation() const
{
    OLXMLNodePtr root = OLXMLNode::element(kQuestionListElement);

    OLXMLNodePtr properties = OLXMLNode::element(kPropertiesElement);
    properties->appendChild(OLXMLNode::element(QStringLiteral("guid"), m_guid));
    if (!m_questionListDescription.isEmpty())
        properties->appendChild(OLXMLNode::element(QStringLiteral("description"), m_questionListDescription));
    properties->appendChild(OLXMLNode::element(QStringLiteral("date"), OLDate::olXMLRepresentation(m_date)));
    addUnknownElements(properties);
    root->appendChild(properties);

    root->appendChild(m_questionListTemplate->xmlRepresentation());

    OLXMLNodePtr questions = OLXMLNode::element(kQuestionsElement);
    // The list can be changed from outside through the non-const accessor, so null entries are
    // possible and are skipped here.
    for (const std::shared_ptr<OLQuestion> &question : m_questions) {
        if (question)
            questions->appendChild(question->xmlRepresentation());
    }
    // Unknown questions follow all the known ones, so an unsupported element that stood between
    // two questions moves to the end when the list is written.
    addUnknownElements(questions);
    root->appendChild(questions);

    addUnknownElements(root);
    return root;
}
