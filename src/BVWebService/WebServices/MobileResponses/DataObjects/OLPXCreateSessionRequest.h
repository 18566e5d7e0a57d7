#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXSessionOptions.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// The body that opens a hosted session; the session ID travels as "id".
struct OLPXCreateSessionRequest {
    QString sessionId;
    QString message;
    QString courseId;
    QString pollingSessionId;
    QString questionListId;
    OLPXSessionOptions options;

    // All six members are required.
    static std::optional<OLPXCreateSessionRequest> fromJson(const OLJsonValue &json);
    // All six members.
    OLJsonValue toJson() const;

    bool operator==(const OLPXCreateSessionRequest &other) const = default;
};
