/*
 * Groups shapes into one target: a point in any of them is a hit for the whole group. The name,
 * value kind and number take no part in that test; they are read, copied and written only. The
 * shapes are held through shared base pointers, so rectangles and plain shapes can mix in one
 * list.
 */
#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswerValueType.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotShape.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

// A set of hot-spot shapes with a label, a value kind and a number carried along.
// Element: <group><name/><valuetype/><value/><shapes>…</shapes></group>.
class OLHotSpotGroup : public OLXMLObject {
public:
    OLHotSpotGroup() = default;
    explicit OLHotSpotGroup(const OLXMLNodePtr &node);
    ~OLHotSpotGroup() override;

    // The cast holds because makeEmpty() creates this class; a derived class has to override
    // makeEmpty() and copyFields() together.
    std::shared_ptr<OLHotSpotGroup> copy() const { return std::static_pointer_cast<OLHotSpotGroup>(OLXMLObject::copy()); }

    const std::optional<QString> &name() const { return m_name; }
    void setName(const std::optional<QString> &name) { m_name = name; }
    OLAnswerValueType valueType() const { return m_valueType; }
    void setValueType(OLAnswerValueType valueType) { m_valueType = valueType; }
    const std::optional<double> &value() const { return m_value; }
    void setValue(const std::optional<double> &value) { m_value = value; }
    const QList<std::shared_ptr<OLHotSpotShape>> &shapes() const { return m_shapes; }
    // Edits through this reference change the group directly. Null entries are tolerated by
    // testing, writing and copying.
    QList<std::shared_ptr<OLHotSpotShape>> &shapes() { return m_shapes; }
    void setShapes(const QList<std::shared_ptr<OLHotSpotShape>> &shapes) { m_shapes = shapes; }

    // True at the first shape, in list order, that contains the point.
    bool containsPoint(const QPointF &point, const QSizeF &imageSize) const;

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    // Unset differs from empty: an empty name is written as an element, an unset one is not.
    std::optional<QString> m_name;
    OLAnswerValueType m_valueType = OLAnswerValueType::noValue;
    std::optional<double> m_value;
    QList<std::shared_ptr<OLHotSpotShape>> m_shapes;
};
