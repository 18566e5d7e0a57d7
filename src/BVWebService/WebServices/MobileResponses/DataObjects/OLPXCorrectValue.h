#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <optional>

// The correct range of a numeric-response question (an exact value has equal
// bounds); nothing orders or checks the bounds.
struct OLPXCorrectValue {
    double min = 0;
    double max = 0;

    OLPXCorrectValue() = default;
    OLPXCorrectValue(double min, double max) : min(min), max(max) {}

    // Both members are required numbers.
    static std::optional<OLPXCorrectValue> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXCorrectValue value;
        value.min = decoder.required<double>(QStringLiteral("min"));
        value.max = decoder.required<double>(QStringLiteral("max"));
        if (decoder.failed())
            return std::nullopt;
        return value;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("min"), min);
        encoder.add(QStringLiteral("max"), max);
        return encoder.value();
    }
    bool operator==(const OLPXCorrectValue &other) const = default;
};
