/*
 * Maps the file type to and from its JSON text.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

enum class OLFileUploadType {
    image,
};

/* Ignores its argument, which holds only while the enum has one value; a new one needs both
   conversions extended. */
inline QString toRawValue(OLFileUploadType) { return QStringLiteral("IMAGE"); }

template <>
inline std::optional<OLFileUploadType> fromRawValue<OLFileUploadType>(const QString &raw)
{
    if (raw == QLatin1String("IMAGE"))
        return OLFileUploadType::image;
    return std::nullopt;
}
