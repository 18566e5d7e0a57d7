/*
 * Pins down the JSON of four analytics records: the software run, the sign-in, the polling session
 * and the polled slide. The tests encode fresh records, build polled-slide records from question
 * objects, and decode JSON back, including input with gaps or wrong value kinds. Times come from
 * OLClock, which a test can move forward, so the shared fixture puts the clock back after each
 * test. Key names, their order and the difference between null, empty text and -1 are all part of
 * what is checked.
 */
#include "AnalyticsTestSupport.h"

#include "BVAnalytics/Analytics/OLAnalyticsLoginRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPolledSlideInfoRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsPollingSessionRecord.h"
#include "BVAnalytics/Analytics/OLAnalyticsSoftwareRecord.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLDate.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "platform/OLClock.h"
#include "platform/OLSystemInfo.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTimeZone>

#include <functional>

namespace {
// Milliseconds are required and the offset must be the literal +0000: 2024-03-05T14:07:09.250+0000
// matches, the same time ending in Z does not.
const QRegularExpression kUtcDate(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\+0000$"));
// Lower-case hex only, so an upper-case identifier fails.
const QRegularExpression kHyphenatedUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// Gives a marker text instead of failing on a null pointer, so a failed comparison shows whether
// the key was absent or held something other than text.
QString text(const OLJsonObject &object, const QString &key)
{
    const OLJsonValue *value = object.value(key);
    return value ? value->stringValue().value_or(QStringLiteral("<not text>")) : QStringLiteral("<missing>");
}

class AnalyticsRecords : public ::testing::Test {
protected:
    // The clock offset is shared by the whole process. Without the reset, a test that advances the
    // clock would shift the times seen by later ones; TearDown also runs when an ASSERT has ended
    // the test early.
    void TearDown() override { OLClock::resetOffset(); }
};
} // namespace

// Each kind writes every key, in its order, with the value kinds readers expect.
TEST_F(AnalyticsRecords, NewRecordsWriteEveryKeyInOrder)
{
    // One row per record kind. keys is the full list in written order; the other lists name those
    // keys whose fresh value must be null, a UTC date or a new identifier.
    const struct {
        const char *kind;
        std::function<OLJsonObject()> encode;
        QStringList keys;
        QStringList nullKeys;
        QStringList dateKeys;
        QStringList uuidKeys;
    } cases[] = {
        {"software",
         [] { return OLAnalyticsSoftwareRecord().toJson(); },
         {"software_id", "software_version", "os_version", "platform", "system_id", "powerpoint_version", "start_time",
          "end_time", "language", "presentations_opened", "presentations_created", "brevano_presentations_opened",
          "multiple_choice_inserts", "short_answer_inserts", "word_cloud_inserts", "numeric_response_inserts"},
         {"powerpoint_version"},
         {"start_time", "end_time"},
         {"software_id"}},
        {"sign-in",
         [] { return OLAnalyticsLoginRecord().toJson(); },
         {"user_sign_in_id", "user_id", "software_id", "start_time", "end_time", "was_remembered", "default_course_set"},
         {},
         {"start_time", "end_time"},
         {"user_sign_in_id"}},
        {"polling session",
         [] { return OLAnalyticsPollingSessionRecord().toJson(); },
         {"software_id", "polling_session_id", "brevano_session_id", "user_id", "course_id", "slide_count", "start_time",
          "end_time", "custom_question_inserts", "repoll_clicks", "results_slides_shown", "redoziv_minimized",
          "unsupported_slide_count"},
         {"polling_session_id", "user_id", "course_id"},
         {"start_time", "end_time"},
         {"brevano_session_id"}},
        {"polled slide",
         [] { return OLAnalyticsPolledSlideInfoRecord().toJson(); },
         {"polled_slide_id", "brevano_session_id", "brevano_question_id", "slide_type", "polling_start_time", "polling_end_time",
          "chart_type", "chart_generation_time", "count_down_time", "show_chart", "chart_value_type", "chart_use_bullets",
          "countdown_modified", "paging_used"},
         {"brevano_session_id"},
         {"polling_start_time", "polling_end_time"},
         {"polled_slide_id"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const OLJsonObject json = c.encode();
        // Lists compare by position, so an added, dropped or moved key fails here.
        EXPECT_EQ(json.keys(), c.keys);
        // These keys are written with an explicit null, not left out. brevano_session_id is null
        // for a polled slide, yet a polling session makes its own.
        for (const auto &key : c.nullKeys)
            EXPECT_TRUE(json.value(key)->isNull()) << key.toStdString();
        // end_time is listed although no end has been set: an open record writes the time of
        // encoding there.
        for (const auto &key : c.dateKeys)
            EXPECT_TRUE(kUtcDate.match(text(json, key)).hasMatch()) << key.toStdString() << " " << text(json, key).toStdString();
        for (const auto &key : c.uuidKeys)
            EXPECT_TRUE(kHyphenatedUuid.match(text(json, key)).hasMatch()) << key.toStdString();
    }

    OLAnalyticsPollingSessionRecord session;
    const OLJsonObject sessionJson = session.toJson();
    // Counters start as the number 0, not null, so readers can tell "none so far" from "no value".
    for (const char *counter :
         {"slide_count", "custom_question_inserts", "repoll_clicks", "results_slides_shown", "unsupported_slide_count"})
        EXPECT_EQ(*sessionJson.value(counter), OLJsonValue(0)) << counter;
    EXPECT_EQ(*sessionJson.value("redoziv_minimized"), OLJsonValue(false));

    OLAnalyticsSoftwareRecord software;
    const OLJsonObject softwareJson = software.toJson();
    EXPECT_EQ(text(softwareJson, "platform"), "MAC");
    EXPECT_EQ(*softwareJson.value("presentations_created"), OLJsonValue(0));
    EXPECT_EQ(text(softwareJson, "software_version"), OLBundleVersion::fullVersion());
    EXPECT_FALSE(text(softwareJson, "os_version").isEmpty());
    // The version is null until it is set; encoding the same record again then writes the new
    // text.
    software.setPowerPointVersion(QStringLiteral("16.80"));
    EXPECT_EQ(text(software.toJson(), "powerpoint_version"), "16.80");

    const OLAnalyticsPolledSlideInfoRecord poll;
    // These two start at -1, which keeps them apart from a real 0.
    EXPECT_EQ(*poll.toJson().value("countdown_modified"), OLJsonValue(-1));
    EXPECT_EQ(*poll.toJson().value("paging_used"), OLJsonValue(-1));
}

// Dates given in any zone are converted to UTC on writing, and a record without an end writes the
// current time without storing it.
TEST_F(AnalyticsRecords, DatesAreWrittenInUtcAndAnOpenEndIsTheTimeOfEncoding)
{
    OLAnalyticsLoginRecord record;
    // The zone is one hour ahead of UTC, so 15:07:09.250 is written as 14:07:09.250.
    record.setStartTime(QDateTime(QDate(2024, 3, 5), QTime(15, 7, 9, 250), QTimeZone(3600)));
    EXPECT_EQ(text(record.toJson(), "start_time"), "2024-03-05T14:07:09.250+0000");

    const QString first = text(record.toJson(), "end_time");
    // Moves the clock 2.5 seconds on instead of waiting, so the two encodings must differ.
    OLClock::advance(2.5);
    const QString second = text(record.toJson(), "end_time");
    EXPECT_NE(first, second);
    const auto encodedAt = OLDate::dateWithUTCISO8601String(second);
    ASSERT_TRUE(encodedAt);
    // Leaves a second for the real time that passes between encoding and this check.
    EXPECT_LE(qAbs(encodedAt->msecsTo(OLClock::now())), 1000);
    // Encoding must not close the record, or later encodings would repeat the first end time.
    EXPECT_FALSE(record.endTime().has_value());

    // Five hours behind UTC: adding them to 23:59:59.999 on 31 December moves the written date
    // into the next year.
    record.setEndTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), QTimeZone(-5 * 3600)));
    EXPECT_EQ(text(record.toJson(), "end_time"), "2025-01-01T04:59:59.999+0000");
}

