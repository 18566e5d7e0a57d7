/*
 * Checks the records exchanged with the PowerPoint add-in as plain values, without a window or a
 * message channel. The presentation info goes through its JSON form in both directions: missing
 * members are filled with defaults, members of the wrong kind reject the object, and written text
 * is compared byte for byte. The slide data record is checked as it stands when
 * default-constructed, and the result slide message by its lookup of slide guids. The tests share
 * no state, so they can run in any order.
 */
#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "DataObjects/Polling/OLPowerPointResultSlideMessage.h"
#include "DataObjects/Polling/OLPresentationInfo.h"
#include "DataObjects/Polling/OLSlideData.h"

#include <gtest/gtest.h>

TEST(PresentationInfo, ReadsItsJsonFormWithTheDefaultsOfMissingMembers)
{
    // The expected result wherever a member is missing or null: this software's own version, the
    // Mac platform and protocol version 1.
    const OLPresentationInfo ownVersion{OLNumber::softwareVersion(), OLPresentationPlatform::mac, 1.0};
    // A nullopt in expected means that parsing must yield no object at all. An unknown platform is
    // milder than a bad number: "windows" in lower case or the number 7 falls back to mac and the
    // object stays readable.
    const struct Case {
        const char *json;
        std::optional<OLPresentationInfo> expected;
    } cases[] = {
        {"{}", ownVersion},
        {R"({"softwareVersion": null, "platform": null, "protocolVersion": null})", ownVersion},
        {R"({"softwareVersion": 2.5, "platform": "WINDOWS", "protocolVersion": 3})",
         OLPresentationInfo{2.5, OLPresentationPlatform::windows, 3.0}},
        {R"({"softwareVersion": 4, "platform": "windows", "extra": [1, 2]})",
         OLPresentationInfo{4.0, OLPresentationPlatform::mac, 1.0}},
        {R"({"platform": 7})", ownVersion},
        // A number member of another kind makes the whole object unreadable.
        {R"({"softwareVersion": "2.5"})", std::nullopt},
        {R"({"protocolVersion": true})", std::nullopt},
        {"[]", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto info = OLJsonCoding::objectFromJsonString<OLPresentationInfo>(QString::fromUtf8(c.json));
        // Stops the test on a mismatch, so c.expected is known to hold a value when it is
        // dereferenced below.
        ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.json;
        if (info) {
            EXPECT_EQ(info->softwareVersion, c.expected->softwareVersion) << c.json;
            EXPECT_EQ(info->platform, c.expected->platform) << c.json;
            EXPECT_EQ(info->protocolVersion, c.expected->protocolVersion) << c.json;
        }
    }
}

TEST(PresentationInfo, WritesAllThreeMembersAndReadsThemBack)
{
    const OLPresentationInfo info{3.25, OLPresentationPlatform::windows, 2.0};
    const auto json = OLJsonCoding::jsonString(info);
    ASSERT_TRUE(json);
    // The exact text fixes the member order, the lack of spaces and the form of whole numbers: 2.0
    // is written as 2, while 3.25 keeps its fraction.
    EXPECT_EQ(*json, R"({"softwareVersion":3.25,"platform":"WINDOWS","protocolVersion":2})");
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<OLPresentationInfo>(*json), info);
}

TEST(PresentationInfo, PlatformRawValuesAreExact)
{
    EXPECT_EQ(fromRawValue<OLPresentationPlatform>("MAC"), OLPresentationPlatform::mac);
    EXPECT_EQ(fromRawValue<OLPresentationPlatform>("WINDOWS"), OLPresentationPlatform::windows);
    // Matching is case-sensitive, so "mac" and "Windows" give no platform.
    for (const char *raw : {"mac", "Windows", "", "LINUX"})
        EXPECT_FALSE(fromRawValue<OLPresentationPlatform>(QString::fromUtf8(raw))) << raw;
    EXPECT_EQ(toRawValue(OLPresentationPlatform::windows), "WINDOWS");
}

TEST(SlideData, EmptyRecordHasAVerticalCountChartWithBulletsAndNothingElse)
{
    const OLSlideData data;
    EXPECT_EQ(data.chartType, OLResultsChartTypeTag::vertical);
    EXPECT_EQ(data.chartNumberFormat, OLNumberFormatTag::count);
    EXPECT_EQ(data.chartLabelFormat, OLLabelFormatTag::bullets);
    EXPECT_EQ(data.countdownTime, 0);
    EXPECT_EQ(data.caiCount, 0);
    // The flags are joined into one condition, so a single one that starts out true fails the
    // check.
    EXPECT_FALSE(data.liveCharting || data.pictureSlide || data.readOnly || data.hasResponseCounter || data.hasPrompt
                 || data.hasStats || data.hasCountdownSound);
    EXPECT_FALSE(data.horizontalChartData);
    EXPECT_FALSE(data.answerShapePosition);
    EXPECT_TRUE(data.guid.isEmpty() && data.questionXML.isEmpty() && data.rgbColors.isEmpty());
}

TEST(ResultSlideMessage, ASlideIsFoundWhateverTheCaseAndHyphensOfItsGuid)
{
    OLPowerPointResultSlideMessage message;
    // One stored guid is in upper case and the other in lower case, both without hyphens, so the
    // lookup has to level the stored side as well as the guid it is asked for.
    message.allSlideGuids = {QStringLiteral("0F8FAD5BD9CB469FA16570867728950E"), QStringLiteral("7c9e6679742540de944be07fc1f90ae7")};
    for (const char *guid : {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E",
                             "0f8fad5bd9cb469fa16570867728950e", "7C9E6679-7425-40DE-944B-E07FC1F90AE7"})
        EXPECT_TRUE(message.containsSlide(QString::fromLatin1(guid))) << guid;
    // Differs from the first stored guid in its last digit alone, F against E, so a match on a
    // prefix would be caught.
    EXPECT_FALSE(message.containsSlide(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950f")));
    EXPECT_FALSE(message.containsSlide(QString()));
}
