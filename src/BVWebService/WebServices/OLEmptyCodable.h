#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <optional>

// The reply record of a call whose reply body is not used: any JSON object or
// array decodes to it; it encodes as an empty object.
struct OLEmptyCodable {
    static std::optional<OLEmptyCodable> fromJson(const OLJsonValue &json)
    {
        if (json.isObject() || json.isArray())
            return OLEmptyCodable();
        return std::nullopt;
    }
    OLJsonValue toJson() const { return OLJsonValue(OLJsonObject()); }
};
