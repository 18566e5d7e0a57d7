/*
 * Holds one chart value with its colour as a list of red, green and blue integers, made from a
 * QColor or read from JSON. Count and percent are optional and are left out of the JSON when
 * empty.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXChartValue.h"

#include <cmath>

OLPXChartValue::OLPXChartValue(const std::optional<qint64> &count, const std::optional<double> &percent, const QColor &color,
                               const QString &label)
    : m_count(count), m_percent(percent), m_color(rgbArray(color)), m_label(label)
{}

OLPXChartValue::~OLPXChartValue() = default;

// Gives red, green and blue in that order; alpha is dropped.
QList<qint64> OLPXChartValue::rgbArray(const QColor &color)
{
    // An invalid colour becomes black, so the list still has three entries.
    if (!color.isValid())
        return {0, 0, 0};
    // Extended RGB keeps components outside 0...1; every other model converts to RGB.
    const QColor rgb = color.spec() == QColor::ExtendedRgb ? color : color.toRgb();
    // Scales 0...1 to 0...255 and rounds: 0.5 gives 127.5 and so 128. Nothing is clamped, so an
    // extended component of 1.2 gives 306.
    const auto component = [](float value) { return qint64(std::round(double(value) * 255.0)); };
    return {component(rgb.redF()), component(rgb.greenF()), component(rgb.blueF())};
}

std::shared_ptr<OLPXChartValue> OLPXChartValue::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    std::shared_ptr<OLPXChartValue> value(new OLPXChartValue);
    value->m_count = decoder.absentable<qint64>(QStringLiteral("count"));
    value->m_percent = decoder.absentable<double>(QStringLiteral("percent"));
    // The integers are stored as sent, without passing through QColor or rgbArray().
    value->m_color = decoder.required<QList<qint64>>(QStringLiteral("color"));
    value->m_label = decoder.requiredString(QStringLiteral("label"));
    if (decoder.failed())
        return nullptr;
    return value;
}

OLJsonValue OLPXChartValue::toJson() const
{
    OLJsonObjectEncoder encoder;
    // An empty count is omitted, whereas a count of 0 is written.
    encoder.addIfPresent(QStringLiteral("count"), m_count);
    encoder.addIfPresent(QStringLiteral("percent"), m_percent);
    encoder.add(QStringLiteral("color"), m_color);
    encoder.add(QStringLiteral("label"), m_label);
    return encoder.value();
}
