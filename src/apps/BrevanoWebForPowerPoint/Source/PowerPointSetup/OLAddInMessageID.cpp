/*
 * Converts message IDs to and from numbers; the range check must follow the enum, since the cast
 * checks nothing.
 */
#include "PowerPointSetup/OLAddInMessageID.h"

qint64 toRawValue(OLAddInMessageID value) { return qint64(value); }

template <>
std::optional<OLAddInMessageID> fromRawValue<OLAddInMessageID>(qint64 raw)
{
    if (raw < 1 || raw > 23 || raw == 6 || raw == 9 || raw == 10)
        return std::nullopt;
    return static_cast<OLAddInMessageID>(raw);
}