// Builds polled-slide records from questions of several kinds and checks the chart label, the
// countdown, the slide type and the bullets derived from each.
TEST_F(AnalyticsRecords, PolledSlideTakesTheQuestionsSettings)
{
    auto multipleChoice = std::make_shared<OLMultipleChoiceQuestion>();
    auto priority = std::make_shared<OLPriorityRankingQuestion>();
    auto shortAnswer = std::make_shared<OLShortAnswerQuestion>();
    auto wordCloud = std::make_shared<OLShortAnswerQuestion>();
    // Word cloud and short answer share one class; this flag alone changes the chart label and the
    // slide type.
    wordCloud->setWordCloud(true);
    auto numeric = std::make_shared<OLNumericResponseQuestion>();
    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    auto plain = std::make_shared<OLQuestion>();

    // With zephyl true the label follows the kind of question and ignores the chart type: each
    // such row sets pie, yet none yields a pie label, and a plain OLQuestion yields empty text.
    // With it false the label follows the chart type, except that a word cloud keeps WORD_CLOUD.
    const struct {
        const char *name;
        std::shared_ptr<OLQuestion> question;
        OLResultsChartType chart;
        bool zephyl;
        QString label;
    } labels[] = {
        {"word cloud, Zephyl", wordCloud, OLResultsChartType::pie, true, "WORD_CLOUD"},
        {"word cloud", wordCloud, OLResultsChartType::horizontal, false, "WORD_CLOUD"},
        {"multiple choice, Zephyl", multipleChoice, OLResultsChartType::pie, true, "VERTICAL"},
        {"short answer, Zephyl", shortAnswer, OLResultsChartType::pie, true, "GRID"},
        {"numeric, Zephyl", numeric, OLResultsChartType::pie, true, "GRID"},
        {"hot spot, Zephyl", hotSpot, OLResultsChartType::pie, true, "HOTSPOT"},
        {"unknown kind, Zephyl", plain, OLResultsChartType::pie, true, ""},
        {"unknown chart", multipleChoice, OLResultsChartType::unknown, false, "UNKNOWN"},
        {"results only", multipleChoice, OLResultsChartType::resultsOnly, false, "RESULTS_ONLY"},
        {"doughnut", numeric, OLResultsChartType::doughnut, false, "DOUGHNUT"},
    };
    for (const auto &c : labels) {
        SCOPED_TRACE(c.name);
        // Several rows share a question object, so the chart type is set anew for each row.
        c.question->setChartType(c.chart);
        EXPECT_EQ(OLAnalyticsPolledSlideInfoRecord(*c.question, std::nullopt, -1, c.zephyl).chartType(), c.label);
    }

    // An initial value of -1 means none was given: the question's 30 is used if its timer is on,
    // otherwise the time is 0 and modified is -1. Any other initial value wins whether the timer
    // is on or off, so 5 replaces 30, and 0 counts as given: it yields time 0 with modified 0, not
    // -1.
    const struct {
        bool timerOn;
        qint64 initialValue;
        qint64 countdownTime;
        qint64 countdownModified;
    } countdowns[] = {{true, -1, 30, 0}, {false, -1, 0, -1}, {false, 20, 20, 0}, {false, 0, 0, 0}, {true, 5, 5, 0}};
    for (const auto &c : countdowns) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timerOn << " initial " << c.initialValue);
        multipleChoice->setHasCountdownTimer(c.timerOn);
        // Fixed at 30, a number no row uses as its initial value, so the result shows which source
        // was taken.
        multipleChoice->setCountdownTime(30);
        const OLAnalyticsPolledSlideInfoRecord record(*multipleChoice, std::nullopt, c.initialValue, false);
        EXPECT_EQ(record.countdownTime(), c.countdownTime);
        EXPECT_EQ(record.countdownModified(), c.countdownModified);
    }

    multipleChoice->setGuid(QStringLiteral("0b1e6a0e-8f5a-4c55-9b1e-3a2c2c8d7f10"));
    multipleChoice->setShowResults(OLShowResultsType::duringPolling);
    multipleChoice->setChartValueFormat(OLChartValueFormatType::count);
    // The session identifier passed in is written unchanged; the calls above pass none.
    const OLJsonObject json = OLAnalyticsPolledSlideInfoRecord(*multipleChoice, QStringLiteral("session-1"), -1, false).toJson();
    EXPECT_EQ(text(json, "brevano_session_id"), "session-1");
    EXPECT_EQ(text(json, "brevano_question_id"), "0b1e6a0e-8f5a-4c55-9b1e-3a2c2c8d7f10");
    EXPECT_EQ(text(json, "slide_type"), "MultiChoiceSlide");
    EXPECT_EQ(text(json, "show_chart"), "DURING_POLLING");
    EXPECT_EQ(text(json, "chart_value_type"), "COUNT");
    EXPECT_EQ(text(OLAnalyticsPolledSlideInfoRecord(*wordCloud, std::nullopt, -1, false).toJson(), "slide_type"),
              "WordCloudSlideV2");

    // Bullets come only from multiple-choice kinds.
    for (bool bullets : {true, false}) {
        priority->setUseBulletsOnChart(bullets);
        EXPECT_EQ(OLAnalyticsPolledSlideInfoRecord(*priority, std::nullopt, -1, false).chartUseBullets(), bullets);
    }
    EXPECT_FALSE(OLAnalyticsPolledSlideInfoRecord(*numeric, std::nullopt, -1, false).chartUseBullets());
    EXPECT_FALSE(OLAnalyticsPolledSlideInfoRecord(*hotSpot, std::nullopt, -1, false).chartUseBullets());
}

