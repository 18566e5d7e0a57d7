#pragma once

#include "BVDataObjects/Account/OLUserAccountProtocol.h"
#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerLicense.h"
#include "BVWebService/WebServices/OLServerOrganization.h"
#include "BVWebService/WebServices/OLServerUserRole.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The gateway's record of the signed-in user; the account everyone else sees through
// OLUserAccountProtocol. Only made by decoding; missing members take defaults, while
// a member of another JSON kind fails the record.
class OLServerUserInfo : public OLUserAccountProtocol {
public:
    QString osterlinId() const override { return m_osterlinId; }
    void setOsterlinId(const QString &value) override { m_osterlinId = value; }
    QString firstName() const override { return m_firstName; }
    void setFirstName(const QString &value) override { m_firstName = value; }
    QString lastName() const override { return m_lastName; }
    void setLastName(const QString &value) override { m_lastName = value; }
    QString email() const override { return m_email; }
    void setEmail(const QString &value) override { m_email = value; }
    QString marketType() const override { return m_marketType; }
    void setMarketType(const QString &value) override { m_marketType = value; }
    virtual OLServerUserRole role() const { return m_role; }
    virtual void setRole(OLServerUserRole value) { m_role = value; }
    virtual std::optional<OLServerOrganization> organization() const { return m_organization; }
    virtual void setOrganization(const std::optional<OLServerOrganization> &value) { m_organization = value; }
    virtual QList<OLServerLicensePtr> licenses() const { return m_licenses; }
    virtual void setLicenses(const QList<OLServerLicensePtr> &value) { m_licenses = value; }

    // Seats of the licences that are not expired, for the account product and of the
    // instructor type.
    virtual qint64 seatCount() const;
    QString roleName() const override;
    QString organizationName() const override;

    static std::shared_ptr<OLServerUserInfo> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

protected:
    OLServerUserInfo() = default;

private:
    QString m_osterlinId;
    QString m_firstName;
    QString m_lastName;
    QString m_email;
    QString m_marketType;
    OLServerUserRole m_role = OLServerUserRole::unknown;
    std::optional<OLServerOrganization> m_organization;
    QList<OLServerLicensePtr> m_licenses;
};

using OLServerUserInfoPtr = std::shared_ptr<OLServerUserInfo>;
