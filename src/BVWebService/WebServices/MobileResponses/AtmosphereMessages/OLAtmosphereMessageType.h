#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// The type of a message of the session channel; unknown also stands for a missing type and for placeholders.
enum class OLAtmosphereMessageType {
    unknown,
    socketOpen,
    socketDenied,
    heartbeat,
    ack,
    queueClear,
    response,
    clearResponse,
    participantConnectedToSession,
    participantLeftSession
};

QString toRawValue(OLAtmosphereMessageType value);
// Exact match, letter case included.
template <>
std::optional<OLAtmosphereMessageType> fromRawValue<OLAtmosphereMessageType>(const QString &raw);
