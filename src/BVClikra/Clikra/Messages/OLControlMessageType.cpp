/*
 * Translates message types to their wire texts and back by searching one table from the top, so
 * both directions use the same spelling.
 */
#include "BVClikra/Clikra/Messages/OLControlMessageType.h"

#include <array>
#include <utility>

namespace {
using Entry = std::pair<OLControlMessageType, const char *>;
// A new enumerator needs a row here, or it is sent as UNKNOWN and its text is not recognised on
// arrival. The count must equal the number of rows, since a larger one would add entries with a
// null text.
constexpr std::array<Entry, 16> kTypes{{
    {OLControlMessageType::unknown, "UNKNOWN"},
    {OLControlMessageType::connectionRequest, "CONNECTION_REQUEST"},
    {OLControlMessageType::connectionAccepted, "CONNECTION_ACCEPTED"},
    {OLControlMessageType::keepAlive, "KEEP_ALIVE"},
    {OLControlMessageType::disconnect, "DISCONNECT"},
    {OLControlMessageType::status, "STATUS"},
    {OLControlMessageType::controlStatus, "CONTROL_STATUS"},
    {OLControlMessageType::setChannel, "SET_CHANNEL"},
    {OLControlMessageType::joinSession, "JOIN_SESSION"},
    {OLControlMessageType::presenterStartStop, "COMMAND_START_STOP"},
    {OLControlMessageType::presenterShowHide, "COMMAND_SHOW_HIDE"},
    {OLControlMessageType::presenterForward, "COMMAND_FORWARD"},
    {OLControlMessageType::presenterBack, "COMMAND_BACK"},
    {OLControlMessageType::presenterOption1, "COMMAND_OPTION_1"},
    {OLControlMessageType::presenterOption2, "COMMAND_OPTION_2"},
    {OLControlMessageType::presenterOption3, "COMMAND_OPTION_3"},
}};
} // namespace

QString toRawValue(OLControlMessageType type)
{
    for (const auto &[t, raw] : kTypes)
        if (t == type)
            return QString::fromLatin1(raw);
    // Reached only by a value that has no row.
    return QStringLiteral("UNKNOWN");
}

template <>
std::optional<OLControlMessageType> fromRawValue<OLControlMessageType>(const QString &raw)
{
    for (const auto &[t, text] : kTypes)
        if (raw == QLatin1String(text))
            return t;
    // An unlisted text gives nothing rather than unknown, so a caller can tell it from a literal
    // "UNKNOWN".
    return std::nullopt;
}
