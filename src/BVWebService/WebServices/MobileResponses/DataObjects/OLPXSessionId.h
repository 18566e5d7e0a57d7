/*
 * Wraps a single session ID for JSON, reading and writing it under the same key.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// One session ID, travelling as {"id"}.
struct OLPXSessionId {
    QString sessionId;

    OLPXSessionId() = default;
    // Being explicit, it keeps a plain string from turning into a session ID unnoticed.
    explicit OLPXSessionId(const QString &sessionId) : sessionId(sessionId) {}

    // "id" is required.
    static std::optional<OLPXSessionId> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXSessionId record;
        record.sessionId = decoder.requiredString(QStringLiteral("id"));
        // A missing ID gives no record instead of one with an empty ID.
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const { return OLJsonObject{{QStringLiteral("id"), sessionId}}; }

    bool operator==(const OLPXSessionId &other) const = default;
};
