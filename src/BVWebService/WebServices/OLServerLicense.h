/*
 * Holds a licence's values behind virtual accessors, so a subclass can replace how they are read,
 * set or encoded. Instances come from fromJson as shared pointers, and holders of the same pointer
 * see each other's changes. The setters store what they are given without checks and without
 * adjusting related members.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerUserRole.h"

#include <QDateTime>
#include <QString>

#include <memory>

// One licence of the signed-in user; only made by decoding.
class OLServerLicense {
public:
    // Virtual so that a subclass can be destroyed through a base pointer.
    virtual ~OLServerLicense() = default;

    virtual QString licenseId() const { return m_licenseId; }
    virtual void setLicenseId(const QString &value) { m_licenseId = value; }
    virtual OLServerLicenseProduct product() const { return m_product; }
    virtual void setProduct(OLServerLicenseProduct value) { m_product = value; }
    virtual OLServerLicenseType type() const { return m_type; }
    virtual void setType(OLServerLicenseType value) { m_type = value; }
    virtual QDateTime expirationDate() const { return m_expirationDate; }
    virtual void setExpirationDate(const QDateTime &value) { m_expirationDate = value; }
    virtual qint64 seats() const { return m_seats; }
    virtual void setSeats(qint64 value) { m_seats = value; }
    virtual QString organizationLicenseId() const { return m_organizationLicenseId; }
    virtual void setOrganizationLicenseId(const QString &value) { m_organizationLicenseId = value; }
    // A stored flag, not a comparison of expirationDate with the clock; changing the date leaves
    // it as it was.
    virtual bool isExpired() const { return m_isExpired; }
    virtual void setIsExpired(bool value) { m_isExpired = value; }

    // Missing members take their defaults ("expirationDate": the moment of decoding);
    // a member of another kind fails; "product" and "type" are lenient.
    static std::shared_ptr<OLServerLicense> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

protected:
    // Protected keeps outside code on fromJson while still letting subclasses construct their
    // base.
    OLServerLicense() = default;

private:
    QString m_licenseId;
    OLServerLicenseProduct m_product = OLServerLicenseProduct::unknown;
    OLServerLicenseType m_type = OLServerLicenseType::unknown;
    // Invalid after plain construction; fromJson always assigns it.
    QDateTime m_expirationDate;
    qint64 m_seats = 0;
    QString m_organizationLicenseId;
    bool m_isExpired = false;
};

using OLServerLicensePtr = std::shared_ptr<OLServerLicense>;
