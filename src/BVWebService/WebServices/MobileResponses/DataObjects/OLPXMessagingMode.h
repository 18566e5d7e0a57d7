#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// How participants may send messages to the presenter in a session.
enum class OLPXMessagingMode { enabled, feedbackOnly, disabled };

QString toRawValue(OLPXMessagingMode value);
// Exact match, letter case included.
template <>
std::optional<OLPXMessagingMode> fromRawValue<OLPXMessagingMode>(const QString &raw);
