/*
 * Stores a rectangle as four fractions of the image's sides and converts it to and from a
 * rectangle in image units. The fractions are what is read, written and copied; the rectangle in
 * image units is derived for one image size. updateRect() goes from fractions to units and
 * updateFromRect() goes back.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotNumbers.h"

#include <cmath>

OLHotSpotRectangleShape::OLHotSpotRectangleShape(const OLXMLNodePtr &node)
{
    if (!node || !node->isElement() || !node->nameIs(QStringLiteral("rectangle")))
        return;
    for (const OLXMLAttribute &attribute : node->attributes()) {
        const std::optional<double> value = OLHotSpotNumbers::read(attribute.value);
        // An attribute that is no number is skipped, so that side keeps its value and the others
        // are still read.
        if (!value)
            continue;
        if (attribute.name.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0)
            m_left = *value;
        else if (attribute.name.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0)
            m_top = *value;
        else if (attribute.name.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
            m_right = *value;
        else if (attribute.name.compare(QLatin1String("bottom"), Qt::CaseInsensitive) == 0)
            m_bottom = *value;
    }
}

OLHotSpotRectangleShape::~OLHotSpotRectangleShape() = default;

void OLHotSpotRectangleShape::updateRect(const QSizeF &imageSize)
{
    const double x = m_left * imageSize.width();
    const double y = m_top * imageSize.height();
    // The rectangle takes a width and height, so the near edge is subtracted: left 0.25 and right
    // 0.75 on a width of 800 give x 200 and width 400.
    m_rect = QRectF(x, y, m_right * imageSize.width() - x, m_bottom * imageSize.height() - y);
}

void OLHotSpotRectangleShape::updateFromRect(const QSizeF &imageSize)
{
    // Without a rectangle there is nothing to convert, and the fractions stay as they are.
    if (!m_rect)
        return;
    const double w = imageSize.width();
    const double h = imageSize.height();
    // The image's sides must not be 0, as they divide here. On 800 by 600, a rectangle at (200,
    // 60) sized 400 by 120 gives left 0.25, top 0.1, right 0.75 and bottom 0.3.
    m_left = m_rect->x() / w;
    m_top = m_rect->y() / h;
    m_right = (m_rect->x() + std::abs(m_rect->width())) / w;
    m_bottom = (m_rect->y() + std::abs(m_rect->height())) / h;
}

bool OLHotSpotRectangleShape::containsPoint(const QPointF &point, const QSizeF &imageSize)
{
    // The question's tally calls rectangleContainsPoint() directly for plain rectangles, so a rule
    // added only here would not apply there.
    return rectangleContainsPoint(point, imageSize);
}

OLXMLNodePtr OLHotSpotRectangleShape::xmlRepresentation() const
{
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("rectangle"));
    // The fractions are written, not the rectangle: a change made to the rectangle reaches the XML
    // only after updateFromRect().
    element->setAttribute(QStringLiteral("left"), OLHotSpotNumbers::write(m_left));
    element->setAttribute(QStringLiteral("top"), OLHotSpotNumbers::write(m_top));
    element->setAttribute(QStringLiteral("right"), OLHotSpotNumbers::write(m_right));
    element->setAttribute(QStringLiteral("bottom"), OLHotSpotNumbers::write(m_bottom));
    return element;
}

std::shared_ptr<OLXMLObject> OLHotSpotRectangleShape::makeEmpty() const { return std::make_shared<OLHotSpotRectangleShape>(); }

void OLHotSpotRectangleShape::copyFields(OLXMLObject &target) const
{
    OLHotSpotShape::copyFields(target);
    auto &copy = static_cast<OLHotSpotRectangleShape &>(target);
    copy.m_left = m_left;
    copy.m_top = m_top;
    copy.m_right = m_right;
    copy.m_bottom = m_bottom;
    // rect is a kept result of a test on some image size: the copy computes its own.
}
