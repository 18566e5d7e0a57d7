/*
 * Reads a group element into its label, value kind, number and shapes, tests points against the
 * shapes, and writes the element again. Reading is tolerant: a wrong node or a child with an
 * unknown name leaves defaults in place. Shapes that yield no named element stay in memory but are
 * left out of the XML.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotNumbers.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"

OLHotSpotGroup::OLHotSpotGroup(const OLXMLNodePtr &node)
{
    if (!node || !node->isElement() || !node->nameIs(QStringLiteral("group")))
        return;
    const QList<OLXMLNodePtr> &children = node->childNodes();
    // A group with text or comments among its children is not read at all.
    for (const OLXMLNodePtr &child : children) {
        if (!child || !child->isElement())
            return;
    }
    // This second pass starts only when all children are elements, so a refused group keeps every
    // default. Children apply in document order: a repeated name or value replaces the earlier
    // one, while shapes from several lists add up.
    for (const OLXMLNodePtr &child : children) {
        if (child->nameIs(QStringLiteral("name"))) {
            m_name = child->text();
        } else if (child->nameIs(QStringLiteral("valuetype"))) {
            if (const std::optional<qint64> raw = OLXMLObject::integerValue(child->text())) {
                // A number that matches no enumerator leaves the value kind as it was, unlike text
                // that is no number, which sets noValue.
                if (const auto type = fromRawValue<OLAnswerValueType>(*raw))
                    m_valueType = *type;
            } else {
                m_valueType = OLAnswerValueType::noValue;
            }
        } else if (child->nameIs(QStringLiteral("value"))) {
            // Unreadable text clears the value, and the element is then omitted on writing.
            m_value = OLHotSpotNumbers::read(child->text());
        } else if (child->nameIs(QStringLiteral("shapes"))) {
            for (const OLXMLNodePtr &shapeNode : child->childNodes()) {
                // Any node other than a rectangle element, text included, still takes a place in
                // the list as a plain shape.
                if (shapeNode && shapeNode->isElement() && shapeNode->nameIs(QStringLiteral("rectangle")))
                    m_shapes.append(std::make_shared<OLHotSpotRectangleShape>(shapeNode));
                else
                    m_shapes.append(std::make_shared<OLHotSpotShape>(shapeNode));
            }
        }
    }
}

OLHotSpotGroup::~OLHotSpotGroup() = default;

bool OLHotSpotGroup::containsPoint(const QPointF &point, const QSizeF &imageSize) const
{
    // The shape test is a non-const method, so a shape may change here although the group is
    // const. With no shapes the answer is false.
    for (const auto &shape : m_shapes) {
        if (shape && shape->containsPoint(point, imageSize))
            return true;
    }
    return false;
}

OLXMLNodePtr OLHotSpotGroup::xmlRepresentation() const
{
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("group"));
    if (m_name)
        element->appendChild(OLXMLNode::element(QStringLiteral("name"), *m_name));
    // The value kind is written even when it is noValue, while name and value appear only when
    // set.
    element->appendChild(OLXMLNode::element(QStringLiteral("valuetype"), OLXMLObject::integerString(toRawValue(m_valueType))));
    if (m_value)
        element->appendChild(OLXMLNode::element(QStringLiteral("value"), OLHotSpotNumbers::write(*m_value)));
    OLXMLNodePtr shapes = OLXMLNode::element(QStringLiteral("shapes"));
    for (const auto &shape : m_shapes) {
        // A plain shape has no element and contains no point: leaving it out loses nothing
        // a reader uses and keeps the document well-formed.
        if (!shape)
            continue;
        OLXMLNodePtr shapeElement = shape->xmlRepresentation();
        if (shapeElement && shapeElement->hasName())
            shapes->appendChild(shapeElement);
    }
    // An empty shapes element is still written for a group without shapes.
    element->appendChild(shapes);
    return element;
}

std::shared_ptr<OLXMLObject> OLHotSpotGroup::makeEmpty() const { return std::make_shared<OLHotSpotGroup>(); }

void OLHotSpotGroup::copyFields(OLXMLObject &target) const
{
    OLXMLObject::copyFields(target);
    auto &copy = static_cast<OLHotSpotGroup &>(target);
    copy.m_name = m_name;
    copy.m_valueType = m_valueType;
    copy.m_value = m_value;
    copy.m_shapes.clear();
    copy.m_shapes.reserve(m_shapes.size());
    for (const auto &shape : m_shapes) {
        // Calling copy() through the base pointer relies on the shape's own makeEmpty() and
        // copyFields() to keep a rectangle a rectangle.
        if (shape)
            copy.m_shapes.append(shape->copy());
    }
}
