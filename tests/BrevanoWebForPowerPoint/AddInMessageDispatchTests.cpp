/*
 * Sends numbered text messages to OLPowerPointMessenger and checks what each one causes: a
 * notification carrying a decoded object, an error line in the log, a count in the analytics or an
 * alert. A payload is a list of fields joined by |*#*|, and some fields hold lists of their own
 * with other separators. The fixture's handle() delivers a message, then the recorder and the
 * logger show the outcome; tests that judge messages one by one clear them in between. The
 * slide-show refresh and the demoted-slide alert run modally on the event loop, so their tests
 * wait for them and use a timer to end them.
 */
#include "AddInMessageTestSupport.h"
#include "PowerPointStandinSupport.h"

#include "Alerts/OLProgressDisplayController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "DataObjects/BrevanoConversion/OLWebAddInBetaSlideData.h"
#include "DataObjects/Polling/OLHotSpotQuestionData.h"
#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLPowerPointThemeColors.h"
#include "DataObjects/Polling/OLPresentationInfoWrapper.h"
#include "DataObjects/Polling/OLSlideData.h"
#include "DataObjects/Polling/OLSlideHorizontalChartData.h"
#include "DataObjects/Polling/OLSlideInfo.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"

#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>

namespace {

// Thirty-two digits, the first half in upper case and the second in lower case, so that one
// comparison with kHyphenated shows both the lower-casing and the 8-4-4-4-12 grouping.
const QString kGuid = QStringLiteral("0123456789ABCDEF0123456789abcdef");
const QString kHyphenated = QStringLiteral("01234567-89ab-cdef-0123-456789abcdef");
const QString kOtherGuid = QStringLiteral("FEDCBA98765432100123456789ABCDEF");
const QString kOtherHyphenated = QStringLiteral("fedcba98-7654-3210-0123-456789abcdef");

// Joins the parts with the separator between top-level fields. An empty part still counts as a
// field.
QString fields(const QStringList &parts) { return parts.join(QStringLiteral("|*#*|")); }

// A slide-data payload of 22 fields; replacements change single fields.
QString slideDataPayload(const QMap<int, QString> &replacements = {})
{
    // Counted from 0: the slide type, the GUID, four encoded texts (2 to 5), the chart type,
    // number format and label format codes (6 to 8), live charting, the countdown, the caiCount
    // number, six flags (12 to 17), the colour type, the colours, the horizontal chart layout (20)
    // and the answer position (21). The flags vary in case and wording on purpose.
    QStringList f = {QStringLiteral("MultiChoiceSlide"),
                     kGuid,
                     OLString::powerPointEncodedString(QStringLiteral("Which \u00E9t\u00E9? \U0001F600")),
                     OLString::powerPointEncodedString(QStringLiteral("A\rB\r\nC")),
                     OLString::powerPointEncodedString(QStringLiteral("<questionlist/>")),
                     OLString::powerPointEncodedString(QStringLiteral("{\"scoreQuestion\":true}")),
                     QStringLiteral("5"),
                     QStringLiteral("1"),
                     QStringLiteral("0"),
                     QStringLiteral("TRUE"),
                     QStringLiteral("30"),
                     QStringLiteral("2"),
                     QStringLiteral("true"),
                     QStringLiteral("False"),
                     QStringLiteral("tRuE"),
                     QStringLiteral("no"),
                     QStringLiteral("True"),
                     QStringLiteral(""),
                     QStringLiteral("DEFINED"),
                     QStringLiteral("-16776961,-16711936"),
                     QStringLiteral("700|!!|300|!!|25|!!|8|!!|2.5"),
                     QStringLiteral("10|!!|20|!!|30|!!|40")};
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        // A key past the end grows the list with empty fields first. Key 22 on the 22 default
        // fields appends one, making 23, and then fills it.
        while (f.size() <= it.key())
            f.append(QString());
        f[it.key()] = it.value();
    }
    return fields(f);
}

// Each test gets a new logger and recorder, so lines and notifications from one test do not count
// in another.
class AddInMessageDispatch : public ::testing::Test {
protected:
    // Calls the messenger directly with an id and a payload, so no port or running PowerPoint is
    // needed.
    void handle(qint64 id, const QString &payload) { OLPowerPointMessenger::handleMessageFromPort(id, payload); }

