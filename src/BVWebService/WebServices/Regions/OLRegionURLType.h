#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The kind of one base URL of a hosting region.
enum class OLRegionURLType {
    unknown,
    osterlinAccount,
    pulsaro,
    analytics,
    content,
    gradebook,
    roster,
    sessionAnalytics,
    globalOsterlinApi,
    polling,
    pollingServer,
    cdnContent,
};

QString toRawValue(OLRegionURLType type);
// Exact match, letter case included.
template <>
std::optional<OLRegionURLType> fromRawValue<OLRegionURLType>(const QString &raw);
