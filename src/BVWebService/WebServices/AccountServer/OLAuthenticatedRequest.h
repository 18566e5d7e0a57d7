/*
 * Carries one URL in the required "callback" field and converts it from and to JSON, so the same
 * record serves both directions of the exchange.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Body and reply of the signed-address exchange.
struct OLAuthenticatedRequest {
    QString callback;

    static std::optional<OLAuthenticatedRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLAuthenticatedRequest request;
        request.callback = decoder.requiredString(QStringLiteral("callback"));
        // Checked before the record is handed out, so a failed read of "callback" gives nothing
        // instead of a partly filled request.
        if (decoder.failed())
            return std::nullopt;
        return request;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("callback"), callback);
        return encoder.value();
    }
};