    // Declared before loggerScope, which is initialised from it: members are built in the order of
    // their declaration and destroyed in reverse.
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    SharedLoggerScope loggerScope{logger};
    NotificationRecorder recorder;
};

} // namespace

TEST_F(AddInMessageDispatch, SlideInfoTakesItsFieldsWithDefaultsForUnreadableOnes)
{
    // The second field is text and is kept even when it is no number ("x7"). An unknown type name
    // becomes unknown and the unreadable number "two" becomes 0, while -4 is accepted as it
    // stands. A sixth field is ignored and an empty GUID stays empty.
    const struct Case {
        QString payload;
        OLSlideInfo expected;
    } cases[] = {
        {fields({"PowerPointEvent", "3", kGuid, "NumericSlide", "2"}),
         {"PowerPointEvent", "3", kHyphenated, OLSlideType::numericResponse, 2}},
        {fields({"refresh", "x7", kGuid.toLower(), "NoSuchType", "two"}),
         {"refresh", "x7", kHyphenated, OLSlideType::unknown, 0}},
        {fields({"a", "1", "", "PowerPoint", "-4", "ignored"}), {"a", "1", "", OLSlideType::powerPoint, -4}},
    };
    for (const Case &c : cases) {
        recorder.clear();
        handle(1, c.payload);
        EXPECT_EQ(recorder.only<OLSlideInfo>(kNotificationSlideInfo), c.expected) << c.payload.toStdString();
    }
    EXPECT_TRUE(logger->lines().isEmpty());
}

TEST_F(AddInMessageDispatch, ShortPayloadsLogTheirLineOrAreDroppedSilentlyAndPostNothing)
{
    // Each of the logged payloads is one field short: message 1 needs 5 fields, 2 needs 22 (the
    // section from 0 to 20 keeps 21), 4 needs 12, 8 needs 6 and 11 needs 7. Messages 14, 22 and 23
    // are dropped without a line.
    const struct Case {
        qint64 id;
        QString payload;
        QString line; // empty: dropped without a line
    } cases[] = {
        {1, fields({"a", "1", kGuid, "NumericSlide"}), "Received invalid slide info message: "},
        {2, slideDataPayload().section(QStringLiteral("|*#*|"), 0, 20), "Received invalid slide data message: "},
        {4, fields({"Initialize", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}), "Received invalid theme color message: "},
        {8, fields({"OLToolbarRefresh", "{}", "1", "2", "3"}), "Received invalid BV Presentation message: "},
        {11, fields({kGuid, "{}", "{}", "q", "a", "MC"}), "Received invalid Beta Add-In slide data message: "},
        {14, "", ""},
        {22, kGuid, ""},
        {23, fields({kGuid, "10|*!*|20"}), ""},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that the count of one line below belongs to this payload alone.
        logger->clear();
        handle(c.id, c.payload);
        EXPECT_TRUE(recorder.posted().isEmpty()) << c.id;
        if (c.line.isEmpty()) {
            EXPECT_TRUE(logger->lines().isEmpty()) << c.id;
            continue;
        }
        ASSERT_EQ(logger->lines().size(), 1) << c.id;
        const LogLine line = logger->lines().front();
        // At most the first 200 characters of the payload follow the text. A shorter payload
        // appears whole.
        EXPECT_EQ(line.message, c.line + c.payload.left(200)) << c.id;
        EXPECT_EQ(line.component, "OLPowerPointMessenger");
        EXPECT_EQ(line.level, OLLogLevel::error);
    }
}

TEST_F(AddInMessageDispatch, RejectionLinesCarryOnlyTheBeginningOfALongPayload)
{
    // The payload has 5,006 characters in two fields: one letter, the five-character separator and
    // 5,000 more. Message 1 needs five fields, so it is rejected.
    const QString payload = fields({"a", QString(5000, QLatin1Char('x'))});
    handle(1, payload);
    ASSERT_EQ(logger->lines().size(), 1);
    EXPECT_EQ(logger->lines().front().message, "Received invalid slide info message: " + payload.left(200));
    // The text before the payload has 37 characters, and 200 characters of payload make 237.
    EXPECT_EQ(logger->lines().front().message.size(), 237);
}

