/*
 * Holds what the helper says of itself when it connects: four strings and a number behind plain
 * getters and setters. The base's loadMessage picks this class by messageType and lets fromJson
 * build the object.
 */
#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// The helper's opening message. None of its members is checked.
class OLCKConnectionRequest : public OLCKControlMessage {
public:
    OLCKConnectionRequest() : OLCKControlMessage(OLControlMessageType::connectionRequest) {}

    QString connectionDescription() const { return m_connectionDescription; }
    void setConnectionDescription(const QString &text) { m_connectionDescription = text; }
    double commVersion() const { return m_commVersion; }
    void setCommVersion(double version) { m_commVersion = version; }
    QString appName() const { return m_appName; }
    void setAppName(const QString &name) { m_appName = name; }
    QString appVersion() const { return m_appVersion; }
    void setAppVersion(const QString &version) { m_appVersion = version; }
    QString appId() const { return m_appId; }
    void setAppId(const QString &appId) { m_appId = appId; }

    // Calls the base's encode first, so that messageType is in the object too.
    void encode(QJsonObject &json) const override;
    // Null when messageType or one of the five members cannot be read.
    static std::shared_ptr<OLCKConnectionRequest> fromJson(const QJsonObject &json);

private:
    QString m_connectionDescription;
    double m_commVersion = 0.0;
    QString m_appName;
    QString m_appVersion;
    QString m_appId;
};
