/*
 * Maps the role, licence product and licence type enums to their wire texts and back. Each
 * fromRawValue tries the enumerators in its list and compares their toRawValue text, so a spelling
 * stands in one place and both directions agree. A new enumerator needs a text in toRawValue and a
 * place in the matching list.
 */
#include "BVWebService/WebServices/OLServerUserRole.h"

QString toRawValue(OLServerUserRole role)
{
    switch (role) {
    case OLServerUserRole::instructor:
        return QStringLiteral("INSTRUCTOR");
    case OLServerUserRole::participant:
        return QStringLiteral("PARTICIPANT");
    case OLServerUserRole::unknown:
        break;
    }
    return QStringLiteral("UNKNOWN");
}

QString toRawValue(OLServerLicenseProduct product)
{
    return product == OLServerLicenseProduct::osterlinAccount ? QStringLiteral("OSTERLIN_ACCOUNT") : QStringLiteral("UNKNOWN");
}

QString toRawValue(OLServerLicenseType type)
{
    return type == OLServerLicenseType::instructor ? QStringLiteral("INSTRUCTOR") : QStringLiteral("UNKNOWN");
}

// "UNKNOWN" gives the unknown role, while a text such as "instructor" in lower case gives nullopt,
// so a caller can tell the two apart.
template <>
std::optional<OLServerUserRole> fromRawValue<OLServerUserRole>(const QString &raw)
{
    for (auto role : {OLServerUserRole::unknown, OLServerUserRole::instructor, OLServerUserRole::participant})
        if (toRawValue(role) == raw)
            return role;
    return std::nullopt;
}

template <>
std::optional<OLServerLicenseProduct> fromRawValue<OLServerLicenseProduct>(const QString &raw)
{
    for (auto product : {OLServerLicenseProduct::unknown, OLServerLicenseProduct::osterlinAccount})
        if (toRawValue(product) == raw)
            return product;
    return std::nullopt;
}

template <>
std::optional<OLServerLicenseType> fromRawValue<OLServerLicenseType>(const QString &raw)
{
    for (auto type : {OLServerLicenseType::unknown, OLServerLicenseType::instructor})
        if (toRawValue(type) == raw)
            return type;
    return std::nullopt;
}
