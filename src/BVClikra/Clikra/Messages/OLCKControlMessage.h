#pragma once

#include "BVClikra/Clikra/Messages/OLControlMessageType.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <memory>

// One control message of the clicker link: a flat JSON object with "messageType"
// beside the message's own members. A message is filled in by its sender and not
// changed once handed to a connection, so it is read from several threads unguarded.
class OLCKControlMessage {
public:
    OLCKControlMessage() = default;
    explicit OLCKControlMessage(OLControlMessageType type) : m_messageType(type) {}
    virtual ~OLCKControlMessage() = default;

    virtual OLControlMessageType messageType() const { return m_messageType; }
    virtual void setMessageType(OLControlMessageType type) { m_messageType = type; }

    // Writes "messageType" and every own member, defaults included.
    virtual void encode(QJsonObject &json) const;
    QJsonObject toJsonObject() const;
    // Compact UTF-8 JSON text.
    QByteArray toJson() const;

    // The message of the class that the received text's type chooses, or nothing:
    // not an object, no valid "messageType", a type the application never accepts
    // (UNKNOWN, SET_CHANNEL, JOIN_SESSION) or a member of the wrong kind.
    static std::shared_ptr<OLCKControlMessage> loadMessage(const QByteArray &utf8Json);
    static std::shared_ptr<OLCKControlMessage> loadMessage(const QString &json);

    // The base part alone: "messageType" is required.
    static std::shared_ptr<OLCKControlMessage> fromJson(const QJsonObject &json);

protected:
    bool decodeBase(const QJsonObject &json);

private:
    OLControlMessageType m_messageType = OLControlMessageType::unknown;
};

using OLCKControlMessagePtr = std::shared_ptr<OLCKControlMessage>;
