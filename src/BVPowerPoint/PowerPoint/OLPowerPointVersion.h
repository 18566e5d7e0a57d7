#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The major PowerPoint releases the add-in application tells apart. Equality goes by
// the raw value.
enum class OLPowerPointVersion {
    notFound = -1,
    unknown = 1,
    powerPoint2004 = 11,
    powerPoint2008 = 12,
    powerPoint2011 = 14,
    powerPoint2016 = 15,
};

qint64 toRawValue(OLPowerPointVersion value);

template <>
std::optional<OLPowerPointVersion> fromRawValue<OLPowerPointVersion>(qint64 raw);

// The release named by a bundle version text: its first two characters read as a
// decimal number (an optional sign allowed); 15 and above is PowerPoint 2016 or later.
// Anything unreadable, too short or of an unlisted release gives notFound.
OLPowerPointVersion versionFromString(const QString &versionString);
