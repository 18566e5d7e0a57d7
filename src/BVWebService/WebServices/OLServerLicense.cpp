/*
 * Builds a licence from JSON and writes it back. Most members fall back when missing and fail on a
 * wrong kind, while the two enum members degrade to unknown. Failure is reported as a null
 * pointer, so callers must test the result.
 */
#include "BVWebService/WebServices/OLServerLicense.h"

#include "platform/OLClock.h"

std::shared_ptr<OLServerLicense> OLServerLicense::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    // The constructor is protected, which std::make_shared could not reach.
    std::shared_ptr<OLServerLicense> license(new OLServerLicense);
    license->m_licenseId = decoder.optionalString(QStringLiteral("id"));
    // A missing or non-string value skips the assignment and keeps the unknown default; an
    // unrecognised string becomes unknown through value_or.
    if (const auto raw = decoder.lenientString(QStringLiteral("product")))
        license->m_product = fromRawValue<OLServerLicenseProduct>(*raw).value_or(OLServerLicenseProduct::unknown);
    if (const auto raw = decoder.lenientString(QStringLiteral("type")))
        license->m_type = fromRawValue<OLServerLicenseType>(*raw).value_or(OLServerLicenseType::unknown);
    license->m_expirationDate = decoder.optional<QDateTime>(QStringLiteral("expirationDate"), OLClock::now());
    license->m_seats = decoder.optional<qint64>(QStringLiteral("seats"), 0);
    license->m_organizationLicenseId = decoder.optionalString(QStringLiteral("organizationLicenseId"));
    license->m_isExpired = decoder.optional<bool>(QStringLiteral("isExpired"), false);
    // The lenient reads above never set this flag.
    if (decoder.failed())
        return nullptr;
    return license;
}

OLJsonValue OLServerLicense::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), m_licenseId);
    // Text that was not recognised on decoding is not kept, so unknown's raw value is written
    // instead.
    encoder.add(QStringLiteral("product"), toRawValue(m_product));
    encoder.add(QStringLiteral("type"), toRawValue(m_type));
    encoder.add(QStringLiteral("expirationDate"), m_expirationDate);
    encoder.add(QStringLiteral("seats"), m_seats);
    encoder.add(QStringLiteral("organizationLicenseId"), m_organizationLicenseId);
    encoder.add(QStringLiteral("isExpired"), m_isExpired);
    return encoder.value();
}
