/*
 * Carries a list of session IDs to and from JSON under the single key "ids". Reading goes through
 * a decoder whose failure state is checked before the record is returned, so an empty list means
 * that the reply held none, not that it failed to read.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QStringList>

#include <optional>

// The presenter's reserved session IDs.
struct OLPXGetReservedSessionsResponse {
    QStringList ids;

    // "ids" is required; an empty array is valid.
    static std::optional<OLPXGetReservedSessionsResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXGetReservedSessionsResponse record;
        record.ids = decoder.required<QStringList>(QStringLiteral("ids"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("ids"), ids);
        return encoder.value();
    }

    bool operator==(const OLPXGetReservedSessionsResponse &other) const = default;
};
