#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The kinds of control message on the clicker link; the raw text travels in
// "messageType". The last seven are the presenter remote's commands.
enum class OLControlMessageType {
    unknown,
    connectionRequest,
    connectionAccepted,
    keepAlive,
    disconnect,
    status,
    controlStatus,
    setChannel,
    joinSession,
    presenterStartStop,
    presenterShowHide,
    presenterForward,
    presenterBack,
    presenterOption1,
    presenterOption2,
    presenterOption3,
};

QString toRawValue(OLControlMessageType type);
// Exact texts only: a type written in another letter case is no type.
template <>
std::optional<OLControlMessageType> fromRawValue<OLControlMessageType>(const QString &raw);
