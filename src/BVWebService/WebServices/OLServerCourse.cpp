/*
 * Decodes and encodes a course, filling gaps in the JSON with fallbacks instead of refusing it.
 * The constructor stamps the current time first, and decoding relies on that stamp when
 * "lastUpdated" is missing.
 */
#include "BVWebService/WebServices/OLServerCourse.h"

#include "platform/OLClock.h"

// Reads the clock on every default construction, so two fresh courses can differ in this member.
OLServerCourse::OLServerCourse() : lastUpdated(OLClock::now()) {}

std::optional<OLServerCourse> OLServerCourse::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLServerCourse course;
    course.name = decoder.optionalString(QStringLiteral("name"));
    course.courseId = decoder.optionalString(QStringLiteral("id"));
    course.isFavorite = decoder.optional<bool>(QStringLiteral("isFavorite"), false);
    course.syncKey = decoder.optionalString(QStringLiteral("syncKey"));
    course.allowedActions = decoder.optional<QList<OLServerAllowedAction>>(QStringLiteral("allowedActions"), {});
    course.lmsType = decoder.optionalString(QStringLiteral("lmsType"));
    // The fallback is the time stamped when this course was constructed a few lines up.
    course.lastUpdated = decoder.optional<QDateTime>(QStringLiteral("lastUpdated"), course.lastUpdated);
    course.status = decoder.optionalString(QStringLiteral("status"));
    course.error = decoder.optionalString(QStringLiteral("error"));
    // Reached by a wrong kind of value, not by a gap: a missing "isFavorite" gives false, while an
    // object there rejects the course.
    if (decoder.failed())
        return std::nullopt;
    return course;
}

OLJsonValue OLServerCourse::toJson() const
{
    OLJsonObjectEncoder encoder;
    // Members are added unconditionally, so one that was missing on decoding comes out with its
    // fallback.
    encoder.add(QStringLiteral("name"), name);
    encoder.add(QStringLiteral("id"), courseId);
    encoder.add(QStringLiteral("isFavorite"), isFavorite);
    encoder.add(QStringLiteral("syncKey"), syncKey);
    encoder.add(QStringLiteral("allowedActions"), allowedActions);
    encoder.add(QStringLiteral("lmsType"), lmsType);
    encoder.add(QStringLiteral("lastUpdated"), lastUpdated);
    encoder.add(QStringLiteral("status"), status);
    encoder.add(QStringLiteral("error"), error);
    return encoder.value();
}
