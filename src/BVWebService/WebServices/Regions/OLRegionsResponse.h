/*
 * Carries the list of regions between the JSON reply and C++.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QList>

#include <optional>

// The reply of the regions service; one region that fails fails the whole reply.
struct OLRegionsResponse {
    QList<OLRegionPtr> regions;

    static std::optional<OLRegionsResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLRegionsResponse response;
        response.regions = decoder.requiredList<OLRegionPtr>(QStringLiteral("regions"));
        // nullopt keeps a failed decode apart from a reply whose list is empty, and no partly read
        // list gets out.
        if (decoder.failed())
            return std::nullopt;
        return response;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.addList(QStringLiteral("regions"), regions);
        return encoder.value();
    }
};
