#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// The reply to the create call. The client forms the channel URL itself and does not
// use webSocketUrl.
struct OLPXCreateSessionResponse {
    QString sessionId;
    QString webSocketUrl;

    // "id" and "webSocketUrl" are required.
    static std::optional<OLPXCreateSessionResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXCreateSessionResponse record;
        record.sessionId = decoder.requiredString(QStringLiteral("id"));
        record.webSocketUrl = decoder.requiredString(QStringLiteral("webSocketUrl"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        return OLJsonObject{{QStringLiteral("id"), sessionId}, {QStringLiteral("webSocketUrl"), webSocketUrl}};
    }

    bool operator==(const OLPXCreateSessionResponse &other) const = default;
};
