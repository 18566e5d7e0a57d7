/*
 * Reads an answer from XML or JSON and writes it in both forms. The XML form carries the identity,
 * the written value and the children this class does not know. The JSON form holds just text and
 * correctness, so an answer that passes through it gets a new identity and loses its value type.
 * Correctness sits in m_correct and the optional m_valueType, which writtenValue() merges into one
 * number for the XML.
 */
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"

#include "BVDataObjects/Extensions/OLString.h"

namespace {
const QString kAnswerElement = QStringLiteral("answer");
}

OLAnswer::OLAnswer() : m_guid(OLString::stringWithNewUnhyphenatedUUID()) {}

OLAnswer::OLAnswer(const QString &text) : m_guid(OLString::stringWithNewUnhyphenatedUUID()), m_text(text) {}

OLAnswer::OLAnswer(const OLXMLNodePtr &node) : OLXMLObject(node)
{
    // A new identity only where the element carries none (making one costs more than
    // reading the whole answer).
    bool hasGuid = false;
    readElement(node, hasGuid);
    if (!hasGuid)
        m_guid = OLString::stringWithNewUnhyphenatedUUID();
}

// Sets hasGuid to true but never to false, so the caller has to pass it in as false. An early
// return leaves the member defaults, and the constructor then adds an identity.
void OLAnswer::readElement(const OLXMLNodePtr &node, bool &hasGuid)
{
    if (!node || !node->isElement() || !node->nameIs(kAnswerElement) || !node->hasChildNodes())
        return;
    for (const OLXMLNodePtr &child : node->childNodes()) {
        if (!child->isElement()) {
            storeUnknownElement(child, kAnswerElement);
            continue;
        }
        // The presence of the element decides, not its content: the constructor then makes no
        // identity of its own.
        if (child->nameIs(QStringLiteral("guid"))) {
            m_guid = child->text();
            hasGuid = true;
        } else if (child->nameIs(QStringLiteral("answertext"))) {
            m_text = child->text();
        } else if (child->nameIs(QStringLiteral("valuetype"))) {
            // Any other value changes nothing; the child is not kept either.
            switch (integerValue(child->text()).value_or(2)) {
            // -1 and 1 set just the flag and leave m_valueType empty, so a later setCorrect()
            // still changes what is written. 0 also stores noValue, which is then written whatever
            // the flag says. Unreadable text arrives as 2 and ends in the default branch.
            case -1:
                m_correct = false;
                break;
            case 0:
                m_correct = false;
                m_valueType = OLAnswerValueType::noValue;
                break;
            case 1:
                m_correct = true;
                break;
            default:
                break;
            }
        } else {
            storeUnknownElement(child, kAnswerElement);
        }
    }
}

OLAnswer::~OLAnswer() = default;

std::shared_ptr<OLAnswer> OLAnswer::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    const OLJsonValue *text = object->value(QStringLiteral("text"));
    const OLJsonValue *isCorrect = object->value(QStringLiteral("isCorrect"));
    if (!text || !isCorrect)
        return nullptr;
    const std::optional<QString> textValue = text->stringValue();
    const std::optional<bool> correct = isCorrect->boolValue();
    if (!textValue || !correct)
        return nullptr;
    // This constructor makes a new identity; a "guid" in the JSON is not looked at.
    auto answer = std::make_shared<OLAnswer>(*textValue);
    answer->m_correct = *correct;
    return answer;
}

OLJsonValue OLAnswer::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("text"), m_text);
    object.insert(QStringLiteral("isCorrect"), m_correct);
    return object;
}

// The static cast needs the copy to be an OLAnswer, so a subclass that overrides makeEmpty() must
// return a type derived from it.
std::shared_ptr<OLAnswer> OLAnswer::copy() const { return std::static_pointer_cast<OLAnswer>(OLXMLObject::copy()); }

// The identity made by the default constructor is replaced when copyFields() runs on the new
// object.
std::shared_ptr<OLXMLObject> OLAnswer::makeEmpty() const { return std::make_shared<OLAnswer>(); }

void OLAnswer::copyFields(OLXMLObject &target) const
{
    // An answer's copy starts afresh: it carries no kept children.
    auto &copy = static_cast<OLAnswer &>(target);
    copy.m_guid = m_guid;
    copy.m_text = m_text;
    copy.m_correct = m_correct;
    copy.m_valueType = m_valueType;
}

// With m_correct true and m_valueType noValue the result is 0; with m_valueType empty it is 1.
qint64 OLAnswer::writtenValue() const
{
    if (m_valueType)
        return toRawValue(*m_valueType);
    return m_correct ? 1 : -1;
}

OLXMLNodePtr OLAnswer::xmlRepresentation() const
{
    OLXMLNodePtr element = OLXMLNode::element(kAnswerElement);
    element->appendChild(OLXMLNode::element(QStringLiteral("guid"), m_guid));
    element->appendChild(OLXMLNode::element(QStringLiteral("answertext"), m_text));
    element->appendChild(OLXMLNode::element(QStringLiteral("valuetype"), integerString(writtenValue())));
    // Puts back what readElement() handed to storeUnknownElement(), so content unknown to this
    // class is not lost when an answer is read and written again.
    addUnknownElements(element);
    return element;
}
