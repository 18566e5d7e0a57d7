#include "BVDataObjects/Logger/OLLogLevel.h"

QString toRawValue(OLLogLevel level)
{
    switch (level) {
    case OLLogLevel::debug:
        return QStringLiteral("debug");
    case OLLogLevel::info:
        return QStringLiteral("info");
    case OLLogLevel::warning:
        return QStringLiteral("warning");
    case OLLogLevel::error:
        return QStringLiteral("error");
    case OLLogLevel::fatal:
        return QStringLiteral("fatal");
    }
    return QStringLiteral("info");
}

int ordinal(OLLogLevel level) { return int(level); }

template <>
std::optional<OLLogLevel> fromRawValue<OLLogLevel>(const QString &raw)
{
    for (auto level : {OLLogLevel::debug, OLLogLevel::info, OLLogLevel::warning, OLLogLevel::error, OLLogLevel::fatal})
        if (raw == toRawValue(level))
            return level;
    return std::nullopt;
}
