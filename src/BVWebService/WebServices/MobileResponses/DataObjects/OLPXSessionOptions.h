#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXFieldDisplayMode.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXMessagingMode.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <optional>

// The presenter's participant-side options of a session: the reply of the options call
// and the "options" of a create request.
struct OLPXSessionOptions {
    bool displayQuestion = true;
    bool requireLogin = true;
    OLPXMessagingMode messagingMode = OLPXMessagingMode::disabled;
    OLPXFieldDisplayMode firstName = OLPXFieldDisplayMode::optional;
    OLPXFieldDisplayMode lastName = OLPXFieldDisplayMode::optional;
    OLPXFieldDisplayMode userId = OLPXFieldDisplayMode::optional;
    OLPXFieldDisplayMode email = OLPXFieldDisplayMode::optional;

    OLPXSessionOptions() = default;
    OLPXSessionOptions(bool displayQuestion, bool requireLogin, OLPXMessagingMode messagingMode, OLPXFieldDisplayMode firstName,
                       OLPXFieldDisplayMode lastName, OLPXFieldDisplayMode userId, OLPXFieldDisplayMode email);

    // Every member may be missing or null. A Boolean of another kind fails; a mode that is
    // not one of its raw texts (or not text) falls back to disabled / optional.
    static std::optional<OLPXSessionOptions> fromJson(const OLJsonValue &json);
    // All seven members.
    OLJsonValue toJson() const;

    bool operator==(const OLPXSessionOptions &other) const = default;
};
