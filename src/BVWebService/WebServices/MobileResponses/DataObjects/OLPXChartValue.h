#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One bar of the result chart shown on participants' devices: its count or its share
// (a fraction, not a percentage), its colour as red, green and blue integers, its label.
class OLPXChartValue {
public:
    OLPXChartValue(const std::optional<qint64> &count, const std::optional<double> &percent, const QColor &color,
                   const QString &label);
    virtual ~OLPXChartValue();

    const std::optional<qint64> &count() const { return m_count; }
    void setCount(const std::optional<qint64> &count) { m_count = count; }
    const std::optional<double> &percent() const { return m_percent; }
    void setPercent(const std::optional<double> &percent) { m_percent = percent; }
    const QList<qint64> &color() const { return m_color; }
    void setColor(const QList<qint64> &color) { m_color = color; }
    const QString &label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }

    // "count" and "percent" may be missing or null; "color" and "label" are required.
    static std::shared_ptr<OLPXChartValue> fromJson(const OLJsonValue &json);
    // "count" and "percent" only when present, then "color" and "label".
    OLJsonValue toJson() const;

private:
    OLPXChartValue() = default;
    // Each RGB component times 255, rounded half away from zero, not clamped; [0, 0, 0]
    // for a colour that has no RGB form.
    static QList<qint64> rgbArray(const QColor &color);

    std::optional<qint64> m_count;
    std::optional<double> m_percent;
    QList<qint64> m_color;
    QString m_label;
};

using OLPXChartValuePtr = std::shared_ptr<OLPXChartValue>;
