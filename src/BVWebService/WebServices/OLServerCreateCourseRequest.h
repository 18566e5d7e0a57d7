/*
 * Wraps the name for a new course as a JSON object and reads it back, giving nothing when "name"
 * is missing or not a string.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Body of the manual course creation.
struct OLServerCreateCourseRequest {
    QString name;

    static std::optional<OLServerCreateCourseRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLServerCreateCourseRequest request;
        request.name = decoder.requiredString(QStringLiteral("name"));
        // Needed because a failed read leaves an empty name that looks like a real value.
        if (decoder.failed())
            return std::nullopt;
        return request;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("name"), name);
        return encoder.value();
    }
};
