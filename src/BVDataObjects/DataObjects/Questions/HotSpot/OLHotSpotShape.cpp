/*
 * Gives the base shape its neutral behaviour: the node is ignored, point tests fail, and
 * makeEmpty() creates another plain shape.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotShape.h"

OLHotSpotShape::OLHotSpotShape(const OLXMLNodePtr &) {}

OLHotSpotShape::~OLHotSpotShape() = default;

bool OLHotSpotShape::containsPoint(const QPointF &, const QSizeF &) { return false; }

std::shared_ptr<OLXMLObject> OLHotSpotShape::makeEmpty() const { return std::make_shared<OLHotSpotShape>(); }
