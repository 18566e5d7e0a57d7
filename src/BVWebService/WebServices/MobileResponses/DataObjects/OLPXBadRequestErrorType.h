#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// Why the mobile-response service refused a request; note the raw text of overLimit.
enum class OLPXBadRequestErrorType {
    unknown,
    sessionNotAvailable,
    sessionInUse,
    overLimit,
    validationError,
    internalError,
    badRequest,
    limitReached
};

QString toRawValue(OLPXBadRequestErrorType value);
// Exact match, letter case included.
template <>
std::optional<OLPXBadRequestErrorType> fromRawValue<OLPXBadRequestErrorType>(const QString &raw);
