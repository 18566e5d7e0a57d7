/*
 * Checks the JSON value type, its writer, its reader and the typed coding built on them, mostly by
 * comparing exact text in both directions. Plain values pass through the two helpers at the top,
 * while typed records, built-in kinds and AnyCodable go through OLJsonCoding, which starts from or
 * ends in JSON text. Refusal is tested as closely as success: input or values with no valid
 * reading or form must give an empty optional, not a nearby value. The tests share no state and
 * can run in any order.
 */
#include "BVDataObjects/Utilities/AnyCodable.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QDateTime>
#include <QSize>
#include <QTimeZone>
#include <QUrl>

#include <limits>

namespace {

// Turns a refused write into a marker text, so a comparison fails with a readable difference
// instead of dereferencing an empty optional.
QString written(const OLJsonValue &value)
{
    const auto text = OLJsonWriter::writeString(value);
    return text ? *text : QStringLiteral("<nothing>");
}

// Parses with the default options and drops the error; tests that need the message or other limits
// call the parser directly.
std::optional<OLJsonValue> read(const QByteArray &text) { return OLJsonReader::parse(text); }

TEST(JsonWriter, KeepsMemberOrderEscapesSlashesAndWritesExactNumbers)
{
    OLJsonObject object;
    object.insert("zeta", 1);
    object.insert("alpha", "a/b");
    object.insert("big", std::numeric_limits<quint64>::max());
    object.insert("min", std::numeric_limits<qint64>::min());
    object.insert("zeta", 2); // replaced where it stands
    // Both extremes need all 64 bits. A double holds 53 significant bits, so a number routed
    // through one would come out rounded.
    EXPECT_EQ(written(object), R"({"zeta":2,"alpha":"a\/b","big":18446744073709551615,"min":-9223372036854775808})");

    struct Case {
        OLJsonValue value;
        QString text;
    };
    // A whole double loses its fraction, so 3.0 becomes 3, while -0.0 keeps its sign. 1e16 and
    // 1.5e-05 take the exponent form with at least two exponent digits; 123456789012.5 and 0.0001
    // stay plain. A paired surrogate is written as the character itself, but the lone 0xD800 has
    // no UTF-8 form and must be escaped.
    const Case cases[] = {
        {OLJsonValue(), "null"},
        {true, "true"},
        {3.0, "3"},
        {2.5, "2.5"},
        {-0.0, "-0"},
        {0.1, "0.1"},
        {1e16, "1e+16"},
        {123456789012.5, "123456789012.5"},
        {0.0001, "0.0001"},
        {1.5e-05, "1.5e-05"},
        {-2.5e300, "-2.5e+300"},
        {QString("quote\" backslash\\ tab\t nl\n ctl\x01"), R"("quote\" backslash\\ tab\t nl\n ctl\u0001")"},
        {QString::fromUtf16(u"\u00E9\u65E5\U0001F600"), QString::fromUtf16(u"\"\u00E9\u65E5\U0001F600\"")},
        {QString(QChar(0xD800)), R"("\ud800")"},
        {OLJsonArray{1, "x", OLJsonArray{}, OLJsonObject{}}, R"([1,"x",[],{}])"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(written(c.value), c.text);

    // JSON has no text for NaN or infinity. One such number inside an array makes the whole write
    // fail, so no partial text comes back.
    EXPECT_EQ(OLJsonWriter::write(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(OLJsonWriter::write(OLJsonArray{1, std::numeric_limits<double>::infinity()}), std::nullopt);
    // The false option turns off the escaping of slashes, which is on by default.
    EXPECT_EQ(OLJsonWriter::write(OLJsonValue("a/b"), OLJsonWriter::Options{false}), QByteArray(R"("a/b")"));
}

TEST(JsonReader, ReadsExactNumbersOrderAndEscapes)
{
    const auto value = read(R"( {"b": [1, -2, 18446744073709551615, 1e2, 2.5, 99999999999999999999],
                                 "a": "x\/y\u00e9\ud83d\ude00\n", "b": null, "c": {"": false}} )");
    ASSERT_TRUE(value);
    const OLJsonObject *object = value->objectValue();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->keys(), QStringList({"b", "a", "c"})); // a repeated name keeps its first place, last value
    EXPECT_TRUE(object->value("b")->isNull());
    EXPECT_EQ(object->value("a")->stringValue(), QString::fromUtf16(u"x/y\u00E9\U0001F600\n"));

    // The spelling and the size decide the kind: 18446744073709551615 is 2^64-1 and fits only the
    // unsigned kind, 1e2 is floating point because of its exponent, and the twenty nines exceed 64
    // bits and fall back to floating point.
    const auto numbers = read("[1, -2, 18446744073709551615, 1e2, 2.5, 99999999999999999999, -0]");
    ASSERT_TRUE(numbers && numbers->arrayValue());
    const OLJsonArray &n = *numbers->arrayValue();
    EXPECT_EQ(n[0].type(), OLJsonValue::Type::integer);
    EXPECT_EQ(n[1].int64Value(), -2);
    EXPECT_EQ(n[2].type(), OLJsonValue::Type::unsignedInteger);
    EXPECT_EQ(n[2].uint64Value(), std::numeric_limits<quint64>::max());
    // Out of range gives nothing; a plain cast would have wrapped to -1.
    EXPECT_EQ(n[2].int64Value(), std::nullopt);
    EXPECT_EQ(n[3].type(), OLJsonValue::Type::floatingPoint);
    EXPECT_EQ(n[3].int64Value(), 100); // whole, so it reads as an integer
    EXPECT_EQ(n[4].int64Value(), std::nullopt);
    EXPECT_EQ(n[4].doubleValue(), 2.5);
    EXPECT_EQ(n[5].type(), OLJsonValue::Type::floatingPoint);
    EXPECT_EQ(n[6].int64Value(), 0);
    EXPECT_TRUE(std::signbit(*n[6].doubleValue())); // "-0" keeps its sign

    // Negative zero keeps its value through a write and a read, in every written form.
    for (const char *text : {"-0", "-0.0", "-0e0", "-0E-5"}) {
        const auto zero = read(text);
        ASSERT_TRUE(zero) << text;
        // A missing double counts as 1, which has no sign bit, so the check fails instead of
        // dereferencing an empty optional.
        EXPECT_TRUE(std::signbit(zero->doubleValue().value_or(1))) << text;
    }
    const auto back = read(*OLJsonWriter::write(-0.0));
    ASSERT_TRUE(back && back->doubleValue());
    EXPECT_TRUE(std::signbit(*back->doubleValue()));
    EXPECT_EQ(read("0")->type(), OLJsonValue::Type::integer);
    EXPECT_EQ(n[0].boolValue(), std::nullopt); // numbers are no Booleans

    const QByteArray roundTrip = R"({"id":"a\/b","n":[18446744073709551615,-1,0.5,true,null],"o":{"z":{},"a":[]}})";
    // This holds byte for byte only because the input is already in the writer's form, with
    // escaped slashes and no spaces. Member order and the kind of each number must survive too.
    EXPECT_EQ(OLJsonWriter::write(*read(roundTrip)), roundTrip);
}

TEST(JsonReader, RefusesMalformedAndHostileInput)
{
    // The byte escapes near the end are broken UTF-8: a stray 0xff, an overlong slash, an encoded
    // surrogate, a code point above U+10FFFF and a sequence cut short. 1e400 is well formed but
    // too large for a double. The explicit length 5 keeps the zero byte, where a plain C string
    // would end.
    const QByteArray cases[] = {
        "",
        " ",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "[1 2]",
        "{\"a\" 1}",
        "{a:1}",
        "'x'",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "+1",
        "NaN",
        "Infinity",
        "tru",
        "nul",
        "[1]x",
        "\"abc",
        "\"\\x\"",
        "\"\\u12G4\"",
        "\"\\u12\"",
        "\"tab\there\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe2\x82\"",
        "1e400",
        "-1e400",
        "{\"a\":1}}",
        "[\"a\"]]",
        QByteArray("[1,\0]", 5),
        "/* c */ 1",
    };
    for (const QByteArray &text : cases) {
        OLJsonReader::Error error;
        // Each refusal must also fill in a message, so a caller that passes an error object can
        // report the cause.
        EXPECT_EQ(OLJsonReader::parse(text, &error), std::nullopt) << text.toStdString();
        EXPECT_FALSE(error.message.isEmpty()) << text.toStdString();
    }

    // Deep nesting is refused at the limit, without exhausting the stack.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(read(deep), std::nullopt);
    // 512 levels are the last accepted depth; 513 are refused although the brackets balance.
    // Nested objects are limited as well as arrays.
    const QByteArray atLimit = QByteArray(512, '[') + QByteArray(512, ']');
    EXPECT_TRUE(read(atLimit));
    EXPECT_EQ(read(QByteArray(513, '[') + QByteArray(513, ']')), std::nullopt);
    EXPECT_EQ(read(QByteArray("{\"a\":").repeated(2000) + "1" + QByteArray(2000, '}')), std::nullopt);

    OLJsonReader::Options small;
    small.maxInputBytes = 4;
    // The text is valid but five bytes long, one more than the limit of four.
    EXPECT_EQ(OLJsonReader::parse(QByteArray("[1,2]"), small), std::nullopt);
    EXPECT_TRUE(read("\xEF\xBB\xBF[1]")); // a byte-order mark is allowed
    EXPECT_TRUE(read("1e-400")); // underflow reads as 0
}

TEST(JsonReader, ManyMembersReadInLinearTime)
{
    // A quadratic duplicate check would take minutes here.
    QByteArray text = "{";
    // Writes k0 to k199999, each followed by a comma, so the repeated k0 added after the loop is
    // needed to close the object correctly. It replaces the first value, which leaves 200000
    // members and -1 under k0.
    for (int i = 0; i < 200000; ++i)
        text += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    text += "\"k0\":-1}";
    const auto value = read(text);
    ASSERT_TRUE(value && value->objectValue());
    EXPECT_EQ(value->objectValue()->size(), 200000);
    EXPECT_EQ(value->objectValue()->value("k0")->int64Value(), -1);
    EXPECT_EQ(value->objectValue()->value("k199999")->int64Value(), 199999);
}

TEST(JsonValue, CopiesAreIndependent)
{
    OLJsonValue original = OLJsonObject{{"list", OLJsonArray{1, 2}}};
    OLJsonValue copy = original;
    // The change goes through two levels of mutable pointers, so the nested array must be
    // separated from the original too, not just the outer object.
    copy.mutableObjectValue()->mutableValue("list")->mutableArrayValue()->append(3);
    copy.mutableObjectValue()->insert("new", true);
    EXPECT_EQ(written(original), R"({"list":[1,2]})");
    EXPECT_EQ(written(copy), R"({"list":[1,2,3],"new":true})");
    // Equality compares the kind as well as the number, so 3 and 3.0 differ even though both are
    // written as 3. The width of the C++ integer makes no difference.
    EXPECT_NE(OLJsonValue(3), OLJsonValue(3.0));
    EXPECT_EQ(OLJsonValue(3), OLJsonValue(qint64(3)));

    OLJsonObject object{{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_TRUE(object.remove("b"));
    EXPECT_FALSE(object.remove("b"));
    // Removing b moves c from position 1 after it to the place b held, and lookup by name must
    // still find it. Inserting b again then appends it instead of restoring its old place.
    EXPECT_EQ(object.value("c")->int64Value(), 3);
    object.insert("b", 4);
    EXPECT_EQ(object.keys(), QStringList({"a", "c", "b"}));
}

// A record of the kind the system's clients decode and encode.
struct SessionRecord {
    QString name;
    qint64 count = 0;
    QDateTime cleanUpTime;
    // Absent and null both read as empty, and an empty note is left out when written.
    std::optional<QString> note;

    // The chain stops at the first member that fails, and the null check must come first because
    // the later calls dereference the pointer. A partly filled record is never returned.
    static std::optional<SessionRecord> fromJson(const OLJsonValue &json)
    {
        const OLJsonObject *o = json.objectValue();
        SessionRecord r;
        if (!o || !OLJsonCoding::decode(*o, "name", r.name) || !OLJsonCoding::decode(*o, "count", r.count)
            || !OLJsonCoding::decode(*o, "cleanUpTime", r.cleanUpTime) || !OLJsonCoding::decodeIfPresent(*o, "note", r.note))
            return std::nullopt;
        return r;
    }
    // The order of the inserts is the order of the written text, which the prefix check in the
    // coding test relies on.
    OLJsonValue toJson() const
    {
        OLJsonObject o;
        o.insert("name", name);
        o.insert("count", count);
        o.insert("cleanUpTime", OLJsonCoding::dateJsonValue(cleanUpTime));
        if (note)
            o.insert("note", *note);
        return o;
    }
};

TEST(JsonCoding, RecordsWithTheJsonDateForm)
{
    const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1797877577042, QTimeZone::utc()); // 2026-12-21T18:26:17.042Z
    const auto utc = OLJsonCoding::objectFromJsonString<SessionRecord>(
        R"({"name":"Quiz","count":3.0,"cleanUpTime":"2026-12-21T18:26:17.042+0000"})");
    // 13:26 at five hours behind UTC is 18:26 UTC, so both texts name one instant. The members
    // also come in another order, with a null note.
    const auto offset = OLJsonCoding::objectFromJsonString<SessionRecord>(
        R"({"note":null,"cleanUpTime":"2026-12-21T13:26:17.042-0500","name":"Quiz","count":3})");
    ASSERT_TRUE(utc && offset);
    EXPECT_EQ(utc->cleanUpTime, instant);
    EXPECT_EQ(offset->cleanUpTime, instant);
    EXPECT_EQ(utc->count, 3);
    EXPECT_FALSE(offset->note);

    // Besides broken text these cover a fractional or Boolean count, a null or missing name, and a
    // note of the wrong type: an optional member may be absent or null, but not a number.
    const QString failures[] = {
        "",
        "{",
        "[]",
        R"({"name":"Quiz","count":3,"cleanUpTime":"2026-12-21T18:26:17+0000"})", // no milliseconds
        R"({"name":"Quiz","count":2.5,"cleanUpTime":"2026-12-21T18:26:17.042+0000"})",
        R"({"name":"Quiz","count":true,"cleanUpTime":"2026-12-21T18:26:17.042+0000"})",
        R"({"name":null,"count":3,"cleanUpTime":"2026-12-21T18:26:17.042+0000"})",
        R"({"count":3,"cleanUpTime":"2026-12-21T18:26:17.042+0000"})",
        R"({"name":"Q","count":3,"cleanUpTime":"2026-12-21T18:26:17.042+0000","note":5})",
    };
    for (const QString &text : failures)
        EXPECT_FALSE(OLJsonCoding::objectFromJsonString<SessionRecord>(text)) << text.toStdString();

    SessionRecord record{"a/b", 7, instant, std::nullopt};
    const auto json = OLJsonCoding::jsonString(record);
    ASSERT_TRUE(json);
    // Written with the device's offset, read back as the same instant.
    const auto back = OLJsonCoding::objectFromJsonString<SessionRecord>(*json);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cleanUpTime, instant);
    // The prefix stops at the opening quote of the date because the rest depends on the time zone
    // of the machine.
    EXPECT_TRUE(json->startsWith(R"({"name":"a\/b","count":7,"cleanUpTime":")")) << json->toStdString();

    const auto list = OLJsonCoding::objectFromJsonString<QList<SessionRecord>>("[" + *json + "," + *json + "]");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2);
    // One element that cannot be decoded fails the whole list; it is not skipped.
    EXPECT_FALSE(OLJsonCoding::objectFromJsonString<QList<SessionRecord>>("[" + *json + ",1]"));
}

TEST(JsonCoding, BuiltInKindsAreStrict)
{
    // The value counts, not the spelling: 3e2 is whole and fits an int. 3000000000 is above
    // 2147483647 and is refused instead of being cut down.
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<int>("3e2"), 300);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<int>("3000000000"), std::nullopt);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<quint8>("-1"), std::nullopt);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<bool>("1"), std::nullopt);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<double>("1"), 1.0);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<QString>("1"), std::nullopt);
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<QByteArray>(R"("aGk=")"), QByteArray("hi"));
    // The asterisk is outside the Base64 alphabet and must cause a refusal, not be skipped.
    EXPECT_EQ(OLJsonCoding::objectFromJsonString<QByteArray>(R"("a*Gk")"), std::nullopt);
    EXPECT_EQ(OLJsonCoding::jsonString(QUrl("https://example.com/a b")), R"("https:\/\/example.com\/a%20b")");
    // QMap iterates in key order, so a comes first although b was listed first.
    EXPECT_EQ(OLJsonCoding::jsonString(QMap<QString, int>{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");
    EXPECT_EQ(OLJsonCoding::jsonString(std::optional<int>()), "null");
    // An invalid date has no text, so encoding fails; the empty optional above is different and
    // becomes null.
    EXPECT_EQ(OLJsonCoding::jsonString(QDateTime()), std::nullopt);
}

TEST(AnyCodableValue, DecodesByTheFirstKindThatFitsAndWritesBack)
{
    const auto any = OLJsonCoding::objectFromJsonString<AnyCodable>(
        R"([1, 2.5, "x", true, null, {"a": []}, 3.0, 18446744073709551615, 1e30])");
    ASSERT_TRUE(any);
    const QVariantList list = any->value.toList();
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(list[0].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[0].toLongLong(), 1);
    EXPECT_EQ(list[1].typeId(), QMetaType::Double);
    EXPECT_EQ(list[2], QVariant("x"));
    EXPECT_EQ(list[3].typeId(), QMetaType::Bool);
    EXPECT_FALSE(list[4].isValid());
    EXPECT_EQ(list[5].toMap().value("a").toList().size(), 0);
    // toList gives an empty list for other kinds too, so the size alone would not prove that an
    // array was read.
    EXPECT_EQ(list[5].toMap().value("a").typeId(), QMetaType::QVariantList);
    // 3.0 is whole and becomes a 64-bit integer, which is why it is written back as 3. 1e30 is
    // whole too, but beyond 64 bits, and stays a double.
    EXPECT_EQ(list[6].typeId(), QMetaType::LongLong);
    EXPECT_EQ(list[7].typeId(), QMetaType::ULongLong);
    EXPECT_EQ(list[8].typeId(), QMetaType::Double);
    EXPECT_EQ(OLJsonCoding::jsonString(*any), R"([1,2.5,"x",true,null,{"a":[]},3,18446744073709551615,1e+30])");

    // Built in code: narrow integers, float, URL, dates and nested lists encode too.
    const QVariantList built{
        QVariant::fromValue<qint8>(-8), QVariant::fromValue<quint16>(16), 1.5f, QUrl("http://a/b"), QStringList{"s"},
        QVariantMap{{"k", QVariant()}}};
    EXPECT_EQ(OLJsonCoding::jsonString(AnyCodable(QVariant(built))), R"([-8,16,1.5,"http:\/\/a\/b",["s"],{"k":null}])");
    EXPECT_EQ(OLJsonCoding::jsonString(AnyCodable::fromOptional(std::nullopt)), "null");

    QString error;
    // QSize stands for a kind without a JSON form. Alone it gives the error text, and inside a
    // list it makes the whole list fail.
    EXPECT_EQ(AnyCodable(QVariant(QSize(1, 2))).toJson(&error), std::nullopt);
    EXPECT_EQ(error, "AnyCodable value cannot be encoded");
    EXPECT_EQ(OLJsonCoding::jsonString(AnyCodable(QVariant(QVariantList{1, QVariant(QSize())}))), std::nullopt);
}

} // namespace
