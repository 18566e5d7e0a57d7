#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"

#include <QString>

#include <memory>

inline const QString kBrevanoWebAddInMacProductCode = QStringLiteral("BREVANO_WEB_ADD_IN_MAC");

// One entry of the product catalogue: what is on offer, where its update file is
// and how it is installed. All five members are required in JSON.
class OLServerProduct {
public:
    OLServerProduct() = default;
    virtual ~OLServerProduct() = default;

    // The product code, compared without regard to case.
    virtual QString product() const { return m_product; }
    virtual void setProduct(const QString &product) { m_product = product; }
    virtual QString name() const { return m_name; }
    virtual void setName(const QString &name) { m_name = name; }
    // Never null.
    virtual OLServerProductVersionPtr version() const { return m_version; }
    virtual void setVersion(const OLServerProductVersionPtr &version);
    // The absolute URL of the update file.
    virtual QString updateFileUrl() const { return m_updateFileUrl; }
    virtual void setUpdateFileUrl(const QString &url) { m_updateFileUrl = url; }
    // The install command: base64 of UTF-8 text with placeholders.
    virtual QString updateCommand() const { return m_updateCommand; }
    virtual void setUpdateCommand(const QString &command) { m_updateCommand = command; }

    virtual bool isBrevanoWebAddInMac() const;

    static std::shared_ptr<OLServerProduct> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

private:
    QString m_product;
    QString m_name;
    OLServerProductVersionPtr m_version = std::make_shared<OLServerProductVersion>();
    QString m_updateFileUrl;
    QString m_updateCommand;
};

using OLServerProductPtr = std::shared_ptr<OLServerProduct>;
