#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

// The operating system a presentation's add-in information was recorded on.
enum class OLPresentationPlatform { mac, windows };

QString toRawValue(OLPresentationPlatform value);

// Exactly "MAC" and "WINDOWS" (case matters).
template <>
std::optional<OLPresentationPlatform> fromRawValue<OLPresentationPlatform>(const QString &raw);
