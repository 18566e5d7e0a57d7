#pragma once

#include <QSizeF>
#include <QString>

#include <memory>

// Position and size of a slide's answer shape as the PowerPoint add-in reports it:
// "left|!!|top|!!|width|!!|height".
class OLShapePosition {
public:
    OLShapePosition() = default;
    // A short or malformed text leaves the fields it cannot read at their defaults.
    explicit OLShapePosition(const QString &powerPointString);
    virtual ~OLShapePosition() = default;

    static std::shared_ptr<OLShapePosition> withPowerPointString(const QString &powerPointString);

    double top() const { return m_top; }
    void setTop(double value) { m_top = value; }
    double left() const { return m_left; }
    void setLeft(double value) { m_left = value; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &value) { m_size = value; }

    virtual std::shared_ptr<OLShapePosition> copy() const;
    // Exact floating-point comparison: a field that is not a number never compares equal.
    bool equals(const OLShapePosition &other) const;

private:
    double m_top = 0.0;
    double m_left = 0.0;
    QSizeF m_size{0.0, 0.0};
};
