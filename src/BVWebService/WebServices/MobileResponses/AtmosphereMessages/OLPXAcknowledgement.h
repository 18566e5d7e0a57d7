#pragma once

#include "BVWebService/WebServices/MobileResponses/AtmosphereMessages/OLAtmosphereMessage.h"

#include <QString>

// Opens a bundle of numberOfMessages messages; the client echoes it unchanged.
class OLPXAcknowledgement : public OLAtmosphereMessage {
public:
    // The empty ID, 0 messages, type unknown.
    OLPXAcknowledgement() = default;

    const QString &acknowledgementId() const { return m_acknowledgementId; }
    void setAcknowledgementId(const QString &id) { m_acknowledgementId = id; }
    quint64 numberOfMessages() const { return m_numberOfMessages; }
    void setNumberOfMessages(quint64 count) { m_numberOfMessages = count; }

    // "id" and "numberOfMessages" may be missing or null; a negative or fractional count fails.
    static std::shared_ptr<OLPXAcknowledgement> fromJson(const OLJsonValue &json);
    // {"type", "id", "numberOfMessages"}: the echo repeats all three.
    OLJsonValue toJson() const override;

private:
    QString m_acknowledgementId;
    quint64 m_numberOfMessages = 0;
};
