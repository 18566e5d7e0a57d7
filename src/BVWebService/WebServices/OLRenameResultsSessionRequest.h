/*
 * Carries a single name to and from a JSON object, where a missing, null or non-string "name"
 * makes decoding give nothing.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Body of the results-session rename.
struct OLRenameResultsSessionRequest {
    QString name;

    static std::optional<OLRenameResultsSessionRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLRenameResultsSessionRequest record;
        record.name = decoder.requiredString(QStringLiteral("name"));
        // An empty string passes, since the decoder checks presence and kind, not length.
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
