#pragma once

#include "BVDataObjects/DataObjects/Responses/OLPoint.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <memory>

class OLHotSpotRectangleShape;

// One correct area of a hot-spot image as two corners, in fractions of the image's
// width and height.
class OLPXHotSpotCorrectAnswerRectangle {
public:
    // The shape's corners; a top-left coordinate below 0 becomes 0 and a bottom-right
    // coordinate above 1 becomes 1. Nothing else is clamped or reordered.
    explicit OLPXHotSpotCorrectAnswerRectangle(const OLHotSpotRectangleShape &rectangleShape);
    virtual ~OLPXHotSpotCorrectAnswerRectangle() = default;

    virtual OLPoint topLeft() const { return m_topLeft; }
    virtual void setTopLeft(const OLPoint &point) { m_topLeft = point; }
    virtual OLPoint bottomRight() const { return m_bottomRight; }
    virtual void setBottomRight(const OLPoint &point) { m_bottomRight = point; }

    // True when the rectangle lies wholly outside the unit square (touching counts as inside).
    virtual bool isOutsideBounds() const;

    // "topLeft" and "bottomRight" are required, each with numeric "x" and "y".
    static std::shared_ptr<OLPXHotSpotCorrectAnswerRectangle> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

private:
    OLPXHotSpotCorrectAnswerRectangle() = default;

    OLPoint m_topLeft;
    OLPoint m_bottomRight;
};

using OLPXHotSpotCorrectAnswerRectanglePtr = std::shared_ptr<OLPXHotSpotCorrectAnswerRectangle>;
