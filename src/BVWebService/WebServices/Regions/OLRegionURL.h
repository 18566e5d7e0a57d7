#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/Regions/OLRegionURLType.h"

#include <QString>

#include <optional>

// One typed base URL of a region. Decoding is lenient about the type: a missing,
// null or unrecognised "type" is `unknown`.
struct OLRegionURL {
    OLRegionURLType type = OLRegionURLType::unknown;
    QString url;

    OLRegionURL() = default;
    OLRegionURL(OLRegionURLType type, const QString &url) : type(type), url(url) {}

    static std::optional<OLRegionURL> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

    bool operator==(const OLRegionURL &other) const = default;
};
