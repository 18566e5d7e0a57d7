#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSession.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QList>

#include <optional>

// The reply that lists the presenter's active sessions.
struct OLPXActiveSessions {
    QList<OLPXActiveSession> sessions;

    // "sessions" is required; one element that does not read fails the whole reply.
    static std::optional<OLPXActiveSessions> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXActiveSessions record;
        record.sessions = decoder.required<QList<OLPXActiveSession>>(QStringLiteral("sessions"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("sessions"), sessions);
        return encoder.value();
    }
};
