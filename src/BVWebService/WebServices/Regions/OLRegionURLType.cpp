/*
 * Holds one table of URL types and their wire texts, searched in both directions so that the two
 * conversions cannot disagree.
 */
#include "BVWebService/WebServices/Regions/OLRegionURLType.h"

#include <array>
#include <utility>

namespace {
// The row count is part of the type, so a new row needs the 12 raised as well; an enumerator
// without a row is written as "UNKNOWN".
const std::array<std::pair<OLRegionURLType, const char *>, 12> kRawValues{{
    {OLRegionURLType::unknown, "UNKNOWN"},
    {OLRegionURLType::osterlinAccount, "OSTERLIN_ACCOUNT"},
    {OLRegionURLType::pulsaro, "PULSARO"},
    {OLRegionURLType::analytics, "ANALYTICS"},
    {OLRegionURLType::content, "CONTENT"},
    {OLRegionURLType::gradebook, "GRADEBOOK"},
    {OLRegionURLType::roster, "ROSTER"},
    {OLRegionURLType::sessionAnalytics, "SESSION_ANALYTICS"},
    {OLRegionURLType::globalOsterlinApi, "GLOBAL_OSTERLIN_API"},
    {OLRegionURLType::polling, "POLLING"},
    {OLRegionURLType::pollingServer, "POLLING_SERVER"},
    {OLRegionURLType::cdnContent, "CDN_CONTENT"},
}};
} // namespace

QString toRawValue(OLRegionURLType type)
{
    for (const auto &[value, raw] : kRawValues)
        if (value == type)
            return QString::fromLatin1(raw);
    return QStringLiteral("UNKNOWN");
}

template <>
std::optional<OLRegionURLType> fromRawValue<OLRegionURLType>(const QString &raw)
{
    // Whole texts are compared, so "POLLING" does not match "POLLING_SERVER".
    for (const auto &[value, text] : kRawValues)
        if (raw == QLatin1String(text))
            return value;
    return std::nullopt;
}
