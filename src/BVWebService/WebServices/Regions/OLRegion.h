#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/Regions/OLRegionURL.h"

#include <QList>
#include <QString>

#include <memory>

// A hosting region: its identifier, display name and typed base URLs.
class OLRegion {
public:
    OLRegion() = default;
    virtual ~OLRegion() = default;

    virtual QString regionId() const { return m_regionId; }
    virtual void setRegionId(const QString &regionId) { m_regionId = regionId; }
    virtual QString displayName() const { return m_displayName; }
    virtual void setDisplayName(const QString &displayName) { m_displayName = displayName; }
    virtual QList<OLRegionURL> urls() const { return m_urls; }
    virtual void setUrls(const QList<OLRegionURL> &urls) { m_urls = urls; }

    // The first URL of the type, with exactly one "/" at the end; "" when there is none.
    virtual QString osterlinAccountUrl() const { return url(OLRegionURLType::osterlinAccount); }
    virtual QString pulsaroUrl() const { return url(OLRegionURLType::pulsaro); }
    virtual QString apiServerUrl() const { return url(OLRegionURLType::globalOsterlinApi); }
    virtual QString pollingUrl() const { return url(OLRegionURLType::polling); }
    virtual QString pollingServerUrl() const { return url(OLRegionURLType::pollingServer); }
    virtual QString cdnContentUrl() const { return url(OLRegionURLType::cdnContent); }

    // "id", "displayName" and "urls" are required.
    static std::shared_ptr<OLRegion> fromJson(const OLJsonValue &json);
    static std::shared_ptr<OLRegion> fromJsonString(const QString &text);
    virtual OLJsonValue toJson() const;

private:
    QString url(OLRegionURLType type) const;

    QString m_regionId;
    QString m_displayName;
    QList<OLRegionURL> m_urls;
};

using OLRegionPtr = std::shared_ptr<OLRegion>;
