#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// One reserved session ID to create, remove or make the default: {"id"}.
struct OLPXReservedSessionRequest {
    QString id;

    // "id" is required.
    static std::optional<OLPXReservedSessionRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXReservedSessionRequest record;
        record.id = decoder.requiredString(QStringLiteral("id"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const { return OLJsonObject{{QStringLiteral("id"), id}}; }

    bool operator==(const OLPXReservedSessionRequest &other) const = default;
};
