/*
 * Reads the identifier from a reply object and can write it back, failing when "id" is missing,
 * null or not a string.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// Reply of the manual course creation: the new course's identifier under "id".
struct OLServerCreateCourseResponse {
    QString courseId;

    static std::optional<OLServerCreateCourseResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLServerCreateCourseResponse response;
        response.courseId = decoder.requiredString(QStringLiteral("id"));
        // Tells a bad reply apart from an identifier that is present but empty, which is accepted.
        if (decoder.failed())
            return std::nullopt;
        return response;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("id"), courseId);
        return encoder.value();
    }
};
