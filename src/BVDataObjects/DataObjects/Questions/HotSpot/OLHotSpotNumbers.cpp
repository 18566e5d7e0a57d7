/*
 * Converts between doubles and their text, with one precision shared by writing and the fallback
 * reading.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotNumbers.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

namespace OLHotSpotNumbers {

QString write(double value) { return OLPlainNumber::format(value, kPrecision); }

std::optional<double> read(const QString &text)
{
    // The plain form goes first: where a dot groups thousands, the locale form could take 1.234
    // for 1234.
    if (const std::optional<double> value = OLPlainNumber::parse(text))
        return value;
    return OLXMLObject::decimalValue(text, kPrecision);
}

} // namespace OLHotSpotNumbers
