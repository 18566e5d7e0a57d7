/*
 * Turns the user record into JSON and back and derives display values from it. fromJson reads the
 * members through one decoder and asks it for failures once, at the end; toJson writes the same
 * keys. seatCount, roleName and organizationName are worked out from the stored fields at each
 * call, so a setter's change shows at once.
 */
#include "BVWebService/WebServices/OLServerUserInfo.h"

#include "platform/OLLocalizedString.h"

qint64 OLServerUserInfo::seatCount() const
{
    qint64 seats = 0;
    for (const OLServerLicensePtr &license : m_licenses) {
        // All three conditions must hold: with an unexpired instructor account licence of 30 seats
        // and an expired one of 50, the sum is 30. The pointers are used untested, so the list
        // must hold no null.
        if (!license->isExpired() && license->product() == OLServerLicenseProduct::osterlinAccount
            && license->type() == OLServerLicenseType::instructor)
            seats += license->seats();
    }
    return seats;
}

QString OLServerUserInfo::roleName() const
{
    switch (m_role) {
    case OLServerUserRole::instructor:
        return OLLocalizedString("Instructor Account", "instructor account role");
    case OLServerUserRole::participant:
        return OLLocalizedString("Student Account", "student account role");
    case OLServerUserRole::unknown:
        break;
    }
    return OLLocalizedString("Osterlin Account", "unknown role");
}

QString OLServerUserInfo::organizationName() const { return m_organization ? m_organization->name : QString(); }

std::shared_ptr<OLServerUserInfo> OLServerUserInfo::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    // The constructor is protected, which std::make_shared cannot reach, so the object is made
    // with new here.
    std::shared_ptr<OLServerUserInfo> user(new OLServerUserInfo);
    user->m_osterlinId = decoder.optionalString(QStringLiteral("id"));
    user->m_firstName = decoder.optionalString(QStringLiteral("firstName"));
    user->m_lastName = decoder.optionalString(QStringLiteral("lastName"));
    user->m_email = decoder.optionalString(QStringLiteral("email"));
    user->m_marketType = decoder.optionalString(QStringLiteral("marketType"));
    // Text that matches no role gives unknown instead of failing the record.
    if (const auto raw = decoder.lenientString(QStringLiteral("role")))
        user->m_role = fromRawValue<OLServerUserRole>(*raw).value_or(OLServerUserRole::unknown);
    user->m_organization = decoder.absentable<OLServerOrganization>(QStringLiteral("organization"));
    user->m_licenses = decoder.optional<QList<OLServerLicensePtr>>(QStringLiteral("licenses"), {});
    if (decoder.failed())
        return nullptr;
    return user;
}

OLJsonValue OLServerUserInfo::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), m_osterlinId);
    encoder.add(QStringLiteral("firstName"), m_firstName);
    encoder.add(QStringLiteral("lastName"), m_lastName);
    encoder.add(QStringLiteral("email"), m_email);
    encoder.add(QStringLiteral("marketType"), m_marketType);
    encoder.add(QStringLiteral("role"), toRawValue(m_role));
    // An absent organization is still written, as an explicit null, so the key is present either
    // way.
    if (m_organization)
        encoder.add(QStringLiteral("organization"), *m_organization);
    else
        encoder.addNull(QStringLiteral("organization"));
    encoder.add(QStringLiteral("licenses"), m_licenses);
    return encoder.value();
}