TEST_F(AddInMessageDispatch, UnknownIdsAreLoggedAndNineAndTenAreIgnored)
{
    // 6 is a gap inside the range of known ids, 0, -1 and 24 lie outside it, and 2147483648 is one
    // more than a signed 32-bit integer holds, so its line would show a different number if the id
    // were narrowed.
    for (qint64 id : {6LL, 0LL, -1LL, 24LL, 2147483648LL})
        handle(id, QStringLiteral("payload"));
    for (qint64 id : {9LL, 10LL, 15LL, 16LL})
        handle(id, QStringLiteral("payload"));
    // The whole list is compared, so a line from 9, 10, 15 or 16 would fail here too.
    EXPECT_EQ(logger->texts(), (QStringList{"OLPowerPointMessenger: Received message with unknown id: 6",
                                            "OLPowerPointMessenger: Received message with unknown id: 0",
                                            "OLPowerPointMessenger: Received message with unknown id: -1",
                                            "OLPowerPointMessenger: Received message with unknown id: 24",
                                            "OLPowerPointMessenger: Received message with unknown id: 2147483648"}));
    for (const LogLine &line : logger->lines())
        EXPECT_EQ(line.level, OLLogLevel::error);
    EXPECT_TRUE(recorder.posted().isEmpty());

    // Message 16 began a slide-show refresh behind the progress window: cancelled from
    // inside its modal run, so that no later test meets it (or its time-out's alert), and
    // message 15's flag goes.
    auto *progress = OLProgressDisplayController::sharedController();
    bool cancelled = false;
    QTimer canceller;
    canceller.setInterval(5);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        // The flag keeps this to a single cancel, although the timer goes on ticking while the
        // progress window shuts down.
        if (!cancelled && progress->isRunning()) {
            cancelled = true;
            progress->cancel();
        }
    });
    canceller.start();
    // Both conditions are needed. Before the window has come up isRunning() is false as well, so
    // waiting on that alone could end before the refresh had begun.
    ASSERT_TRUE(waitFor([&] { return cancelled && !progress->isRunning(); }));
    resetPowerPointLink();
}

TEST_F(AddInMessageDispatch, SlideDataDecodesEveryField)
{
    // Fields 22 and 23 lie beyond the 22 that are read and must change nothing.
    handle(2, slideDataPayload({{22, "ignored"}, {23, "more"}}));
    const auto data = recorder.only<OLSlideData>(kNotificationSlideData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->slideType, "MultiChoiceSlide");
    EXPECT_EQ(data->guid, kHyphenated);
    EXPECT_EQ(data->questionText, QStringLiteral("Which \u00E9t\u00E9? \U0001F600"));
    // Each carriage return becomes a line feed on its own, so the pair \r\n turns into two line
    // feeds and leaves an empty line between B and C.
    EXPECT_EQ(data->answerText, "A\nB\n\nC");
    EXPECT_EQ(data->questionXML, "<questionlist/>");
    EXPECT_EQ(data->optionsJson, "{\"scoreQuestion\":true}");
    // The codes sent were 5, 1 and 0, which read as doughnut, one decimal and answer text.
    EXPECT_EQ(data->chartType, OLResultsChartTypeTag::doughnut);
    EXPECT_EQ(data->chartNumberFormat, OLNumberFormatTag::oneDecimal);
    EXPECT_EQ(data->chartLabelFormat, OLLabelFormatTag::answerText);
    // Flags are true for the word "true" in any mix of case ("TRUE", "tRuE"). "False", "no" and an
    // empty field all read as false.
    EXPECT_TRUE(data->liveCharting);
    EXPECT_EQ(data->countdownTime, 30);
    EXPECT_EQ(data->caiCount, 2);
    EXPECT_TRUE(data->pictureSlide);
    EXPECT_FALSE(data->readOnly);
    EXPECT_TRUE(data->hasResponseCounter);
    EXPECT_FALSE(data->hasPrompt);
    EXPECT_TRUE(data->hasStats);
    EXPECT_FALSE(data->hasCountdownSound);
    EXPECT_EQ(data->chartColorType, "DEFINED");
    EXPECT_EQ(data->rgbColors, "-16776961,-16711936");
    ASSERT_TRUE(data->horizontalChartData);
    // The layout 700, 300, 25, 8, 2.5 is read in the order width, height, bar height, padding and
    // top padding, joined by |!!|.
    EXPECT_EQ(data->horizontalChartData->size(), QSizeF(700, 300));
    EXPECT_EQ(data->horizontalChartData->barHeight(), 25);
    EXPECT_EQ(data->horizontalChartData->padding(), 8);
    EXPECT_EQ(data->horizontalChartData->topPadding(), 2.5);
    ASSERT_TRUE(data->answerShapePosition);
    // The position 10, 20, 30, 40 is read as left, top, width and height, not as two corners.
    EXPECT_EQ(data->answerShapePosition->left(), 10);
    EXPECT_EQ(data->answerShapePosition->top(), 20);
    EXPECT_EQ(data->answerShapePosition->size(), QSizeF(30, 40));
}

