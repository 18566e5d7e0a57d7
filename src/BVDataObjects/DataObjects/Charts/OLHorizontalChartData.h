#pragma once

#include <QSizeF>
#include <QString>

#include <memory>

// Layout of a slide's horizontal bar chart as the PowerPoint add-in reports it:
// "width|!!|height|!!|barHeight|!!|padding|!!|topPadding".
class OLHorizontalChartData {
public:
    OLHorizontalChartData();
    // A short or malformed text leaves the fields it cannot read at their defaults.
    explicit OLHorizontalChartData(const QString &powerPointString);
    virtual ~OLHorizontalChartData() = default;

    static std::shared_ptr<OLHorizontalChartData> withPowerPointString(const QString &powerPointString);

    double topPadding() const { return m_topPadding; }
    void setTopPadding(double value) { m_topPadding = value; }
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF &value) { m_size = value; }
    double barHeight() const { return m_barHeight; }
    void setBarHeight(double value) { m_barHeight = value; }
    double padding() const { return m_padding; }
    void setPadding(double value) { m_padding = value; }

    virtual std::shared_ptr<OLHorizontalChartData> copy() const;
    // Exact floating-point comparison: a field that is not a number never compares equal.
    bool equals(const OLHorizontalChartData &other) const;

private:
    double m_topPadding = 3.6;
    QSizeF m_size{710.0, 357.0};
    double m_barHeight = 30.0;
    double m_padding = 10.0;
};
