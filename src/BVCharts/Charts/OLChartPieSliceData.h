#pragma once

#include <QColor>
#include <QString>

#include <memory>

// One slice of a pie. The circle angles are parameter angles of the circle the
// ellipse is a squashed copy of (used for walls and labels); the ellipse angles
// are directions from the ellipse's centre (used to cut the slice). Degrees,
// counter-clockwise from the positive x axis.
class OLChartPieSliceData {
public:
    OLChartPieSliceData() = default;
    virtual ~OLChartPieSliceData() = default;

    virtual QColor sliceColor() const { return m_sliceColor; }
    virtual void setSliceColor(const QColor &color) { m_sliceColor = color; }
    virtual QString dataLabel() const { return m_dataLabel; }
    virtual void setDataLabel(const QString &label) { m_dataLabel = label; }
    virtual double circleStartAngle() const { return m_circleStartAngle; }
    virtual void setCircleStartAngle(double angle) { m_circleStartAngle = angle; }
    virtual double circleEndAngle() const { return m_circleEndAngle; }
    virtual void setCircleEndAngle(double angle) { m_circleEndAngle = angle; }
    virtual double ellipseStartAngle() const { return m_ellipseStartAngle; }
    virtual void setEllipseStartAngle(double angle) { m_ellipseStartAngle = angle; }
    virtual double ellipseEndAngle() const { return m_ellipseEndAngle; }
    virtual void setEllipseEndAngle(double angle) { m_ellipseEndAngle = angle; }
    virtual bool shouldHideLabels() const { return m_shouldHideLabels; }
    virtual void setShouldHideLabels(bool hide) { m_shouldHideLabels = hide; }

    // A slice that starts at the ellipse angle `ellipseStartAngle` and covers the
    // share `slicePercentage` (0 to 1) of the circle, on an ellipse of the given
    // half axes; black and without a label.
    static std::shared_ptr<OLChartPieSliceData> sliceDataWithCalculatedAngles(double ellipseStartAngle, double ellipseHalfWidth,
                                                                              double ellipseHalfHeight, double slicePercentage);

private:
    enum class Quadrant { first = 0, second = 1, third = 2, fourth = 3 };
    static Quadrant quadrantForAngle(double angle);

    QColor m_sliceColor = QColor(0, 0, 0);
    QString m_dataLabel;
    double m_circleStartAngle = 0.0;
    double m_circleEndAngle = 0.0;
    double m_ellipseStartAngle = 0.0;
    double m_ellipseEndAngle = 0.0;
    bool m_shouldHideLabels = false;
};