TEST_F(AddInMessageDispatch, SlideDataChartCodesAndFormatsFallBackAsDocumented)
{
    // The number and label formats fall back on these settings when their codes cannot be used, so
    // each case sets them before it sends its message.
    const auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    // Number format 0 is zero decimals and 3 is count whatever the setting says; "4", "x" and "-1"
    // follow the setting, where percent gives zero decimals. Label code 0 is answer text and 1 is
    // bullets; "2", an empty field and " 0" with its leading space follow the bullets setting. For
    // the chart type "+3" reads as 3, a pie, the text "pie" falls back to vertical, and -1 gives
    // unknown.
    const struct Case {
        QMap<int, QString> fields;
        OLChartValueFormatType valueFormat;
        bool bullets;
        OLResultsChartTypeTag chartType;
        OLNumberFormatTag numberFormat;
        OLLabelFormatTag labelFormat;
    } cases[] = {
        {{{6, "7"}, {7, "4"}, {8, "2"}}, OLChartValueFormatType::count, false, OLResultsChartTypeTag::vertical,
         OLNumberFormatTag::count, OLLabelFormatTag::answerText},
        {{{6, "-1"}, {7, "x"}, {8, ""}}, OLChartValueFormatType::percent, true, OLResultsChartTypeTag::unknown,
         OLNumberFormatTag::zeroDecimal, OLLabelFormatTag::bullets},
        {{{6, "9"}, {7, "3"}, {8, "1"}}, OLChartValueFormatType::percent, false, OLResultsChartTypeTag::resultsOnly,
         OLNumberFormatTag::count, OLLabelFormatTag::bullets},
        {{{6, "+3"}, {7, "-1"}, {8, " 0"}}, OLChartValueFormatType::count, true, OLResultsChartTypeTag::pie,
         OLNumberFormatTag::count, OLLabelFormatTag::bullets},
        {{{6, "pie"}, {7, "0"}, {8, "0"}}, OLChartValueFormatType::count, true, OLResultsChartTypeTag::vertical,
         OLNumberFormatTag::zeroDecimal, OLLabelFormatTag::answerText},
    };
    for (const Case &c : cases) {
        // The cases pair readable codes with the opposite setting. The last one sends 0 and 0
        // against count and bullets, which shows that a readable code wins over the setting.
        settings->setChartValueFormat(c.valueFormat);
        settings->setUseBulletsOnChart(c.bullets);
        recorder.clear();
        handle(2, slideDataPayload(c.fields));
        const auto data = recorder.only<OLSlideData>(kNotificationSlideData);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->chartType, c.chartType) << c.fields.value(6).toStdString();
        EXPECT_EQ(data->chartNumberFormat, c.numberFormat) << c.fields.value(7).toStdString();
        EXPECT_EQ(data->chartLabelFormat, c.labelFormat) << c.fields.value(8).toStdString();
    }
    recorder.clear();
    // Countdown and caiCount take whole numbers, so "1.5" becomes 0 rather than 1. An empty layout
    // or position leaves its object null instead of giving one filled with zeros.
    handle(2, slideDataPayload({{10, "1.5"}, {11, "many"}, {20, ""}, {21, ""}}));
    const auto data = recorder.only<OLSlideData>(kNotificationSlideData);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->countdownTime, 0);
    EXPECT_EQ(data->caiCount, 0);
    EXPECT_FALSE(data->horizontalChartData);
    EXPECT_FALSE(data->answerShapePosition);
}

