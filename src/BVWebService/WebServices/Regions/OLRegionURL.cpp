/*
 * Converts one typed URL of a region to and from JSON.
 */
#include "BVWebService/WebServices/Regions/OLRegionURL.h"

std::optional<OLRegionURL> OLRegionURL::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLRegionURL result;
    // A text that matches no type gives unknown, and toJson then writes "UNKNOWN", so the original
    // text is not kept.
    if (const auto raw = decoder.lenientString(QStringLiteral("type")))
        result.type = fromRawValue<OLRegionURLType>(*raw).value_or(OLRegionURLType::unknown);
    result.url = decoder.optionalString(QStringLiteral("url"));
    if (decoder.failed())
        return std::nullopt;
    return result;
}

OLJsonValue OLRegionURL::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("type"), toRawValue(type));
    encoder.add(QStringLiteral("url"), url);
    return encoder.value();
}
