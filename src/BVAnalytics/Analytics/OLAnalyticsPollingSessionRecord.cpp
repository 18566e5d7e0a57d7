/*
 * Creates a polling session record and carries it to and from JSON. A new record draws its own
 * session id and start time, while the ids of the user, the course and the polling session are
 * optional and come in through setters. toJson() and fromJson() must use the same key for a field,
 * since a key known to one side only would silently read back as the default.
 */
#include "BVAnalytics/Analytics/OLAnalyticsPollingSessionRecord.h"

#include "BVAnalytics/Analytics/OLAnalyticsCoding.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLClock.h"

using namespace OLAnalyticsCoding;

// Only m_bvSessionId is generated; m_pollingSessionId stays empty until set.
OLAnalyticsPollingSessionRecord::OLAnalyticsPollingSessionRecord()
    : m_bvSessionId(OLString::stringWithNewUUID()), m_startTime(OLClock::now())
{}

OLJsonObject OLAnalyticsPollingSessionRecord::toJson() const
{
    // Absent optional ids are written as null, which the reader takes back as absent. An absent
    // end time does not survive in that way, as it is written as the current time.
    return {
        {QStringLiteral("software_id"), m_softwareId},
        {QStringLiteral("polling_session_id"), optionalTextValue(m_pollingSessionId)},
        {QStringLiteral("brevano_session_id"), m_bvSessionId},
        {QStringLiteral("user_id"), optionalTextValue(m_userId)},
        {QStringLiteral("course_id"), optionalTextValue(m_courseId)},
        {QStringLiteral("slide_count"), m_slideCount},
        {QStringLiteral("start_time"), dateValue(m_startTime)},
        {QStringLiteral("end_time"), endDateValue(m_endTime)},
        {QStringLiteral("custom_question_inserts"), m_customQuestionInserts},
        {QStringLiteral("repoll_clicks"), m_repollClicks},
        {QStringLiteral("results_slides_shown"), m_resultSlidesShown},
        {QStringLiteral("redoziv_minimized"), m_redozivMinimized},
        {QStringLiteral("unsupported_slide_count"), m_unsupportedSlideCount},
    };
}

std::shared_ptr<OLAnalyticsPollingSessionRecord> OLAnalyticsPollingSessionRecord::fromJson(const OLJsonValue &json)
{
    Reader in(json);
    // The private tagged constructor rules out std::make_shared and spares a UUID that would be
    // overwritten at once.
    std::shared_ptr<OLAnalyticsPollingSessionRecord> record(new OLAnalyticsPollingSessionRecord(DecodingTag{}));
    record->m_softwareId = in.text(QStringLiteral("software_id"), QString());
    record->m_pollingSessionId = in.optionalText(QStringLiteral("polling_session_id"));
    record->m_bvSessionId = in.text(QStringLiteral("brevano_session_id"), QString());
    record->m_userId = in.optionalText(QStringLiteral("user_id"));
    record->m_courseId = in.optionalText(QStringLiteral("course_id"));
    record->m_slideCount = in.integer(QStringLiteral("slide_count"), 0);
    // The start falls back to the time of reading, so it is valid even for an empty object.
    record->m_startTime = in.date(QStringLiteral("start_time")).value_or(OLClock::now());
    record->m_endTime = in.date(QStringLiteral("end_time"));
    record->m_customQuestionInserts = in.integer(QStringLiteral("custom_question_inserts"), 0);
    record->m_repollClicks = in.integer(QStringLiteral("repoll_clicks"), 0);
    // The key says "results" where the member says "result"; the spelling must match the one in
    // toJson().
    record->m_resultSlidesShown = in.integer(QStringLiteral("results_slides_shown"), 0);
    record->m_redozivMinimized = in.boolean(QStringLiteral("redoziv_minimized"), false);
    record->m_unsupportedSlideCount = in.integer(QStringLiteral("unsupported_slide_count"), 0);
    // Missing members alone do not fail the read: an empty object gives a record with empty ids
    // and zero counts.
    return in.ok() ? record : nullptr;
}
