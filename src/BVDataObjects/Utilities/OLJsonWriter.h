#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Writes compact JSON without white space, members in their own order. Strings
// are written as UTF-8 with '"', '\\' and control characters escaped, and "/"
// as "\/" unless turned off; a lone surrogate becomes its "\uXXXX" escape.
// Doubles are written in their shortest round-trip form without a trailing ".0"
// (3.0 as "3", 1e16 as "1e+16"); a NaN or infinite double fails the whole write.
class OLJsonWriter {
public:
    struct Options {
        bool escapeSlashes = true;
    };

    static std::optional<QByteArray> write(const OLJsonValue &value);
    static std::optional<QByteArray> write(const OLJsonValue &value, const Options &options);
    static std::optional<QString> writeString(const OLJsonValue &value);
};
