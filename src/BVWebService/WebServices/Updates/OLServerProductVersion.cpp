/*
 * Builds three-number versions from dotted text or JSON, compares them and writes them out again.
 * Text is read leniently, with 0 for a part that is no number, while a failed JSON read gives
 * null. The text reader and the well-formedness check share one number parser, so the check can
 * tell a written 0 from a substituted one.
 */
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"

#include "BVWebService/WebServices/OLJsonObjectDecoder.h"
#include "BVWebService/WebServices/OLJsonObjectEncoder.h"

#include <QStringList>

#include <optional>

namespace {
// An optional sign and one or more ASCII digits, nothing else, within 64 bits.
std::optional<qint64> decimalInteger(const QString &part)
{
    int start = 0;
    if (part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
        start = 1;
    // Without a digit there is no number: "" has size 0 and start 0, "+" has size 1 and start 1.
    if (part.size() <= start)
        return std::nullopt;
    // Needed besides toLongLong, which ignores blanks around a number and would read " 2" as 2.
    for (int i = start; i < part.size(); ++i) {
        const char16_t c = part.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // toLongLong takes the sign and refuses values outside the range.
    const qint64 value = part.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
} // namespace

OLServerProductVersion::OLServerProductVersion(qint64 major, qint64 minor, qint64 patch)
    : m_major(major), m_minor(minor), m_patch(patch)
{}

std::shared_ptr<OLServerProductVersion> OLServerProductVersion::fromVersionString(const QString &versionString)
{
    auto version = std::make_shared<OLServerProductVersion>();
    // Empty parts are kept in their place, so "1..3" gives 1.0.3. A fourth part is ignored.
    const QStringList parts = versionString.split(QLatin1Char('.'));
    if (parts.size() > 0)
        version->m_major = decimalInteger(parts.at(0)).value_or(0);
    if (parts.size() > 1)
        version->m_minor = decimalInteger(parts.at(1)).value_or(0);
    if (parts.size() > 2)
        version->m_patch = decimalInteger(parts.at(2)).value_or(0);
    return version;
}

bool OLServerProductVersion::isWellFormedVersionString(const QString &versionString)
{
    const QStringList parts = versionString.split(QLatin1Char('.'));
    // Looks at the same three parts as fromVersionString: "1.2" and "1.2.3.beta" pass, while ""
    // fails because its single part is empty.
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        if (!decimalInteger(parts.at(i)))
            return false;
    }
    return true;
}

QString OLServerProductVersion::stringVersion() const
{
    // All three numbers are written, so a version read from "3.2" comes out as "3.2.0".
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
}

bool OLServerProductVersion::isGreaterThanVersion(const OLServerProductVersion &otherVersion) const
{
    // A field decides only when those before it are equal: 3.10.0 is above 3.9.9 because 10 > 9,
    // and patch is not looked at.
    if (major() != otherVersion.major())
        return major() > otherVersion.major();
    if (minor() != otherVersion.minor())
        return minor() > otherVersion.minor();
    return patch() > otherVersion.patch();
}

bool OLServerProductVersion::isEqualToVersion(const OLServerProductVersion &otherVersion) const
{
    return major() == otherVersion.major() && minor() == otherVersion.minor() && patch() == otherVersion.patch();
}

std::shared_ptr<OLServerProductVersion> OLServerProductVersion::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    auto version = std::make_shared<OLServerProductVersion>();
    version->m_major = decoder.requiredInt64(QStringLiteral("major"));
    version->m_minor = decoder.requiredInt64(QStringLiteral("minor"));
    version->m_patch = decoder.requiredInt64(QStringLiteral("patch"));
    // A version with only some of its fields read is dropped here and never reaches the caller.
    if (decoder.failed())
        return nullptr;
    return version;
}

OLJsonValue OLServerProductVersion::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("major"), major());
    encoder.add(QStringLiteral("minor"), minor());
    encoder.add(QStringLiteral("patch"), patch());
    return encoder.value();
}
