#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The identity field that a participant's field record holds.
enum class OLPXParticipantFieldName { unknown, firstName, lastName, userId, email };

QString toRawValue(OLPXParticipantFieldName value);
// Exact match, letter case included.
template <>
std::optional<OLPXParticipantFieldName> fromRawValue<OLPXParticipantFieldName>(const QString &raw);