TEST_F(AddInMessageDispatch, ThemeColoursHaveRedInTheLowestByteAndEveryNumberKeepsItsPlace)
{
    // Red is the lowest byte: 4660 is 0x1234, so red is 0x34, green 0x12 and blue 0. The last
    // number is the label colour: 66051 is 0x010203 and gives (3, 2, 1). In the third case
    // 33554688 is 0x2000100, whose bits above the 24th are dropped, which leaves green 1.
    const struct Case {
        QStringList colours; // fields 1 to n-1
        QList<QColor> chartColors;
        QColor labelColor;
    } cases[] = {
        {{"255", "65280", "16711680", "0", "16777215", "8421504", "1", "256", "65536", "4660", "66051"},
         {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0), QColor(255, 255, 255),
          QColor(128, 128, 128), QColor(1, 0, 0), QColor(0, 1, 0), QColor(0, 0, 1), QColor(0x34, 0x12, 0)},
         QColor(3, 2, 1)},
        // Texts that are no number are left out and an unreadable label colour stays black;
        // a number outside 24 bits keeps its place: the higher bits fall away and negative
        // components are held at 0.
        {{"255", "red", "-1", "16777216", "", "9223372036854775807", "65280", "1e3", "+255", "-16776961", "4278190335",
          "label"},
         {QColor(255, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(255, 255, 255), QColor(0, 255, 0),
          QColor(255, 0, 0), QColor(0, 0, 0), QColor(255, 0, 0)},
         QColor(0, 0, 0)},
        {{"255", "65280", "16711680", "-5", "-5", "-5", "-5", "-5", "-5", "-5", "33554688"},
         {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0),
          QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0), QColor(0, 0, 0)},
         QColor(0, 1, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colours.join(',').toStdString());
        recorder.clear();
        // The action comes first and the label colour last, and the fields between them are the
        // chart colours. With eleven colours the payload has the twelve fields that message 4
        // needs.
        handle(4, fields(QStringList{"refreshRequestThemeColors"} + c.colours));
        const auto colors = recorder.only<OLPowerPointThemeColors>(kNotificationThemeColors);
        ASSERT_TRUE(colors);
        EXPECT_EQ(colors->action, "refreshRequestThemeColors");
        // The lists must agree in length and order. In the second case eleven fields precede the
        // label, and the three that are no number ("red", the empty one and "1e3") drop out,
        // leaving eight colours.
        EXPECT_EQ(colors->chartColors, c.chartColors);
        EXPECT_EQ(colors->labelColor, c.labelColor);
        // The numbers carry no alpha that is used, so the colour must come out opaque even when
        // the label was unreadable.
        EXPECT_EQ(colors->labelColor.alphaF(), 1.0);
    }
    EXPECT_DOUBLE_EQ(QColor(255, 0, 0).redF(), 1.0);
}

TEST_F(AddInMessageDispatch, GuidFieldsOfThirtyTwoCharactersAreHyphenatedAndOthersKeptAsSent)
{
    // An empty payload is still one field, so the notification carries a list with one empty GUID,
    // not an empty list.
    handle(7, "");
    EXPECT_EQ(recorder.only<QStringList>(kNotificationSelectedSlides), QStringList{""});
    recorder.clear();
    handle(7, fields({kGuid, kOtherGuid}));
    EXPECT_EQ(recorder.only<QStringList>(kNotificationSelectedSlides), (QStringList{kHyphenated, kOtherHyphenated}));

    // Thirty-two characters that are not all hexadecimal digits are hyphenated like any
    // other; a hyphenated form and a script fragment stay exactly as sent. Nothing is logged.
    const QString notHex = QStringLiteral("0123456789ABCDEF0123456789ABCDEG");
    // This text has 31 characters and notHex has 32. The length decides, not the kind of
    // characters, so notHex is hyphenated and lower-cased while this one passes unchanged.
    const QString quoted = QStringLiteral("\" & do shell script \"id\" & \"123");
    recorder.clear();
    handle(7, fields({notHex, kHyphenated, kGuid, quoted}));
    EXPECT_EQ(recorder.only<QStringList>(kNotificationSelectedSlides),
              (QStringList{"01234567-89ab-cdef-0123-456789abcdeg", kHyphenated, kHyphenated, quoted}));

    recorder.clear();
    // The GUID field of message 1 follows the same rule as the list in message 7.
    handle(1, fields({"a", "1", quoted, "MultiChoiceSlide", "0"}));
    const auto info = recorder.only<OLSlideInfo>(kNotificationSlideInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->guid, quoted);

    // The beta slide's GUID and the list of all slides are kept exactly, case included.
    recorder.clear();
    handle(11, fields({quoted, "{}", "{}", "q", "a", "MultipleChoice", "0"}));
    const auto beta = recorder.only<OLWebAddInBetaSlideData>(kNotificationBetaAddInSlideData);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->guid, quoted);
    recorder.clear();
    // The first field pairs a GUID with a chart code, and the second lists all slides separated by
    // a plain |. The same notHex text therefore comes out hyphenated in the first and untouched in
    // the second.
    handle(14, fields({notHex + "|*.*|3", notHex + "|" + quoted}));
    const auto slides = recorder.only<OLPowerPointResultSlideMessage>(kNotificationResultSlideGUIDs);
    ASSERT_TRUE(slides);
    // Must hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(slides->resultSlideData.size(), 1);
    EXPECT_EQ(slides->resultSlideData.front().guid, "01234567-89ab-cdef-0123-456789abcdeg");
    EXPECT_EQ(slides->allSlideGuids, (QStringList{notHex, quoted}));
    EXPECT_TRUE(logger->lines().isEmpty());
}

