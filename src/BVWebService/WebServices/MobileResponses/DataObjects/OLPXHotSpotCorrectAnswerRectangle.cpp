/*
 * Cuts a hot-spot rectangle to the image's unit square, tells whether it lay outside, and converts
 * its two corners to and from JSON. The bounds test relies on the constructor clamping only one
 * side of each corner.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHotSpotCorrectAnswerRectangle.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"

#include <algorithm>

// A shape from left 1.2 to right 1.5 is stored as 1.2 to 1.0; the left edge above 1 is what
// isOutsideBounds() later recognises, so clamping both sides would hide it.
OLPXHotSpotCorrectAnswerRectangle::OLPXHotSpotCorrectAnswerRectangle(const OLHotSpotRectangleShape &rectangleShape)
    : m_topLeft(std::max(0.0, rectangleShape.left()), std::max(0.0, rectangleShape.top())),
      m_bottomRight(std::min(1.0, rectangleShape.right()), std::min(1.0, rectangleShape.bottom()))
{}

bool OLPXHotSpotCorrectAnswerRectangle::isOutsideBounds() const
{
    return m_topLeft.x > 1 || m_topLeft.y > 1 || m_bottomRight.x < 0 || m_bottomRight.y < 0;
}

std::shared_ptr<OLPXHotSpotCorrectAnswerRectangle> OLPXHotSpotCorrectAnswerRectangle::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    // The default constructor is private, so std::make_shared could not call it.
    std::shared_ptr<OLPXHotSpotCorrectAnswerRectangle> rectangle(new OLPXHotSpotCorrectAnswerRectangle);
    rectangle->m_topLeft = decoder.required<OLPoint>(QStringLiteral("topLeft"));
    rectangle->m_bottomRight = decoder.required<OLPoint>(QStringLiteral("bottomRight"));
    if (decoder.failed())
        return nullptr;
    return rectangle;
}

OLJsonValue OLPXHotSpotCorrectAnswerRectangle::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("topLeft"), m_topLeft);
    encoder.add(QStringLiteral("bottomRight"), m_bottomRight);
    return encoder.value();
}
