/*
 * Checks how question templates are decoded from JSON, built from the different question classes
 * and written back. Decoding is forgiving about the slide type, which falls back to multiple
 * choice, and strict about the other fields, where a wrong type rejects the whole template. The
 * round trip encodes a template, decodes it and compares the two by value, so a field lost on
 * either way shows up.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"

#include <gtest/gtest.h>

namespace {
// Gives null both when the text does not parse and when the decoder refuses it. Texts meant to be
// refused must therefore be well-formed JSON, or they prove nothing about the decoder.
std::shared_ptr<OLCustomQuestion> decode(const char *text)
{
    const auto json = OLJsonReader::parse(QByteArray(text));
    return json ? OLCustomQuestion::fromJson(*json) : nullptr;
}
} // namespace

TEST(CustomQuestion, DecodesLenientKindsAndStrictTypes)
{
    const auto empty = decode("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, OLCustomQuestion());

    // Unknown names, a number and null all end as multiple choice instead of failing. Names are
    // matched with their case: "wordcloud" falls back while "WORDCLOUD" is recognised.
    const struct {
        const char *json;
        OLCustomQuestionSlideType type;
    } kinds[] = {
        {R"({"slideType": "HOTSPOT"})", OLCustomQuestionSlideType::multipleChoice},
        {R"({"slideType": 3})", OLCustomQuestionSlideType::multipleChoice},
        {R"({"slideType": null})", OLCustomQuestionSlideType::multipleChoice},
        {R"({"slideType": "wordcloud"})", OLCustomQuestionSlideType::multipleChoice},
        {R"({"slideType": "WORDCLOUD"})", OLCustomQuestionSlideType::wordCloud},
        {R"({"slideType": "NUMERIC_RESPONSE"})", OLCustomQuestionSlideType::numericResponse},
    };
    for (const auto &k : kinds) {
        const auto q = decode(k.json);
        ASSERT_TRUE(q) << k.json;
        EXPECT_EQ(q->slideType(), k.type) << k.json;
    }

    // One wrong element is enough to refuse a list, as in ["A", 2], and the text "true" does not
    // pass for a boolean. The last entry is an array where an object is required.
    for (const char *bad : {R"({"name": 5})", R"({"questionText": true})", R"({"answers": "A"})", R"({"answers": ["A", 2]})",
                            R"({"pinned": "true"})", "[]"})
        EXPECT_FALSE(decode(bad)) << bad;

    // An explicit null counts as a missing field, so this equals the template decoded from "{}".
    const auto nulls = decode(R"({"name": null, "questionText": null, "answers": null, "pinned": null})");
    ASSERT_TRUE(nulls);
    EXPECT_EQ(*nulls, OLCustomQuestion());
}

TEST(CustomQuestion, TemplatesOfQuestionsAndTheirJsonRoundTrip)
{
    OLMultipleChoiceQuestion mc;
    mc.setText(QStringLiteral("Pick one"));
    mc.addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Red")));
    mc.addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Blue")));
    OLShortAnswerQuestion cloud;
    cloud.setText(QStringLiteral("One word"));
    cloud.setWordCloud(true);
    OLShortAnswerQuestion shortAnswer;
    OLNumericResponseQuestion numeric;
    OLHotSpotQuestion hotSpot;

    // The answers are optional: no list at all differs from an empty one, and among these cases
    // the multiple choice question alone has a list. A hot spot question has no slide type of its
    // own here and becomes multiple choice without answers.
    const struct {
        const OLQuestion *question;
        OLCustomQuestionSlideType type;
        std::optional<QStringList> answers;
    } cases[] = {
        {&mc, OLCustomQuestionSlideType::multipleChoice, QStringList{"Red", "Blue"}},
        {&cloud, OLCustomQuestionSlideType::wordCloud, std::nullopt},
        {&shortAnswer, OLCustomQuestionSlideType::shortAnswer, std::nullopt},
        {&numeric, OLCustomQuestionSlideType::numericResponse, std::nullopt},
        {&hotSpot, OLCustomQuestionSlideType::multipleChoice, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toRawValue(c.type).toStdString());
        const OLCustomQuestion templ(*c.question);
        EXPECT_EQ(templ.name(), c.question->text());
        EXPECT_EQ(templ.questionText(), c.question->text());
        EXPECT_EQ(templ.slideType(), c.type);
        EXPECT_EQ(templ.answers(), c.answers);
        EXPECT_FALSE(templ.pinned());

        const OLJsonValue json = templ.toJson();
        const OLJsonObject *object = json.objectValue();
        ASSERT_TRUE(object);
        // All five fields are written every time; missing answers appear as a null entry rather
        // than being left out, which is why the entry can be dereferenced on the next line.
        EXPECT_EQ(object->size(), 5);
        EXPECT_EQ(object->value("answers")->isNull(), !c.answers);
        const auto back = OLCustomQuestion::fromJson(json);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, templ);
    }
    // Pins the written spelling itself; the round trip alone would also pass if encoder and
    // decoder agreed on another word.
    EXPECT_EQ(*OLCustomQuestion(cloud).toJson().objectValue()->value("slideType"), OLJsonValue("WORDCLOUD"));

    OLCustomQuestion pinned;
    pinned.setPinned(true);
    // An empty list must come back as an empty list, not as missing answers, or the comparison
    // below fails. The pinned flag is covered here because the templates above all have it off.
    pinned.setAnswers(QStringList{});
    EXPECT_EQ(*OLCustomQuestion::fromJson(pinned.toJson()), pinned);
}
