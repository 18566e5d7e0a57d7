/*
 * Translates error codes to their wire texts and back through one table, so both directions use
 * the same spelling.
 */
#include "BVClikra/Clikra/Messages/Status/OLControlErrorCode.h"

#include <array>
#include <utility>

namespace {
using Entry = std::pair<OLControlErrorCode, const char *>;
// A code without a row would be sent as NONE, hiding the error it stands for.
constexpr std::array<Entry, 6> kCodes{{
    {OLControlErrorCode::none, "NONE"},
    {OLControlErrorCode::joinRejected, "JOIN_REJECTED"},
    {OLControlErrorCode::joinTimeout, "JOIN_TIMEOUT"},
    {OLControlErrorCode::reconnecting, "RECONNECTING"},
    {OLControlErrorCode::disconnected, "DISCONNECTED"},
    {OLControlErrorCode::responsesRejected, "RESPONSES_REJECTED"},
}};
} // namespace

QString toRawValue(OLControlErrorCode code)
{
    for (const auto &[c, raw] : kCodes)
        if (c == code)
            return QString::fromLatin1(raw);
    return QStringLiteral("NONE");
}

template <>
std::optional<OLControlErrorCode> fromRawValue<OLControlErrorCode>(const QString &raw)
{
    for (const auto &[c, text] : kCodes)
        if (raw == QLatin1String(text))
            return c;
    // Nothing, not none, for an unlisted text: OLCKControlStatus::fromJson() relies on this to
    // refuse the message.
    return std::nullopt;
}
