#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessageType.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <memory>

// One message of a mobile-response session's channel. Every message is first read as
// this base to learn its type; the kinds that carry more are then read as their own
// class. The type is read leniently: a missing, null, non-text or unknown "type" gives
// unknown and reading goes on.
class OLAtmosphereMessage {
public:
    OLAtmosphereMessage() = default;
    explicit OLAtmosphereMessage(OLAtmosphereMessageType type) : m_type(type) {}
    virtual ~OLAtmosphereMessage();

    OLAtmosphereMessageType type() const { return m_type; }
    void setType(OLAtmosphereMessageType type) { m_type = type; }

    // Null unless the value is a JSON object.
    static std::shared_ptr<OLAtmosphereMessage> fromJson(const OLJsonValue &json);
    // {"type"}.
    virtual OLJsonValue toJson() const;

protected:
    // Reads "type" into this message; false when the value is not an object.
    bool decodeType(const OLJsonValue &json);

private:
    OLAtmosphereMessageType m_type = OLAtmosphereMessageType::unknown;
};

using OLAtmosphereMessagePtr = std::shared_ptr<OLAtmosphereMessage>;
