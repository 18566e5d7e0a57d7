/*
 * Creates a sign-in record and carries it to and from JSON. A new record gets its own id and start
 * time, while fromJson() begins with a blank one and fills it through a Reader. An open record
 * that is written and read back is no longer open, because toJson() puts the encoding time in
 * "end_time".
 */
#include "BVAnalytics/Analytics/OLAnalyticsLoginRecord.h"

#include "BVAnalytics/Analytics/OLAnalyticsCoding.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLClock.h"

using namespace OLAnalyticsCoding;

OLAnalyticsLoginRecord::OLAnalyticsLoginRecord() : m_userSignInId(OLString::stringWithNewUUID()), m_startTime(OLClock::now()) {}

OLJsonObject OLAnalyticsLoginRecord::toJson() const
{
    return {
        {QStringLiteral("user_sign_in_id"), m_userSignInId},
        {QStringLiteral("user_id"), m_userId},
        {QStringLiteral("software_id"), m_softwareId},
        {QStringLiteral("start_time"), dateValue(m_startTime)},
        {QStringLiteral("end_time"), endDateValue(m_endTime)},
        {QStringLiteral("was_remembered"), m_wasRemembered},
        {QStringLiteral("default_course_set"), m_defaultCourseSet},
    };
}

std::shared_ptr<OLAnalyticsLoginRecord> OLAnalyticsLoginRecord::fromJson(const OLJsonValue &json)
{
    Reader in(json);
    // The tagged constructor is private, so std::make_shared could not call it.
    std::shared_ptr<OLAnalyticsLoginRecord> record(new OLAnalyticsLoginRecord(DecodingTag{}));
    record->m_userSignInId = in.text(QStringLiteral("user_sign_in_id"), QString());
    record->m_userId = in.text(QStringLiteral("user_id"), QString());
    record->m_softwareId = in.text(QStringLiteral("software_id"), QString());
    // A missing or unparsable start becomes the time of reading, but a missing end stays empty.
    record->m_startTime = in.date(QStringLiteral("start_time")).value_or(OLClock::now());
    record->m_endTime = in.date(QStringLiteral("end_time"));
    record->m_wasRemembered = in.boolean(QStringLiteral("was_remembered"), false);
    record->m_defaultCourseSet = in.boolean(QStringLiteral("default_course_set"), false);
    return in.ok() ? record : nullptr;
}
