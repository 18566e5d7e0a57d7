/*
 * Converts the platform to text and back with one pair of spellings, which both functions must
 * share: reading is an exact match, so "mac" gives nothing.
 */
#include "DataObjects/Polling/OLPresentationPlatform.h"

QString toRawValue(OLPresentationPlatform value)
{
    switch (value) {
    case OLPresentationPlatform::mac:
        return QStringLiteral("MAC");
    case OLPresentationPlatform::windows:
        return QStringLiteral("WINDOWS");
    }
    // Reached only by a value cast from outside the two cases.
    return QStringLiteral("MAC");
}

template <>
std::optional<OLPresentationPlatform> fromRawValue<OLPresentationPlatform>(const QString &raw)
{
    if (raw == QLatin1String("MAC"))
        return OLPresentationPlatform::mac;
    if (raw == QLatin1String("WINDOWS"))
        return OLPresentationPlatform::windows;
    return std::nullopt;
}