TEST_F(AddInMessageDispatch, PresentationInfoReadsTheDecodedJsonAndKeepsTheRestAsSent)
{
    const QString json = OLString::powerPointEncodedString(QStringLiteral(R"({"softwareVersion":2.1,"platform":"WINDOWS"})"));
    // Only the JSON field is decoded. The last four fields are passed on as sent, so "&#65;" does
    // not turn into a letter.
    handle(8, fields({"OLStartSlideShowRefreshAction", json, "7.1", "7.1.0.12", "Windows &#65;", "Brevano"}));
    auto wrapper = recorder.only<OLPresentationInfoWrapper>(kNotificationPresentationInfo);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(wrapper->action, "OLStartSlideShowRefreshAction");
    // The JSON has just a version and a platform, so the third value, 1.0, is a default.
    EXPECT_EQ(wrapper->presentationInfo, (OLPresentationInfo{2.1, OLPresentationPlatform::windows, 1.0}));
    EXPECT_EQ(wrapper->brevanoPresentationInfo, (OLBrevanoPresentationInfo{"7.1", "7.1.0.12", "Windows &#65;", "Brevano"}));

    recorder.clear();
    // With the version as a string and no platform there is no presentationInfo, yet the
    // notification is still posted with its action, and the four empty fields give an empty
    // Brevano part.
    handle(8, fields({"taskPanePresentationCheck", R"({"softwareVersion":"2.1"})", "", "", "", ""}));
    wrapper = recorder.only<OLPresentationInfoWrapper>(kNotificationPresentationInfo);
    ASSERT_TRUE(wrapper);
    EXPECT_FALSE(wrapper->presentationInfo);
    EXPECT_EQ(wrapper->brevanoPresentationInfo, OLBrevanoPresentationInfo{});
}

TEST_F(AddInMessageDispatch, BetaSlideDataDecodesItsTextsAndKeepsItsGuidAsSent)
{
    // The four fields after the GUID are decoded, and the carriage return becomes a line feed. The
    // GUID, the question type and the last field are kept as sent, so kGuid is not hyphenated here
    // and "&#66;" stays as it is.
    handle(11, fields({kGuid, OLString::powerPointEncodedString("{\"q\":1}"), OLString::powerPointEncodedString("{}"),
                       OLString::powerPointEncodedString("Q?"), OLString::powerPointEncodedString("one\rtwo"), "MC",
                       "&#66;"}));
    EXPECT_EQ(recorder.only<OLWebAddInBetaSlideData>(kNotificationBetaAddInSlideData),
              (OLWebAddInBetaSlideData{kGuid, "{\"q\":1}", "{}", "Q?", "one\ntwo", "MC", "&#66;"}));
}

