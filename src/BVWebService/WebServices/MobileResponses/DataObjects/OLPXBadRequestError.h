#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestErrorType.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <optional>

// One reason the service gave for refusing a request (the body of an HTTP 400).
struct OLPXBadRequestError {
    OLPXBadRequestErrorType type = OLPXBadRequestErrorType::unknown;

    // Every JSON object reads: "type" that is not one of the raw texts gives unknown.
    static std::optional<OLPXBadRequestError> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        if (decoder.failed())
            return std::nullopt;
        OLPXBadRequestError error;
        if (const auto raw = decoder.lenientString(QStringLiteral("type")))
            error.type = fromRawValue<OLPXBadRequestErrorType>(*raw).value_or(OLPXBadRequestErrorType::unknown);
        return error;
    }
    OLJsonValue toJson() const { return OLJsonObject{{QStringLiteral("type"), toRawValue(type)}}; }

    bool operator==(const OLPXBadRequestError &other) const = default;
};
