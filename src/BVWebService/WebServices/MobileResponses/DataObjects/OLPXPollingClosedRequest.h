#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Tells the service that polling has closed, with the text participants then see.
struct OLPXPollingClosedRequest {
    QString sessionId;
    QString message;

    // "id" and "message" are required.
    static std::optional<OLPXPollingClosedRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXPollingClosedRequest request;
        request.sessionId = decoder.requiredString(QStringLiteral("id"));
        request.message = decoder.requiredString(QStringLiteral("message"));
        if (decoder.failed())
            return std::nullopt;
        return request;
    }
    OLJsonValue toJson() const { return OLJsonObject{{QStringLiteral("id"), sessionId}, {QStringLiteral("message"), message}}; }

    bool operator==(const OLPXPollingClosedRequest &other) const = default;
};
