#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLPXParticipantFieldName.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// One identity field of a participant, as the session asked for it.
struct OLPXParticipantField {
    OLPXParticipantFieldName name = OLPXParticipantFieldName::unknown;
    QString value;

    // "name" is read leniently (anything but a known raw text gives unknown); "value"
    // may be missing or null, but another kind fails.
    static std::optional<OLPXParticipantField> fromJson(const OLJsonValue &json);
    // {"name", "value"}.
    OLJsonValue toJson() const;

    bool operator==(const OLPXParticipantField &other) const = default;
};
