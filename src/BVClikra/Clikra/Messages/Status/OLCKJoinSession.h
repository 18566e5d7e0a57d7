/*
 * Carries a session id and an address; encode() adds both to the base members, and fromJson()
 * fills a new message from them.
 */
#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// Tells the helper which hosted session to join, at which polling server.
class OLCKJoinSession : public OLCKControlMessage {
public:
    OLCKJoinSession() : OLCKControlMessage(OLControlMessageType::joinSession) {}

    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &sessionId) { m_sessionId = sessionId; }
    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

    void encode(QJsonObject &json) const override;
    // Null when the base part cannot be read or a member is not a string.
    static std::shared_ptr<OLCKJoinSession> fromJson(const QJsonObject &json);

private:
    QString m_sessionId;
    QString m_url;
};
