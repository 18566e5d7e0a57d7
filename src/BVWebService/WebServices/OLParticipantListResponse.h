/*
 * Converts one page of a listing between JSON and a list of shared participants plus its paging
 * data. Decoding reads both members through one decoder and gives a page only if both succeeded.
 */
#pragma once

#include "BVDataObjects/DataObjects/Participants/OLParticipant.h"
#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerPagingInfo.h"

#include <QList>

#include <memory>
#include <optional>

// One page of a course's participants.
struct OLParticipantListResponse {
    // Copying the page copies the pointers, so copies share the same participant objects.
    QList<std::shared_ptr<OLParticipant>> participants;
    OLServerPagingInfo pagingInfo;

    static std::optional<OLParticipantListResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLParticipantListResponse page;
        page.participants = decoder.requiredList<std::shared_ptr<OLParticipant>>(QStringLiteral("participants"));
        page.pagingInfo = decoder.required<OLServerPagingInfo>(QStringLiteral("pagingInfo"));
        // A failed read above left a default value in the page, so this check must come before
        // returning it.
        if (decoder.failed())
            return std::nullopt;
        return page;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("participants"), participants);
        encoder.add(QStringLiteral("pagingInfo"), pagingInfo);
        return encoder.value();
    }
};
