#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "DataObjects/Polling/OLPresentationPlatform.h"

#include <optional>

// What the current web add-in recorded in the presentation. JSON form:
// {"softwareVersion": number, "platform": "MAC"|"WINDOWS", "protocolVersion": number}.
struct OLPresentationInfo {
    double softwareVersion = 0.0; // version of the product that recorded it
    OLPresentationPlatform platform = OLPresentationPlatform::mac;
    double protocolVersion = 1.0; // version of the add-in's message protocol

    // A missing or null number takes its default (the application's own major.minor
    // version, 1.0); a number member of another kind fails the whole object. The
    // platform never fails it: anything but the two raw texts reads as mac.
    static std::optional<OLPresentationInfo> fromJson(const OLJsonValue &json);
    // All three members, the platform as its raw text.
    OLJsonValue toJson() const;

    bool operator==(const OLPresentationInfo &) const = default;
};