// The code is the part of the first entry before its first hyphen: "zh-Hans-CN" gives "zh", and
// "fr" after "en-GB" is ignored. An empty list gives empty text.
TEST_F(AnalyticsRecords, LanguageIsTheFirstPreferredLanguagesCode)
{
    const struct {
        QStringList preferred;
        QString code;
    } cases[] = {{{"en-GB", "fr"}, "en"}, {{"zh-Hans-CN"}, "zh"}, {{"fr"}, "fr"}, {{}, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(OLAnalyticsSoftwareRecord::languageCode(c.preferred), c.code) << c.preferred.join(",").toStdString();
    // Zero parts are written out, so the text has three numbers even for 11.0.0.
    EXPECT_EQ(OLAnalyticsSoftwareRecord::systemVersionText(11, 0, 0), "macOS 11.0.0");
    // A locale without a language ("C") is English, not the code "C".
    EXPECT_EQ(OLAnalyticsSoftwareRecord::languageCode(OLSystemInfo::preferredLanguages({"C"})), "en");
}

TEST_F(AnalyticsRecords, SoftwareRecordDescribesThisSystem)
{
    const OLJsonObject json = OLAnalyticsSoftwareRecord().toJson();
    EXPECT_EQ(text(json, "os_version"), OLSystemInfo::operatingSystemText());
    // The system text describes the machine the test runs on, while platform below remains a fixed
    // word.
    EXPECT_FALSE(text(json, "os_version").startsWith(QStringLiteral("macOS")));
    EXPECT_EQ(text(json, "language"), OLAnalyticsSoftwareRecord::languageCode(OLSystemInfo::preferredLanguages()));
    EXPECT_NE(text(json, "language"), "C");
    EXPECT_EQ(text(json, "platform"), "MAC"); // the key and its value stay what readers expect
}

// A missing key or a null gets a default, but a value of the wrong kind makes the whole decode
// fail. The defaults differ by record and are not always those of a newly built one.
TEST_F(AnalyticsRecords, DecodingFillsGapsAndRefusesWrongKinds)
{
    // Taken before decoding, so a start time filled in during the decode cannot be earlier.
    const QDateTime before = OLClock::now();

    const auto session = OLAnalyticsPollingSessionRecord::fromJson(parseJson("{}"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->softwareId(), "");
    EXPECT_EQ(session->bvSessionId(), ""); // no new identifier
    EXPECT_EQ(session->slideCount(), 0);
    EXPECT_GE(session->startTime(), before);
    EXPECT_FALSE(session->endTime());

    const auto software = OLAnalyticsSoftwareRecord::fromJson(parseJson("{}"));
    ASSERT_TRUE(software);
    // Unlike the polling session above, whose identifiers stay empty, a software record without an
    // identifier gets a new one.
    EXPECT_TRUE(kHyphenatedUuid.match(software->softwareId()).hasMatch());
    EXPECT_EQ(software->softwareVersion(), OLBundleVersion::fullVersion());
    // Platform and language stay empty when missing, whereas the version above is filled from the
    // running program.
    EXPECT_EQ(software->platform(), "");
    EXPECT_EQ(software->language(), "");
    EXPECT_EQ(*software->toJson().value("powerpoint_version"), OLJsonValue("")); // present, where a new one writes null

    // An explicit null is treated like an absent key, so this decodes and the other fields take
    // their defaults.
    const auto poll = OLAnalyticsPolledSlideInfoRecord::fromJson(parseJson(R"({"count_down_time": null})"));
    ASSERT_TRUE(poll);
    EXPECT_EQ(poll->countdownModified(), -1);
    EXPECT_EQ(poll->pagingUsed(), -1);

    // Three cases in one input: a valid date, a text that is no date, and a key the record does
    // not know, whose array value is ignored.
    const auto login = OLAnalyticsLoginRecord::fromJson(
        parseJson(R"({"user_id": "u1", "start_time": "2024-03-05T14:07:09.250+0000", "end_time": "yesterday",
                      "was_remembered": true, "unknown": [1]})"));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->userId(), "u1");
    EXPECT_EQ(login->startTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), QTimeZone::utc()));
    EXPECT_FALSE(login->endTime()); // a date not in the form counts as missing
    EXPECT_TRUE(login->wasRemembered());

    // A round trip keeps every field.
    OLAnalyticsPollingSessionRecord original;
    original.setPollingSessionId(QStringLiteral("p-1"));
    original.setSlideCount(7);
    // The end has to be set. While it is open, each toJson call writes its own current time, and
    // the comparison below could fail on that alone.
    original.setEndTime(OLClock::now());
    const auto copy = OLAnalyticsPollingSessionRecord::fromJson(OLJsonValue(original.toJson()));
    ASSERT_TRUE(copy);
    // Comparing the encoded forms covers each key the record writes, including the identifier,
    // which decoding must keep and not replace.
    EXPECT_EQ(copy->toJson(), original.toJson());

    // Nothing is converted: digits in text, a fraction for a count, 1 for a boolean and a number
    // for a date are all refused, as is any root that is not an object. A date text in the wrong
    // form is different, because its kind is right.
    const char *wrongKinds[] = {
        R"({"slide_count": "3"})",
        R"({"slide_count": 1.5})",
        R"({"redoziv_minimized": 1})",
        R"({"software_id": 5})",
        R"({"start_time": 0})",
        R"([])",
        R"("text")",
        R"(null)",
    };
    for (const char *input : wrongKinds)
        EXPECT_FALSE(OLAnalyticsPollingSessionRecord::fromJson(parseJson(input))) << input;
    // The other three kinds are as strict; here true is not taken as the count 1.
    EXPECT_FALSE(OLAnalyticsSoftwareRecord::fromJson(parseJson(R"({"presentations_opened": true})")));
    EXPECT_FALSE(OLAnalyticsLoginRecord::fromJson(parseJson(R"({"was_remembered": "yes"})")));
    EXPECT_FALSE(OLAnalyticsPolledSlideInfoRecord::fromJson(parseJson(R"({"paging_used": "1"})")));
    // The same key that refuses "3" above accepts null, which reads as a gap.
    EXPECT_TRUE(OLAnalyticsPollingSessionRecord::fromJson(parseJson(R"({"slide_count": null})")));

    // The base reads nothing and writes an empty object.
    EXPECT_TRUE(OLAnalyticsRecord::fromJson(parseJson("[1, 2]")));
    EXPECT_TRUE(OLAnalyticsRecord().toJson().isEmpty());
}
