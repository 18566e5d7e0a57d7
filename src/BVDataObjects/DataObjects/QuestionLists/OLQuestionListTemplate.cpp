/*
 * Reads, copies and writes the template through one table that pairs each XML element name with
 * the text field holding it. The constructor looks up each child in that table, and copyFields and
 * xmlRepresentation walk it from start to end. A setting added as a row is therefore handled by
 * all three, and one left out of the table is handled by none.
 */
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionListTemplate.h"

#include <algorithm>

namespace {
const QString kTemplateElement = QStringLiteral("questionlisttemplate");
}

const QList<OLQuestionListTemplate::Element> &OLQuestionListTemplate::elements()
{
    // Built once, on the first call, and shared by all templates. The row order is the order of
    // the written elements.
    static const QList<Element> table = {
        {"name", &OLQuestionListTemplate::m_name},
        {"correctvalue", &OLQuestionListTemplate::m_correctPointValue},
        // The one name of the template written with a capital letter.
        {"incorrectValue", &OLQuestionListTemplate::m_incorrectPointValue},
        {"numberofquestions", &OLQuestionListTemplate::m_questionCount},
        {"questiontype", &OLQuestionListTemplate::m_questionType},
        {"numberofchoices", &OLQuestionListTemplate::m_answerCount},
        {"bulletstyle", &OLQuestionListTemplate::m_bulletStyle},
        {"questionfont", &OLQuestionListTemplate::m_questionFont},
        {"questionfontsize", &OLQuestionListTemplate::m_questionFontSize},
        {"answerfont", &OLQuestionListTemplate::m_answerFont},
        {"answerfontsize", &OLQuestionListTemplate::m_answerFontSize},
        {"showresults", &OLQuestionListTemplate::m_showResults},
        {"correctanswerindicator", &OLQuestionListTemplate::m_correctAnswerIndicator},
        {"countdowntimer", &OLQuestionListTemplate::m_hasCountdownTimer},
        {"countdowntime", &OLQuestionListTemplate::m_countdownTime},
        {"responsegrid", &OLQuestionListTemplate::m_responseGrid},
    };
    return table;
}

// Fields begin with the defaults from the header, and only elements that are present replace them:
// without "numberofchoices" the field stays "4", while a text of "6" replaces it as it stands.
OLQuestionListTemplate::OLQuestionListTemplate(const OLXMLNodePtr &node) : OLXMLObject(node)
{
    if (!node || !node->isElement() || !node->nameIs(kTemplateElement) || !node->hasChildNodes())
        return;
    for (const OLXMLNodePtr &child : node->childNodes()) {
        // Names match without regard to case, so "incorrectvalue" also finds the "incorrectValue"
        // row. A child that is not an element matches no row and ends up with the unknown content.
        const auto entry = std::find_if(elements().cbegin(), elements().cend(), [&](const Element &element) {
            return child->isElement() && child->name().compare(QLatin1StringView(element.name), Qt::CaseInsensitive) == 0;
        });
        if (entry != elements().cend())
            this->*(entry->field) = child->text();
        else
            storeUnknownElement(child, kTemplateElement);
    }
}

OLQuestionListTemplate::~OLQuestionListTemplate() = default;

// Narrows the base result to this class. The cast is unchecked and relies on the base copy
// returning the object that makeEmpty creates.
std::shared_ptr<OLQuestionListTemplate> OLQuestionListTemplate::copy() const
{
    return std::static_pointer_cast<OLQuestionListTemplate>(OLXMLObject::copy());
}

std::shared_ptr<OLXMLObject> OLQuestionListTemplate::makeEmpty() const { return std::make_shared<OLQuestionListTemplate>(); }

void OLQuestionListTemplate::copyFields(OLXMLObject &target) const
{
    OLXMLObject::copyFields(target);
    // The target must be an OLQuestionListTemplate, as makeEmpty supplies; the cast does not
    // verify it.
    auto &copy = static_cast<OLQuestionListTemplate &>(target);
    for (const Element &element : elements())
        copy.*(element.field) = this->*(element.field);
}

// A default template gives fifteen elements, since its name is empty, followed by the unknown
// ones.
OLXMLNodePtr OLQuestionListTemplate::xmlRepresentation() const
{
    OLXMLNodePtr element = OLXMLNode::element(kTemplateElement);
    for (const Element &entry : elements()) {
        // "name" is written only when set; every other element always.
        if (entry.field == &OLQuestionListTemplate::m_name && m_name.isEmpty())
            continue;
        element->appendChild(OLXMLNode::element(QString::fromLatin1(entry.name), this->*(entry.field)));
    }
    addUnknownElements(element);
    return element;
}
