#pragma once

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotShape.h"

#include <QRectF>

#include <optional>

// A rectangle of a hot-spot group, stored as fractions of the image's width and height
// from its top-left corner (y grows downward). Element: <rectangle left top right bottom/>.
class OLHotSpotRectangleShape : public OLHotSpotShape {
public:
    OLHotSpotRectangleShape() = default;
    explicit OLHotSpotRectangleShape(const OLXMLNodePtr &node);
    ~OLHotSpotRectangleShape() override;

    std::shared_ptr<OLHotSpotRectangleShape> copy() const
    {
        return std::static_pointer_cast<OLHotSpotRectangleShape>(OLXMLObject::copy());
    }

    double left() const { return m_left; }
    void setLeft(double value) { m_left = value; }
    double top() const { return m_top; }
    void setTop(double value) { m_top = value; }
    double right() const { return m_right; }
    void setRight(double value) { m_right = value; }
    double bottom() const { return m_bottom; }
    void setBottom(double value) { m_bottom = value; }
    // The rectangle in image units: computed from the fractions by the first point test
    // or updateRect(), or set by a caller before updateFromRect(); kept until replaced.
    const std::optional<QRectF> &rect() const { return m_rect; }
    void setRect(const std::optional<QRectF> &rect) { m_rect = rect; }

    // rect = the fractions scaled to the image size.
    void updateRect(const QSizeF &imageSize);
    // The fractions from rect (its size taken as magnitudes); nothing when rect is unset.
    // A zero image size gives non-finite fractions.
    void updateFromRect(const QSizeF &imageSize);

    // Left and top edges are inside, right and bottom edges outside; an empty rectangle
    // holds no point. The first test keeps the rectangle it computes (see rect()).
    bool containsPoint(const QPointF &point, const QSizeF &imageSize) override;
    // The same test without the virtual call, for tallies that test many points.
    bool rectangleContainsPoint(const QPointF &point, const QSizeF &imageSize)
    {
        if (!m_rect)
            updateRect(imageSize);
        // Half-open on purpose: QRectF::contains would count the right and bottom edges in.
        const QRectF &r = *m_rect;
        if (r.width() == 0 || r.height() == 0)
            return false;
        const double x1 = r.x(), x2 = r.x() + r.width();
        const double y1 = r.y(), y2 = r.y() + r.height();
        const double minX = x1 < x2 ? x1 : x2, maxX = x1 < x2 ? x2 : x1;
        const double minY = y1 < y2 ? y1 : y2, maxY = y1 < y2 ? y2 : y1;
        return minX <= point.x() && point.x() < maxX && minY <= point.y() && point.y() < maxY;
    }

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    double m_left = 0;
    double m_top = 0;
    double m_right = 0;
    double m_bottom = 0;
    std::optional<QRectF> m_rect;
};