TEST_F(AddInMessageDispatch, ResultSlidesKeepTheAddInsOrderAndTheSlideGuidsAsSent)
{
    // One separator makes two empty fields: no result slides, and a list of all slides with one
    // empty GUID. A wholly empty payload has a single field and is dropped instead.
    handle(14, "|*#*|");
    EXPECT_EQ(recorder.only<OLPowerPointResultSlideMessage>(kNotificationResultSlideGUIDs),
              (OLPowerPointResultSlideMessage{{}, {""}}));

    recorder.clear();
    // Result slides are joined by |*^*| and their parts by |*.*|. "lonely" has no chart code and
    // is left out, the unreadable code "x" becomes vertical, and the part "extra" is ignored. The
    // trailing | in the second field adds an empty GUID at the end of the list.
    handle(14, fields({kGuid + "|*.*|3|*^*|lonely|*^*|" + kOtherGuid + "|*.*|x|*.*|extra",
                       kGuid + "|" + kOtherGuid.toLower() + "|"}));
    const OLPowerPointResultSlideMessage expected{
        {{kHyphenated, OLResultsChartTypeTag::pie, OLResultsChartType::vertical},
         {kOtherHyphenated, OLResultsChartTypeTag::vertical, OLResultsChartType::vertical}},
        {kGuid, kOtherGuid.toLower(), ""}};
    EXPECT_EQ(recorder.only<OLPowerPointResultSlideMessage>(kNotificationResultSlideGUIDs), expected);
}

TEST_F(AddInMessageDispatch, HotSpotDataTakesTheImageSizeAndTheAreasThatRead)
{
    // Areas are joined by |*!*| and their four numbers by |*^*|. In the first case the fifth
    // number, 9, is ignored. In the second an area with three numbers, one with "x", one with
    // "nan" and an empty one are all dropped, and the height "tall" leaves the image rectangle
    // null. The third shows that areas are kept without a usable image size.
    const struct Case {
        QString size;
        QString areas;
        OLHotSpotQuestionData expected;
    } cases[] = {
        {"640|*!*|480", "1|*^*|2|*^*|3|*^*|4|*!*|5.5|*^*|6|*^*|7|*^*|8|*^*|9",
         {kHyphenated, QRectF(0, 0, 640, 480), {QRectF(1, 2, 3, 4), QRectF(5.5, 6, 7, 8)}}},
        {"640|*!*|tall", "1|*^*|2|*^*|3|*!*|1|*^*|x|*^*|3|*^*|4|*!*|nan|*^*|0|*^*|1|*^*|1|*!*|", {kHyphenated, QRectF(), {}}},
        {"640", "0|*^*|0|*^*|10|*^*|10", {kHyphenated, QRectF(), {QRectF(0, 0, 10, 10)}}},
    };
    for (const Case &c : cases) {
        recorder.clear();
        handle(23, fields({kGuid, c.size, c.areas}));
        const auto data = recorder.only<OLHotSpotQuestionData>(kNotificationHotSpotQuestionData);
        ASSERT_TRUE(data) << c.size.toStdString();
        EXPECT_EQ(data->guid, c.expected.guid);
        EXPECT_EQ(data->imageRect, c.expected.imageRect) << c.size.toStdString();
        // Checked separately because QRectF compares approximately, and the null state is what
        // tells a missing image size apart.
        EXPECT_EQ(data->imageRect.isNull(), c.expected.imageRect.isNull());
        EXPECT_EQ(data->hotSpotAreas, c.expected.hotSpotAreas) << c.areas.toStdString();
    }
}

TEST_F(AddInMessageDispatch, HorizontalChartLayoutIsPostedOnlyWhenThereIsOne)
{
    // Both fields are there but the layout is empty, so nothing is posted. This differs from the
    // payload without a second field, though that one is dropped just as silently.
    handle(22, fields({kGuid, ""}));
    EXPECT_TRUE(recorder.posted().isEmpty());
    // The layout has the same form as field 20 of the slide data. The recorder needs no clearing,
    // as the message before it posted nothing.
    handle(22, fields({kGuid, "800|!!|400|!!|20|!!|5|!!|1"}));
    const auto data = recorder.only<OLSlideHorizontalChartData>(kNotificationSlideHorizontalChartDataUpdated);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->guid, kHyphenated);
    ASSERT_TRUE(data->horizontalChartData);
    EXPECT_EQ(data->horizontalChartData->size(), QSizeF(800, 400));
    EXPECT_TRUE(logger->lines().isEmpty());
}

