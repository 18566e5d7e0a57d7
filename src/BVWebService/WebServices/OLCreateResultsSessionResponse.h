/*
 * Holds the identifier that comes back when a results session is created, decoding it from the key
 * "pollingSessionId" and encoding it under that key again.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Reply of the results-session creation: the new results session's identifier.
struct OLCreateResultsSessionResponse {
    QString pollingSessionId;

    static std::optional<OLCreateResultsSessionResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLCreateResultsSessionResponse record;
        record.pollingSessionId = decoder.requiredString(QStringLiteral("pollingSessionId"));
        // A reply whose identifier can't be read yields nullopt, not a record with an empty
        // identifier.
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("pollingSessionId"), pollingSessionId);
        return encoder.value();
    }
};
