/*
 * Decodes and encodes a region and looks up its base URLs by type. A decode that fails gives a
 * null pointer, from a JSON value and from a text alike.
 */
#include "BVWebService/WebServices/Regions/OLRegion.h"

QString OLRegion::url(OLRegionURLType type) const
{
    for (const OLRegionURL &entry : m_urls) {
        if (entry.type != type)
            continue;
        // "host/api" becomes "host/api/", so a caller can append a relative path directly.
        return entry.url.endsWith(QLatin1Char('/')) ? entry.url : entry.url + QLatin1Char('/');
    }
    return QString();
}

std::shared_ptr<OLRegion> OLRegion::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    auto region = std::make_shared<OLRegion>();
    region->m_regionId = decoder.requiredString(QStringLiteral("id"));
    region->m_displayName = decoder.requiredString(QStringLiteral("displayName"));
    region->m_urls = decoder.requiredList<OLRegionURL>(QStringLiteral("urls"));
    if (decoder.failed())
        return nullptr;
    return region;
}

std::shared_ptr<OLRegion> OLRegion::fromJsonString(const QString &text)
{
    auto region = OLJsonRecord::decode<std::shared_ptr<OLRegion>>(text);
    // The decoded pointer comes wrapped in a second layer that is empty on failure; unwrapping it
    // here leaves callers one null test.
    return region ? *region : nullptr;
}

OLJsonValue OLRegion::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), m_regionId);
    encoder.add(QStringLiteral("displayName"), m_displayName);
    encoder.addList(QStringLiteral("urls"), m_urls);
    return encoder.value();
}
