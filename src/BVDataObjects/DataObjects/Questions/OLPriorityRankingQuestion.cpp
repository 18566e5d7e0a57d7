/*
 * Gives the multiple-choice question a second XML form under its own element name. Reading, JSON
 * decoding and writing run through the base class's shared helpers, to which this class supplies
 * the name and the concrete type.
 */
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"

namespace {
const QString kPriorityRankingElement = QStringLiteral("priorityranking");
}

// The type stays multipleChoice, so the type alone does not tell the two kinds apart.
OLPriorityRankingQuestion::OLPriorityRankingQuestion() { setType(OLQuestionType::multipleChoice); }

OLPriorityRankingQuestion::OLPriorityRankingQuestion(const OLXMLNodePtr &node) : OLMultipleChoiceQuestion(node)
{
    // Sets up the options before readChildren, so that values read from the children are not lost
    // with replaced options.
    setUpKind(false);
    if (node && node->isElement() && node->nameIs(kPriorityRankingElement) && node->hasChildNodes())
        readChildren(node, kPriorityRankingElement);
    // Like the multiple-choice reader: the indicators show exactly as the element says.
    takeIndicatorsFromElement();
}

OLPriorityRankingQuestion::OLPriorityRankingQuestion(DecodingTag tag) : OLMultipleChoiceQuestion(tag) {}

OLPriorityRankingQuestion::~OLPriorityRankingQuestion() = default;

std::shared_ptr<OLPriorityRankingQuestion> OLPriorityRankingQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLPriorityRankingQuestion>(DecodingTag{});
    if (!question->decodeMultipleChoiceFields(json))
        return nullptr;
    return question;
}

std::shared_ptr<OLPriorityRankingQuestion> OLPriorityRankingQuestion::copy() const
{
    return std::static_pointer_cast<OLPriorityRankingQuestion>(OLXMLObject::copy());
}

// Must create this class, because copy() casts the result without a check.
std::shared_ptr<OLXMLObject> OLPriorityRankingQuestion::makeEmpty() const
{
    return std::make_shared<OLPriorityRankingQuestion>();
}

OLXMLNodePtr OLPriorityRankingQuestion::xmlRepresentation() const
{
    return multipleChoiceXMLRepresentation(kPriorityRankingElement);
}
