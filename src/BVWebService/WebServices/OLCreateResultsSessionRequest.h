/*
 * Carries the one name sent when a results session is created, and converts it to and from a JSON
 * object with the single key "name".
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Body of the results-session creation.
struct OLCreateResultsSessionRequest {
    QString name;

    static std::optional<OLCreateResultsSessionRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLCreateResultsSessionRequest record;
        record.name = decoder.requiredString(QStringLiteral("name"));
        // A failed read of the name gives no record at all.
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("name"), name);
        return encoder.value();
    }
};
