/*
 * Maps PowerPoint releases to and from raw numbers, and reads a release out of a bundle version
 * text. For a text, the first two characters go through decimalValue and the resulting number
 * picks the release. The two routes differ above 15: raw 16 has no release, while a text starting
 * with "16" counts as powerPoint2016.
 */
#include "BVPowerPoint/PowerPoint/OLPowerPointVersion.h"

qint64 toRawValue(OLPowerPointVersion value) { return static_cast<qint64>(value); }

template <>
std::optional<OLPowerPointVersion> fromRawValue<OLPowerPointVersion>(qint64 raw)
{
    switch (raw) {
    case -1:
        return OLPowerPointVersion::notFound;
    case 1:
        return OLPowerPointVersion::unknown;
    case 11:
        return OLPowerPointVersion::powerPoint2004;
    case 12:
        return OLPowerPointVersion::powerPoint2008;
    case 14:
        return OLPowerPointVersion::powerPoint2011;
    case 15:
        return OLPowerPointVersion::powerPoint2016;
    default:
        return std::nullopt;
    }
}

namespace {
// Reads a whole text as a signed decimal integer of ASCII digits, nothing else allowed.
std::optional<int> decimalValue(const QString &text)
{
    int index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.at(0) == QLatin1Char('+') || text.at(0) == QLatin1Char('-'))) {
        negative = text.at(0) == QLatin1Char('-');
        index = 1;
    }
    if (index >= text.size())
        return std::nullopt;
    int value = 0;
    for (; index < text.size(); ++index) {
        const char16_t c = text.at(index).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The caller passes two characters, so the value stays at 99 or below and cannot overflow.
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}
} // namespace

OLPowerPointVersion versionFromString(const QString &versionString)
{
    // Two characters alone are refused: "16" gives notFound, "16.1" gives powerPoint2016.
    if (versionString.size() < 3)
        return OLPowerPointVersion::notFound;
    // A one-digit major brings its dot along: "9.0" is cut to "9.", which does not parse, so the
    // result is notFound.
    const auto major = decimalValue(versionString.left(2));
    if (!major)
        return OLPowerPointVersion::notFound;
    if (*major >= 15)
        return OLPowerPointVersion::powerPoint2016;
    switch (*major) {
    case 1:
        return OLPowerPointVersion::unknown;
    case 11:
        return OLPowerPointVersion::powerPoint2004;
    case 12:
        return OLPowerPointVersion::powerPoint2008;
    case 14:
        return OLPowerPointVersion::powerPoint2011;
    default:
        return OLPowerPointVersion::notFound;
    }
}
