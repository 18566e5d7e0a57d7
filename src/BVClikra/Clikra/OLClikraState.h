#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <optional>

// Where the clicker link stands.
enum class OLClikraState {
    notConnected = 0, // never started
    disconnected = 1, // stopped, failed, helper missing, ended or lost
    connecting = 2, // started; waiting for the helper
    connected = 3, // the helper's connection request was answered
    mobileResponsesDisconnected = 4, // the helper could not join, or lost, the hosted session
};

inline qint64 toRawValue(OLClikraState state) { return qint64(state); }
template <>
inline std::optional<OLClikraState> fromRawValue<OLClikraState>(qint64 raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return OLClikraState(raw);
}
