/*
 * Holds a name and URI pair, decoded from and encoded to a JSON object with the same two keys.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// An action the service allows on a course; both members are required.
struct OLServerAllowedAction {
    QString name;
    // Kept as the text received, with no parsing or check of its form.
    QString uri;

    static std::optional<OLServerAllowedAction> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLServerAllowedAction action;
        action.name = decoder.requiredString(QStringLiteral("name"));
        action.uri = decoder.requiredString(QStringLiteral("uri"));
        if (decoder.failed())
            return std::nullopt;
        return action;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("name"), name);
        encoder.add(QStringLiteral("uri"), uri);
        return encoder.value();
    }
    // Compares both strings exactly, including case, so the same name with another uri is a
    // different action.
    bool operator==(const OLServerAllowedAction &other) const = default;
};
