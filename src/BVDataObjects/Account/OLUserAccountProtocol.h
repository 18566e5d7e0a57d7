/*
 * Defines the interface through which the signed-in account is read and changed, each value being
 * a QString. OLAccountInfo shares one such object between its readers, so a setter called through
 * one reference shows through the others.
 */
#pragma once

#include <QString>

// The signed-in account as this library knows it; the web-service user record
// implements it.
class OLUserAccountProtocol {
public:
    virtual ~OLUserAccountProtocol() = default;

    virtual QString osterlinId() const = 0;
    virtual void setOsterlinId(const QString &osterlinId) = 0;
    virtual QString firstName() const = 0;
    virtual void setFirstName(const QString &firstName) = 0;
    virtual QString lastName() const = 0;
    virtual void setLastName(const QString &lastName) = 0;
    virtual QString email() const = 0;
    virtual void setEmail(const QString &email) = 0;
    virtual QString marketType() const = 0;
    virtual void setMarketType(const QString &marketType) = 0;
    // Role and organization have no setter: through this interface they can only be read.
    virtual QString roleName() const = 0;
    virtual QString organizationName() const = 0;
};
