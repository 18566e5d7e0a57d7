/*
 * Pairs the position of one hot-spot response with the value type it was given. The two are stored
 * independently, so moving the point leaves the verdict as it was until setValue() is called;
 * instances cannot be copied.
 */
#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswerValueType.h"

#include <QPointF>

// A hot-spot response in image units (origin top-left, y downward) with its verdict.
class OLResponsePoint {
public:
    OLResponsePoint(const QPointF &point, OLAnswerValueType value) : m_point(point), m_value(value) {}
    OLResponsePoint(const OLResponsePoint &) = delete;
    OLResponsePoint &operator=(const OLResponsePoint &) = delete;
    virtual ~OLResponsePoint() = default;

    const QPointF &point() const { return m_point; }
    void setPoint(const QPointF &point) { m_point = point; }
    OLAnswerValueType value() const { return m_value; }
    void setValue(OLAnswerValueType value) { m_value = value; }

private:
    QPointF m_point;
    OLAnswerValueType m_value = OLAnswerValueType::noValue;
};
