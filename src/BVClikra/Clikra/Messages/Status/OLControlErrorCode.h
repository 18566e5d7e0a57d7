#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// How the helper's own link to the hosted session stands, as reported in
// CONTROL_STATUS "errorCode".
enum class OLControlErrorCode {
    none,
    joinRejected,
    joinTimeout,
    reconnecting,
    disconnected,
    responsesRejected,
};

QString toRawValue(OLControlErrorCode code);
template <>
std::optional<OLControlErrorCode> fromRawValue<OLControlErrorCode>(const QString &raw);