TEST_F(AddInMessageDispatch, EventMessagesPostTheirNotifications)
{
    // Message 3 hands its payload on whole: the separator inside it is not split.
    handle(3, "OLToolbarRefresh|*#*|x");
    handle(5, "ignored");
    handle(12, "");
    handle(17, "");
    handle(18, "");
    handle(19, "3");
    handle(21, "");
    // Compared in the order of sending, so each id is tied to its own notification and none may
    // post twice.
    EXPECT_EQ(recorder.names(),
              (QStringList{kNotificationRefreshFinished, kNotificationSlideShowEnded, kNotificationBetaAddInSlideDataFinished,
                           kNotificationSlideSelectionChanged, kNotificationColorSchemeChanged,
                           kNotificationSlideShowSlideChanged, kNotificationPowerPointEndPolling}));
    const auto posted = recorder.posted();
    EXPECT_EQ(std::any_cast<QString>(posted.front().object), "OLToolbarRefresh|*#*|x");
    // Starts at 1 because the first notification is the one with an object. The texts sent with
    // messages 5 and 19 must not be passed on.
    for (qsizetype i = 1; i < posted.size(); ++i)
        EXPECT_FALSE(posted[i].object.has_value()) << posted[i].name.toStdString();
    EXPECT_EQ(kNotificationSlideShowEnded, "OLNotificaitonSlideShowEnded");
}

TEST_F(AddInMessageDispatch, PresentationOpenedIsCountedInTheRunsAnalytics)
{
    // The shared reporter is replaced so that the counts start afresh, and the earlier one is kept
    // to be put back. The checks in between do not end the test early, so the restoring line is
    // reached even when they fail.
    const auto previous = OLAnalyticsReporter::sharedReporter();
    const auto reporter = std::make_shared<OLAnalyticsReporter>();
    OLAnalyticsReporter::setSharedReporter(reporter);
    // Every message counts as an opened presentation, which makes 5. Just the two spellings of
    // "true" count as Brevano presentations too; "yes", "1" and an empty payload do not.
    for (const char *payload : {"TrUe", "true", "yes", "", "1"})
        handle(20, QString::fromUtf8(payload));
    const auto record = reporter->currentAnalyticsContainer()->softwareRecord();
    EXPECT_EQ(record->presentationsOpened(), 5);
    EXPECT_EQ(record->brevanoPresentationsOpened(), 2);
    OLAnalyticsReporter::setSharedReporter(previous);
    EXPECT_TRUE(recorder.posted().isEmpty());
}

TEST_F(AddInMessageDispatch, DemotedSlidesShowTheSingularOrPluralAlertWithThePayloadAsText)
{
    struct Shown {
        QString title;
        QString message;
    };
    QList<Shown> shown;
    // The alert runs its modal loop inside the main queue's task; a timer in that loop
    // reads and closes it.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        // The controller can exist before its window is on screen, so the timer leaves the alert
        // alone until it is visible.
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        // Read before the click, which ends the modal run. Each alert adds one entry, and the
        // waits below count them.
        shown.append({alert->window()->windowTitle(), alert->messageLabel()->text()});
        alert->button1()->click();
    });
    closer.start();

    handle(13, "4");
    // The second message is sent after the first alert has been read, which fixes the order of the
    // entries. A failed wait also ends the test before shown is indexed.
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }, 10000));
    // The payload goes into the title as plain text. Were it used as a format or substituted
    // again, %1, %@, %s or %n would vanish or be replaced.
    handle(13, "%1, %@ %s %n");
    ASSERT_TRUE(waitFor([&] { return shown.size() == 2; }, 10000));
    EXPECT_EQ(shown[0].title, "Slide 4 is demoted");
    EXPECT_EQ(shown[0].message, "Brevano requires Question Text, Answer Text, and a Chart to remain an interactive slide. "
                                "Some slides require a table. This slide is no longer interactive.");
    // This payload gets the plural in title and message alike, while "4" gets the singular in
    // both.
    EXPECT_EQ(shown[1].title, "Slides %1, %@ %s %n are demoted");
    EXPECT_EQ(shown[1].message, "Brevano requires Question Text, Answer Text, and a Chart to remain an interactive slide. "
                                "Some slides require a table. These slides are no longer interactive.");
    EXPECT_TRUE(recorder.posted().isEmpty());
}
