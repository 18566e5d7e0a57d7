/*
 * Holds one number beside the message type set by the constructor and carries both to and from
 * JSON.
 */
#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// The application's answer to each connection request.
class OLCKConnectionAccepted : public OLCKControlMessage {
public:
    OLCKConnectionAccepted() : OLCKControlMessage(OLControlMessageType::connectionAccepted) {}

    double commVersion() const { return m_commVersion; }
    void setCommVersion(double version) { m_commVersion = version; }

    void encode(QJsonObject &json) const override;
    static std::shared_ptr<OLCKConnectionAccepted> fromJson(const QJsonObject &json);

private:
    // Stays 0.0 until set or decoded; encode writes it even then.
    double m_commVersion = 0.0;
};
