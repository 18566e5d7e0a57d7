#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantConnectedToSession.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QList>

#include <optional>

// The devices connected to a session, each read as a participant-connected message.
struct OLPXGetParticipantsResponse {
    QList<OLPXParticipantConnectedToSessionPtr> participants;

    // "participants" is required; one element that does not read fails the reply.
    static std::optional<OLPXGetParticipantsResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXGetParticipantsResponse record;
        record.participants = decoder.required<QList<OLPXParticipantConnectedToSessionPtr>>(QStringLiteral("participants"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("participants"), participants);
        return encoder.value();
    }
};
