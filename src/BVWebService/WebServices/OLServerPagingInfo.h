#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <optional>

// Paging of a listing: maxResults is the number of items on all pages together.
struct OLServerPagingInfo {
    qint64 maxResults = 0;

    static std::optional<OLServerPagingInfo> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLServerPagingInfo info;
        info.maxResults = decoder.requiredInt64(QStringLiteral("maxResults"));
        if (decoder.failed())
            return std::nullopt;
        return info;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("maxResults"), maxResults);
        return encoder.value();
    }
};
