#pragma once

#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include <QPointF>
#include <QSizeF>

#include <memory>

// A shape of a hot-spot group. This base stands for a shape of a kind the reader does not
// know: it contains no point and has no element of its own.
class OLHotSpotShape : public OLXMLObject {
public:
    OLHotSpotShape() = default;
    // The plain shape ignores the node.
    explicit OLHotSpotShape(const OLXMLNodePtr &node);
    ~OLHotSpotShape() override;

    std::shared_ptr<OLHotSpotShape> copy() const { return std::static_pointer_cast<OLHotSpotShape>(OLXMLObject::copy()); }

    // Whether the point (image units) lies inside the shape on an image of that size.
    // Not const: a shape may keep what it computes for the next test.
    virtual bool containsPoint(const QPointF &point, const QSizeF &imageSize);

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
};
