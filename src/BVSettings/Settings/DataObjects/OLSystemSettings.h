#pragma once

#include "BVSettings/Settings/SettingStorageObjects/OLBaseSettingObject.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"

#include <QList>
#include <QNetworkCookie>
#include <QRectF>
#include <QString>

#include <optional>

inline const QString kPreferredPowerPointPathKey = QStringLiteral("preferredPowerPointPath");
inline const QString kSelectedRegionKey = QStringLiteral("selectedRegion");
inline const QString kRememberedUserDataKey = QStringLiteral("rememberedUserData");
inline const QString kDashboardRememberedUserDataKey = QStringLiteral("dashboardRememberedUserData");
inline const QString kRedozivPositionKey = QStringLiteral("redozivPosition");
inline const QString kZephylRedozivPositionKey = QStringLiteral("zephylRedozivPosition");
inline const QString kPowerPointSocketPortKey = QStringLiteral("powerPointSocketPort");

// Settings that belong to this machine and never travel to the server. The remembered
// sign-in cookies are stored as a cookie archive encrypted under a key derived from
// the machine's primary hardware address, so they read only on the machine that
// wrote them.
class OLSystemSettings : public OLBaseSettingObject {
public:
    OLSystemSettings();
    explicit OLSystemSettings(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage);

    // Reads nothing: any JSON object gives system settings over a new preferences storage.
    static std::shared_ptr<OLSystemSettings> fromJson(const OLJsonValue &json);

    // {"powerPointSocketPort": 14217}.
    QVariantMap defaults() const override;

    QString preferredPowerPointPath() const;
    void setPreferredPowerPointPath(const QString &path);
    OLRegionPtr selectedRegion() const;
    void setSelectedRegion(const OLRegionPtr &region);
    std::optional<QList<QNetworkCookie>> rememberedUserData() const;
    void setRememberedUserData(const std::optional<QList<QNetworkCookie>> &cookies);
    std::optional<QList<QNetworkCookie>> dashboardRememberedUserData() const;
    void setDashboardRememberedUserData(const std::optional<QList<QNetworkCookie>> &cookies);
    // The zero rectangle when none is stored.
    QRectF redozivPosition() const;
    void setRedozivPosition(const QRectF &rect);
    QRectF zephylRedozivPosition() const;
    void setZephylRedozivPosition(const QRectF &rect);
    qint64 powerPointSocketPort() const;
    void setPowerPointSocketPort(qint64 port);

    // The rectangle text form {{x, y}, {width, height}} and its reader; numbers the
    // reader cannot find read as 0.
    static QString stringFromRect(const QRectF &rect);
    static QRectF rectFromString(const QString &text);

private:
    std::optional<QList<QNetworkCookie>> cookies(const QString &key) const;
    void setCookies(const std::optional<QList<QNetworkCookie>> &cookies, const QString &key);
    QRectF rect(const QString &key) const;
    void setRect(const QRectF &rect, const QString &key);
};

using OLSystemSettingsPtr = std::shared_ptr<OLSystemSettings>;
