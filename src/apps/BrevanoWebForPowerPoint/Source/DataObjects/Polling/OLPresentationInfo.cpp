/*
 * Reads and writes the presentation record as a JSON object, strict about the two version numbers
 * and lenient about the platform. Reading {"platform": "WINDOWS"} gives the application's own
 * version, windows and protocol 1.0.
 */
#include "DataObjects/Polling/OLPresentationInfo.h"

#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"

namespace {
const QString kSoftwareVersionKey = QStringLiteral("softwareVersion");
const QString kPlatformKey = QStringLiteral("platform");
const QString kProtocolVersionKey = QStringLiteral("protocolVersion");
} // namespace

std::optional<OLPresentationInfo> OLPresentationInfo::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    // Optionals keep a missing number apart from a recorded 0, which stays 0 and does not take the
    // default.
    std::optional<double> softwareVersion;
    std::optional<double> protocolVersion;
    if (!OLJsonCoding::decodeIfPresent(*object, kSoftwareVersionKey, softwareVersion)
        || !OLJsonCoding::decodeIfPresent(*object, kProtocolVersionKey, protocolVersion))
        return std::nullopt;

    OLPresentationInfo info;
    info.softwareVersion = softwareVersion ? *softwareVersion : OLNumber::softwareVersion();
    info.protocolVersion = protocolVersion ? *protocolVersion : 1.0;
    // A platform that is missing or not a text leaves the struct's initial mac; an unknown text
    // reaches it through value_or.
    if (const OLJsonValue *platform = object->value(kPlatformKey)) {
        if (const auto text = platform->stringValue())
            info.platform = fromRawValue<OLPresentationPlatform>(*text).value_or(OLPresentationPlatform::mac);
    }
    return info;
}

// Writes every member even at its default, so reading the result back does not depend on the
// reading application's version.
OLJsonValue OLPresentationInfo::toJson() const
{
    OLJsonObject object;
    object.insert(kSoftwareVersionKey, OLJsonValue(softwareVersion));
    object.insert(kPlatformKey, OLJsonValue(toRawValue(platform)));
    object.insert(kProtocolVersionKey, OLJsonValue(protocolVersion));
    return OLJsonValue(std::move(object));
}
