/*
 * Builds the record of a poll from its question and carries it to and from JSON. The question
 * constructor first delegates to the default one for the id and start time, then copies the
 * settings out as texts and numbers, so the record keeps no reference to the question. What
 * happens later in the poll comes in through the setters. fromJson() bypasses both constructors
 * and falls back to the same defaults as the field initialisers, except for the start time.
 */
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"

#include "BVAnalytics/Analytics/OLAnalyticsCoding.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "platform/OLClock.h"

using namespace OLAnalyticsCoding;

namespace {
// "chart_type" is free text to its readers: Zephyl polls and word clouds are
// labelled by kind, other polls by the question's chart.
QString chartLabel(const OLQuestion &question, bool zephylPolling)
{
    // Tested before the polling mode, so this slide type gets the same label in both modes,
    // whatever the question's type or chart.
    if (toRawValue(question.slideType()) == QLatin1String("WordCloudSlideV2"))
        return QStringLiteral("WORD_CLOUD");
    // In this mode the question's chart type is not consulted: a multiple choice question set to a
    // pie chart is still labelled VERTICAL.
    if (zephylPolling) {
        switch (question.type()) {
        case OLQuestionType::multipleChoice:
            return QStringLiteral("VERTICAL");
        case OLQuestionType::shortAnswer:
        case OLQuestionType::numericResponse:
            return QStringLiteral("GRID");
        case OLQuestionType::hotSpot:
            return QStringLiteral("HOTSPOT");
        // These types have no label here and give an empty text, unlike the other mode, where an
        // unknown chart is written as UNKNOWN.
        case OLQuestionType::unknown:
        case OLQuestionType::wordCloud:
            return QString();
        }
        // Reached only by a value that matches none of the cases above.
        return QString();
    }
    switch (question.chartType()) {
    case OLResultsChartType::resultsOnly:
        return QStringLiteral("RESULTS_ONLY");
    case OLResultsChartType::vertical:
        return QStringLiteral("VERTICAL");
    case OLResultsChartType::pie:
        return QStringLiteral("PIE");
    case OLResultsChartType::doughnut:
        return QStringLiteral("DOUGHNUT");
    case OLResultsChartType::horizontal:
        return QStringLiteral("HORIZONTAL");
    case OLResultsChartType::unknown:
        return QStringLiteral("UNKNOWN");
    }
    // A chart type outside the listed cases is labelled like the unknown one.
    return QStringLiteral("UNKNOWN");
}
} // namespace

OLAnalyticsPolledSlideInfoRecord::OLAnalyticsPolledSlideInfoRecord()
    : m_polledSlideId(OLString::stringWithNewUUID()), m_pollingStartTime(OLClock::now())
{}

// Delegation runs first, so the id and start time are already set when the body begins.
OLAnalyticsPolledSlideInfoRecord::OLAnalyticsPolledSlideInfoRecord(const OLQuestion &question,
                                                                   const std::optional<QString> &bvSessionId,
                                                                   qint64 countdownTimeInitialValue, bool zephylPolling)
    : OLAnalyticsPolledSlideInfoRecord()
{
    m_bvSessionId = bvSessionId;
    m_questionId = question.guid();
    m_slideType = toRawValue(question.slideType());
    m_chartType = chartLabel(question, zephylPolling);
    // A value given by the caller counts even when the question's own timer is off.
    if (countdownTimeInitialValue >= 0 || question.hasCountdownTimer()) {
        // Zero counts as given, since only negatives fall back. With 30 passed and the timer off,
        // the time is 30; with -1 passed and a timer of 60, it is 60. With -1 and no timer this
        // block is skipped, leaving the time at 0 and m_countdownModified at -1.
        m_countdownTime = countdownTimeInitialValue >= 0 ? countdownTimeInitialValue : question.countdownTime();
        // Moves the field from -1 to 0, which tells a poll with a countdown from one without.
        m_countdownModified = 0;
    }
    m_showChart = toRawValue(question.showResults());
    m_chartValueType = toRawValue(question.chartValueFormat());
    // The pointer form of dynamic_cast gives null for other question kinds, and the flag then
    // keeps its default of false.
    if (const auto *multipleChoice = dynamic_cast<const OLMultipleChoiceQuestion *>(&question))
        m_chartUseBullets = multipleChoice->useBulletsOnChart();
}

OLJsonObject OLAnalyticsPolledSlideInfoRecord::toJson() const
{
    // An absent session id is written as null, so its key is still present. The counters are
    // written as they stand, including -1.
    return {
        {QStringLiteral("polled_slide_id"), m_polledSlideId},
        {QStringLiteral("brevano_session_id"), optionalTextValue(m_bvSessionId)},
        {QStringLiteral("brevano_question_id"), m_questionId},
        {QStringLiteral("slide_type"), m_slideType},
        {QStringLiteral("polling_start_time"), dateValue(m_pollingStartTime)},
        {QStringLiteral("polling_end_time"), endDateValue(m_pollingEndTime)},
        {QStringLiteral("chart_type"), m_chartType},
        {QStringLiteral("chart_generation_time"), m_chartGenerationTime},
        {QStringLiteral("count_down_time"), m_countdownTime},
        {QStringLiteral("show_chart"), m_showChart},
        {QStringLiteral("chart_value_type"), m_chartValueType},
        {QStringLiteral("chart_use_bullets"), m_chartUseBullets},
        {QStringLiteral("countdown_modified"), m_countdownModified},
        {QStringLiteral("paging_used"), m_pagingUsed},
    };
}

std::shared_ptr<OLAnalyticsPolledSlideInfoRecord> OLAnalyticsPolledSlideInfoRecord::fromJson(const OLJsonValue &json)
{
    Reader in(json);
    // Starts from the field initialisers alone, with no new id or start time; the constructor is
    // private, hence the direct new.
    std::shared_ptr<OLAnalyticsPolledSlideInfoRecord> record(new OLAnalyticsPolledSlideInfoRecord(DecodingTag{}));
    record->m_polledSlideId = in.text(QStringLiteral("polled_slide_id"), QString());
    record->m_bvSessionId = in.optionalText(QStringLiteral("brevano_session_id"));
    record->m_questionId = in.text(QStringLiteral("brevano_question_id"), QString());
    record->m_slideType = in.text(QStringLiteral("slide_type"), QString());
    // Without a readable start the poll counts as started at the time of reading.
    record->m_pollingStartTime = in.date(QStringLiteral("polling_start_time")).value_or(OLClock::now());
    record->m_pollingEndTime = in.date(QStringLiteral("polling_end_time"));
    record->m_chartType = in.text(QStringLiteral("chart_type"), QString());
    record->m_chartGenerationTime = in.integer(QStringLiteral("chart_generation_time"), 0);
    record->m_countdownTime = in.integer(QStringLiteral("count_down_time"), 0);
    record->m_showChart = in.text(QStringLiteral("show_chart"), QString());
    record->m_chartValueType = in.text(QStringLiteral("chart_value_type"), QString());
    record->m_chartUseBullets = in.boolean(QStringLiteral("chart_use_bullets"), false);
    // The fallback is -1 rather than 0, because 0 already means that there was a countdown.
    record->m_countdownModified = in.integer(QStringLiteral("countdown_modified"), -1);
    record->m_pagingUsed = in.integer(QStringLiteral("paging_used"), -1);
    // Tested after the last read, so one member of the wrong kind discards the whole record.
    return in.ok() ? record : nullptr;
}
