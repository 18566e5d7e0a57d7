/*
 * Turns small JSON texts into participants and results slide options, and compares what comes out
 * with the expected members or with a refusal. A text is first parsed to a JSON value, and
 * fromJson then makes an object of it or gives nothing. The encoding checks go the other way, from
 * toJson to the bytes of OLJsonWriter or straight back into fromJson. Most cases sit in tables
 * whose rows are traced by name or by their JSON, so a failure names its row.
 */
#include "BVDataObjects/DataObjects/Participants/OLParticipant.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLResultsSlideOptions.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

namespace {

// Gives null both for text that is not JSON and for JSON that fromJson refuses, so a test that
// expects null has to pass well-formed JSON to say anything about the decoding.
std::shared_ptr<OLParticipant> decodeParticipant(const char *json)
{
    const auto value = OLJsonReader::parse(QByteArray(json));
    if (!value)
        return nullptr;
    return OLParticipant::fromJson(*value);
}

// Rows fill this by position, so the order of the fields is part of the table: four texts, the
// flag, the pulsaroId, then the devices.
struct Expected {
    const char *osterlinId, *firstName, *lastName, *email;
    bool licensed;
    const char *pulsaroId;
    QStringList deviceIds;
};

struct DecodeCase {
    const char *name;
    const char *json;
    Expected expected;
};

// The id counts only beside a pulsaroId that is not empty: {"id":"u1","pulsaroId":""} leaves
// osterlinId empty. Without one the id is not even checked for its type, so {"id":5} still
// decodes, while the next test has "id":7 beside "pulsaroId":"p" refused.
TEST(Participant, DecodesMembersAndReadsIdOnlyWithAMobileAccount)
{
    const DecodeCase cases[] = {
        {"empty object", "{}", {"", "", "", "", false, "", {}}},
        {"full",
         R"({"id":"u1","firstName":"Ada","lastName":"Lovelace","email":"a@x.org","isLicensed":true,"pulsaroId":"p9","tapnodes":["A1","B2"]})",
         {"u1", "Ada", "Lovelace", "a@x.org", true, "p9", {"A1", "B2"}}},
        {"id without pulsaroId", R"({"id":"u1","firstName":"Ada"})", {"", "Ada", "", "", false, "", {}}},
        {"id with empty pulsaroId", R"({"id":"u1","pulsaroId":""})", {"", "", "", "", false, "", {}}},
        {"wrong-typed id ignored without pulsaroId", R"({"id":5})", {"", "", "", "", false, "", {}}},
        {"pulsaroId without id", R"({"pulsaroId":"p9"})", {"", "", "", "", false, "p9", {}}},
        {"nulls read as absent",
         R"({"id":null,"firstName":null,"isLicensed":null,"pulsaroId":"p","tapnodes":null})",
         {"", "", "", "", false, "p", {}}},
        {"unknown members ignored", R"({"nickname":"x","tapnodes":[]})", {"", "", "", "", false, "", {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = decodeParticipant(c.json);
        // Stops the test here, because the lines below go through the pointer.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->osterlinId(), QString::fromUtf8(c.expected.osterlinId));
        EXPECT_EQ(p->firstName(), QString::fromUtf8(c.expected.firstName));
        EXPECT_EQ(p->lastName(), QString::fromUtf8(c.expected.lastName));
        EXPECT_EQ(p->email(), QString::fromUtf8(c.expected.email));
        EXPECT_EQ(p->licensed(), c.expected.licensed);
        EXPECT_EQ(p->pulsaroId(), QString::fromUtf8(c.expected.pulsaroId));
        EXPECT_EQ(p->deviceIds(), c.expected.deviceIds);
    }
}

// One member of the wrong type refuses the whole object; nothing is converted, so the text "true"
// is no boolean and 1 is no name. Arrays are checked element by element, which is why ["a",1]
// fails as well.
TEST(Participant, WrongTypesFailTheDecodingAndTheList)
{
    const char *bad[] = {
        R"({"isLicensed":"true"})",
        R"({"firstName":1})",
        R"({"email":false})",
        R"({"tapnodes":["a",1]})",
        R"({"tapnodes":"a"})",
        R"({"pulsaroId":"p","id":7})",
        R"([])",
        R"("participant")",
    };
    for (const char *json : bad) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(decodeParticipant(json));
    }
    // The first element is good and the second is not: the list is refused as a whole instead of
    // coming back with one participant.
    const auto list = OLJsonCoding::objectFromJsonString<QList<std::shared_ptr<OLParticipant>>>(
        QStringLiteral(R"([{"firstName":"A"},{"isLicensed":1}])"));
    EXPECT_FALSE(list);
    const auto good = OLJsonCoding::objectFromJsonString<QList<std::shared_ptr<OLParticipant>>>(
        QStringLiteral(R"([{"firstName":"A"},{"firstName":"B"}])"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->size(), 2);
}

// Members at their defaults are written too, so an empty participant still gives seven members in
// a fixed order, whatever order they were read in.
TEST(Participant, EncodesAllSevenMembersInOrderAndRoundTrips)
{
    const auto empty = decodeParticipant("{}");
    ASSERT_TRUE(empty);
    // A failed write becomes an empty array here and so shows up as a plain mismatch.
    EXPECT_EQ(OLJsonWriter::write(empty->toJson()).value_or(QByteArray()),
              QByteArray(R"({"id":"","firstName":"","lastName":"","email":"","isLicensed":false,"pulsaroId":"","tapnodes":[]})"));

    // The members come in another order than they are written, the slash is escaped as JSON
    // allows, and two names have letters outside ASCII.
    const auto full = decodeParticipant(
        R"({"tapnodes":["T1"],"id":"u\/1","pulsaroId":"p","isLicensed":true,"email":"e","lastName":"Ł","firstName":"Zoë"})");
    ASSERT_TRUE(full);
    // Goes through the JSON value and not through text, so this part checks toJson against
    // fromJson without the writer.
    const auto again = OLParticipant::fromJson(full->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->osterlinId(), QStringLiteral("u/1"));
    EXPECT_EQ(again->firstName(), QString::fromUtf8("Zoë"));
    EXPECT_EQ(again->lastName(), QString::fromUtf8("Ł"));
    EXPECT_EQ(again->email(), QStringLiteral("e"));
    EXPECT_TRUE(again->licensed());
    EXPECT_EQ(again->pulsaroId(), QStringLiteral("p"));
    EXPECT_EQ(again->deviceIds(), QStringList{QStringLiteral("T1")});
}

// An empty text is a valid source, but a missing one is not, and null counts as missing. Members
// with other names are ignored.
TEST(ResultsSlideOptions, RequiresATextPrimarySource)
{
    struct Case {
        const char *json;
        bool decodes;
        const char *primarySource;
    };
    const Case cases[] = {
        {R"({"primarySource":""})", true, ""},
        {R"({"primarySource":"Q1","other":1})", true, "Q1"},
        {R"({})", false, ""},
        {R"({"primarySource":null})", false, ""},
        {R"({"primarySource":3})", false, ""},
        {R"(["primarySource"])", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = OLJsonReader::parse(QByteArray(c.json));
        // Every row is well-formed JSON, so a refusal below comes from fromJson and not from the
        // parser.
        ASSERT_TRUE(value);
        const auto options = OLResultsSlideOptions::fromJson(*value);
        ASSERT_EQ(bool(options), c.decodes);
        if (options) {
            EXPECT_EQ(options->primarySource(), QString::fromUtf8(c.primarySource));
        }
    }
    // The braces matter: with QString() the line would declare a function. A null string has to be
    // written as "", not as null, or it could not be read back.
    const OLResultsSlideOptions options(QString{});
    EXPECT_EQ(OLJsonWriter::write(options.toJson()).value_or(QByteArray()), QByteArray(R"({"primarySource":""})"));
}

} // namespace
