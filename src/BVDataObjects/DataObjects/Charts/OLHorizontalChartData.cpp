/*
 * Holds the chart layout and reads it from the add-in's text by position, on top of the member
 * defaults. Each number that cannot be read leaves a default standing, and the constructor does
 * not report it.
 */
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"

#include <QStringList>

OLHorizontalChartData::OLHorizontalChartData() = default;

OLHorizontalChartData::OLHorizontalChartData(const QString &powerPointString)
{
    // The add-in separates its numbers with "|!!|"; empty parts count as positions.
    const QStringList parts = powerPointString.split(QStringLiteral("|!!|"), Qt::KeepEmptyParts);
    // The whole part must be a number in C-locale form: "30.5" reads, "30,5" and "30 " do not.
    const auto number = [](const QString &part) { return OLPlainNumber::parse(part); };
    // With fewer than five parts even the readable ones are ignored; parts after the fifth are not
    // looked at.
    if (parts.size() < 5)
        return;
    const auto width = number(parts.at(0));
    const auto height = number(parts.at(1));
    // Width and height count only as a pair: "700|!!|x|!!|25|!!|8|!!|4" keeps the size at 710 by
    // 357 but sets the bar height to 25.
    if (width && height)
        m_size = QSizeF(*width, *height);
    if (const auto value = number(parts.at(2)))
        m_barHeight = *value;
    if (const auto value = number(parts.at(3)))
        m_padding = *value;
    if (const auto value = number(parts.at(4)))
        m_topPadding = *value;
}

std::shared_ptr<OLHorizontalChartData> OLHorizontalChartData::withPowerPointString(const QString &powerPointString)
{
    return std::make_shared<OLHorizontalChartData>(powerPointString);
}

std::shared_ptr<OLHorizontalChartData> OLHorizontalChartData::copy() const
{
    // A subclass has to override this, or its copy is a plain OLHorizontalChartData.
    return std::make_shared<OLHorizontalChartData>(*this);
}

bool OLHorizontalChartData::equals(const OLHorizontalChartData &other) const
{
    // QSizeF's own == is fuzzy; the comparison here is exact.
    return m_size.width() == other.m_size.width() && m_size.height() == other.m_size.height() && m_barHeight == other.m_barHeight
           && m_padding == other.m_padding && m_topPadding == other.m_topPadding;
}
