/*
 * Checks text utilities against tables of inputs and exact outputs: UUID forms, decimal-entity
 * encoding, hexadecimal bytes, number tests, path handling, random text and the choice of a
 * hardware address. Much of each table covers malformed input, since most of these helpers answer
 * it with a fixed result such as an empty or unchanged string. Encoders and decoders are also
 * chained to show that a round trip restores the text. The hardware tests run the address search
 * on a temporary folder tree, so their outcome does not depend on the machine's own interfaces,
 * except where the real address is read and then overridden.
 */
#include "BVDataObjects/Extensions/OLData.h"
#include "BVDataObjects/Extensions/OLString.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Qt finds the length by the terminating zero, so a text containing U+0000 cannot be made this
// way; the tables build that one from QChar(0).
QString fromUtf16(const char16_t *s) { return QString::fromUtf16(s); }

// The two forms differ in letter case as well as hyphens: lower case with them, upper case
// without.
TEST(UUIDForms, NewUUIDsHaveTheirFixedShapes)
{
    const QRegularExpression hyphenated(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QRegularExpression unhyphenated(QStringLiteral("^[0-9A-F]{32}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString a = OLString::stringWithNewUUID();
        const QString b = OLString::stringWithNewUnhyphenatedUUID();
        EXPECT_TRUE(hyphenated.match(a).hasMatch()) << a.toStdString();
        EXPECT_TRUE(unhyphenated.match(b).hasMatch()) << b.toStdString();
        seen << a << b;
    }
    // Fifty rounds add two ids each, so 100 entries mean that none repeated.
    EXPECT_EQ(seen.size(), 100);
}

// Length alone decides whether hyphens are inserted: exactly 32 characters are lower-cased and
// split 8-4-4-4-12, whatever they are. Text of another length passes through unchanged. The other
// direction drops hyphens and gives upper case.
TEST(UUIDForms, ConversionsBetweenTheTwoForms)
{
    struct Case {
        QString input;
        QString hyphenated;
        QString unhyphenated;
    };
    const Case cases[] = {
        {"0123456789ABCDEF0123456789ABCDEF", "01234567-89ab-cdef-0123-456789abcdef", "0123456789ABCDEF0123456789ABCDEF"},
        {"01234567-89ab-cdef-0123-456789abcdef", "01234567-89ab-cdef-0123-456789abcdef", "0123456789ABCDEF0123456789ABCDEF"},
        // 31 characters: unchanged, upper case kept.
        {"0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDE", "0123456789ABCDEF0123456789ABCDE"},
        // 32 characters that are no hexadecimal digits still get the hyphens.
        {"ZZZZZZZZYYYYXXXXWWWWVVVVVVVVVVVV", "zzzzzzzz-yyyy-xxxx-wwww-vvvvvvvvvvvv", "ZZZZZZZZYYYYXXXXWWWWVVVVVVVVVVVV"},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(OLString::hyphenatedUUIDRepresentation(c.input), c.hyphenated);
        EXPECT_EQ(OLString::unhyphenatedUUIDRepresentation(c.input), c.unhyphenated);
    }
    // Starting from the hyphenated form, both conversions together lose nothing, because its
    // letters are already lower case.
    const QString guid = OLString::stringWithNewUUID();
    EXPECT_EQ(OLString::hyphenatedUUIDRepresentation(OLString::unhyphenatedUUIDRepresentation(guid)), guid);
}

// Each UTF-16 unit becomes its own entity, so U+1F600 turns into two, 55357 (0xD83D) and 56832
// (0xDE00). A semicolon in the text is encoded as 59, which leaves the plain semicolon free to act
// as separator.
TEST(PowerPointEncoding, EncodesEveryUtf16UnitAsADecimalEntity)
{
    struct Case {
        QString text;
        QString encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"Hi", "&#72;&#105;"},
        {"a;b", "&#97;&#59;&#98;"},
        {fromUtf16(u"\u00E9"), "&#233;"},
        {fromUtf16(u"\U0001F600"), "&#55357;&#56832;"},
        {QString(QChar(0)), "&#0;"},
        {fromUtf16(u"\uFFFF"), "&#65535;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::powerPointEncodedString(c.text), c.encoded) << c.encoded.toStdString();
}

// Text without "&#" comes back as it is. Otherwise each "&#" is removed, the rest is split at
// semicolons, and the segments that are valid character numbers are joined. Bad segments are
// skipped without spoiling their neighbours.
TEST(PowerPointEncoding, DecodingReadsEachSemicolonSeparatedNumber)
{
    struct Case {
        QString encoded;
        QString decoded;
    };
    // "&#65;x;&#66;" splits into 65, x and 66; x is no number, which leaves "AB". A leading plus
    // is accepted, a blank is not. 2147483648 is one more than a signed 32-bit integer holds, so
    // it is dropped and only the A remains. Two entities forming a surrogate pair combine into one
    // character, just as the single entity 128512 gives it.
    const Case cases[] = {
        {"plain text; more", "plain text; more"}, // no "&#": unchanged
        {"&#65;&#66;", "AB"},
        {"&#+65;", "A"},
        {"&#65", "A"}, // the last segment needs no ';'
        {"&#128512;", fromUtf16(u"\U0001F600")},
        {"&#55357;&#56832;", fromUtf16(u"\U0001F600")},
        {"&#65;&#;", "A"}, // "&#" alone leaves nothing
        {"&#9999999999;", ""}, // beyond 32 bits
        {"&#2147483648;&#65;", "A"},
        {"A&#66;", ""}, // "A66" is no number
        {"&#65;x;&#66;", "AB"},
        {"&#65; &#66;", "A"}, // " 66" has a blank
        {"&#-5;&#65;", "A"}, // no character below 0
        {"&#1114112;&#65;", "A"}, // none beyond U+10FFFF
        {"&#1114111;", fromUtf16(u"\U0010FFFF")},
        {"&#;;;", ""},
        {"&&##65;", ""}, // one pass removes one "&#", "&#65" is left
        {"&#55357;&#65;", fromUtf16(u"\uFFFDA")}, // a lone surrogate becomes U+FFFD
        {"&#56832;", fromUtf16(u"\uFFFD")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::powerPointDecodedString(c.encoded), c.decoded) << c.encoded.toStdString();
}

// The samples include text that itself contains "&#3" and semicolons, which must not be taken for
// entities after encoding. The empty text passes because it has no "&#" to decode.
TEST(PowerPointEncoding, DecodingUndoesEncodingForAnyText)
{
    const QString texts[] = {
        "",
        "<question type=\"MC\">Wie geht's? 1;2&#3</question>",
        fromUtf16(u"\u65E5\u672C\u8A9E \U0001F600 \u0627\u0644\u0639\u0631\u0628\u064A\u0629"),
        QString(QChar(0)) + "\r\n\t",
    };
    for (const QString &text : texts)
        EXPECT_EQ(OLString::powerPointDecodedString(OLString::powerPointEncodedString(text)), text);
}

TEST(HexadecimalText, BytesToTextAndBack)
{
    // Output is in lower case, two digits per byte, so leading zeros stay.
    EXPECT_EQ(OLData::hexadecimalString(QByteArray::fromHex("00ab10")), "00ab10");
    EXPECT_EQ(OLData::hexadecimalString(QByteArray()), "");

    struct Case {
        QString text;
        // No value means that the text was rejected, which is different from an empty array.
        std::optional<QByteArray> bytes;
    };
    // Blanks are removed first, so " 0 1 " is read as "01". An odd number of characters, or none,
    // is rejected. Each pair is then read as a base-16 number up to the first unusable character:
    // "az" gives 10, "zz" gives 0, and "-1" wraps to 0xff in a byte.
    const Case cases[] = {
        {"0A ff", QByteArray::fromHex("0aff")},
        {"DEADbeef", QByteArray::fromHex("deadbeef")},
        {" 0 1 ", QByteArray::fromHex("01")},
        {"ABC", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"zz", QByteArray(1, '\0')},
        {"az", QByteArray(1, '\x0a')},
        {"-1", QByteArray(1, '\xff')},
        {"+f", QByteArray(1, '\x0f')},
        {"\t5", QByteArray(1, '\x05')}, // other white space stays and is skipped like strtol does
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::dataFromHexadecimalString(c.text), c.bytes) << c.text.toStdString();
}

// Only digits count, with no sign, point or blank, and zero passes as positive here. Digits of
// other scripts are accepted, as the Arabic-Indic 123 shows.
TEST(TextTests, PositiveIntegerAndCaseInsensitiveEquality)
{
    struct Case {
        QString text;
        bool positiveInteger;
    };
    const Case cases[] = {
        {"0", true},    {"007", true}, {fromUtf16(u"\u0661\u0662\u0663"), true},
        {"", false},    {"-1", false}, {"+1", false},
        {"1.0", false}, {" 1", false}, {"1a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::isPositiveInteger(c.text), c.positiveInteger) << c.text.toStdString();

    EXPECT_TRUE(OLString::isEqualToCaseInsensitiveString("GUID", "guid"));
    EXPECT_FALSE(OLString::isEqualToCaseInsensitiveString("a", "b"));
    // Composed and decomposed forms are equal.
    EXPECT_TRUE(OLString::isEqualToCaseInsensitiveString(fromUtf16(u"\u00C9t\u00E9"), fromUtf16(u"e\u0301T\u00C9")));
}

// White space around the number is ignored, but not inside it. The decimal sign must be that of
// the given locale: "12,5" is a number in German and not in English, and "12.5" the reverse.
TEST(TextTests, NumericInTheGivenLocale)
{
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case {
        QString text;
        QLocale locale;
        bool numeric;
    };
    const Case cases[] = {
        {" 12.5\n", en, true}, {"-3", en, true},    {"1e5", en, true}, {".5", en, true},   {"12,5", en, false},
        {"12,5", de, true},    {"12.5", de, false}, {"", en, false},   {"1 2", en, false}, {"abc", en, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLString::isNumeric(c.text, c.locale), c.numeric) << c.text.toStdString();
}

// These are operations on text; the paths need not exist. A trailing slash is ignored, the root is
// its own last component and parent, and a dot counts as an extension only inside the last
// component and not at its start.
TEST(PathText, OperationsFollowSlashSeparatedComponents)
{
    struct Case {
        QString path;
        QString lastComponent;
        QString extension;
        QString withoutExtension;
        QString withoutLastComponent;
    };
    // For "scratch.tar.gz" only the last extension, gz, is split off, and with no slash the parent
    // is empty. In "a.b/c" the dot belongs to the folder, so there is no extension to remove.
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch", "/tmp"},
        {"/tmp/lock/", "lock", "", "/tmp/lock", "/tmp"},
        {"/tmp", "tmp", "", "/tmp", "/"},
        {"/", "/", "", "/", "/"},
        {"scratch.tar.gz", "scratch.tar.gz", "gz", "scratch.tar", ""},
        {"dir/.hidden", ".hidden", "", "dir/.hidden", "dir"},
        {"a.b/c", "c", "", "a.b/c", "a.b"},
        {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(OLString::lastPathComponent(c.path), c.lastComponent);
        EXPECT_EQ(OLString::fileExtension(c.path), c.extension);
        EXPECT_EQ(OLString::stringByDeletingPathExtension(c.path), c.withoutExtension);
        EXPECT_EQ(OLString::stringByDeletingLastPathComponent(c.path), c.withoutLastComponent);
    }
    // Joining leaves exactly one slash whichever side brings it, and an empty base adds none.
    EXPECT_EQ(OLString::stringByAppendingPathComponent("/tmp/", "x.png"), "/tmp/x.png");
    EXPECT_EQ(OLString::stringByAppendingPathComponent("/tmp", "/x.png"), "/tmp/x.png");
    EXPECT_EQ(OLString::stringByAppendingPathComponent("", "x.png"), "x.png");
    EXPECT_EQ(OLString::stringByAppendingPathExtension("/tmp/chart", "png"), "/tmp/chart.png");
    EXPECT_EQ(OLString::stringByAppendingPathExtension("", "png"), "");
    EXPECT_EQ(OLString::stringByExpandingTildeInPath("~/Library"), QDir::homePath() + "/Library");
    EXPECT_EQ(OLString::stringByExpandingTildeInPath("~"), QDir::homePath());
    // Expects the root user's home to be /root on the machine running the test. An unknown user
    // leaves the path as it is, and a tilde is expanded only at the start.
    EXPECT_EQ(OLString::stringByExpandingTildeInPath("~root/x"), "/root/x");
    EXPECT_EQ(OLString::stringByExpandingTildeInPath("~no-such-user-here/x"), "~no-such-user-here/x");
    EXPECT_EQ(OLString::stringByExpandingTildeInPath("/a/~"), "/a/~");
}

TEST(OtherTextHelpers, RandomStringsAndLanguageNames)
{
    const QString token = OLString::randomString(4000);
    EXPECT_EQ(token.size(), 4000);
    EXPECT_TRUE(QRegularExpression("^[a-zA-Z0-9]*$").match(token).hasMatch());
    // 26 + 26 + 10 characters make 62. With even draws, 4000 of them miss a given one with a
    // chance of about 6 in 10^29, so a failure points to the generator and not to bad luck.
    EXPECT_EQ(QSet<QChar>(token.cbegin(), token.cend()).size(), 62); // every character can come out
    EXPECT_EQ(OLString::randomString(0), "");
    EXPECT_EQ(OLString::randomString(-3), "");

    // Given a list of preferred languages, the answer is the language's name in its own script.
    // English in first place and an empty list both give an empty string.
    EXPECT_EQ(OLString::currentLanguage({"zh-Hans", "en"}), fromUtf16(u"\u7B80\u4F53\u4E2D\u6587"));
    EXPECT_EQ(OLString::currentLanguage({"ru"}), fromUtf16(u"\u0050\u0079\u0063\u0063\u0138\u0438\u0439"));
    EXPECT_EQ(OLString::currentLanguage({"en-GB", "en"}), "");
    EXPECT_EQ(OLString::currentLanguage({}), "");
}

// A folder laid out like /sys/class/net.
class FakeNetClass {
public:
    // Creates one interface folder with its address and flags files. The device subfolder is what
    // marks an interface as backed by hardware. The loopback cases pass 0x9 or 0x49, which share
    // the bit 0x8 that this default lacks.
    void add(const QString &name, const QString &address, bool device, const QString &flags = "0x1003")
    {
        const QString folder = m_dir.path() + "/" + name;
        QDir().mkpath(folder);
        // A failed ASSERT leaves only the function it stands in, so the wrapper is needed to stop
        // here too when write() fails.
        ASSERT_NO_FATAL_FAILURE(write(folder + "/address", address + "\n"));
        ASSERT_NO_FATAL_FAILURE(write(folder + "/flags", flags + "\n"));
        if (device)
            QDir().mkpath(folder + "/device");
    }
    QString path() const { return m_dir.path(); }

private:
    // Returns void because ASSERT_TRUE requires it. The file is flushed and closed when f goes out
    // of scope, before the search reads it.
    static void write(const QString &path, const QString &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toLatin1());
    }
    // Removes the whole tree when the object is destroyed, so path() is of use only while the fake
    // lives.
    QTemporaryDir m_dir;
};

// The interfaces are added out of order to show that names decide. Sorted, docker0, dummy0,
// enp0s31f6 come first; the first has no device and the second an all-zero address, so enp0s31f6
// wins over wlp2s0. Its address is returned in lower case.
TEST(HardwareAddress, ChoosesTheFirstDeviceBackedInterfaceInNameOrder)
{
    FakeNetClass net;
    net.add("lo", "00:00:00:00:00:00", false, "0x9");
    net.add("wlp2s0", "AA:BB:CC:DD:EE:02", true);
    net.add("enp0s31f6", "00:1A:2B:3C:4D:5E", true);
    net.add("docker0", "02:42:ac:11:00:02", false); // first in name order, but virtual
    net.add("dummy0", "00:00:00:00:00:00", true); // all zero
    net.add("loop1", "11:22:33:44:55:66", true, "0x49"); // loopback by its flags
    EXPECT_EQ(OLString::primaryMACAddress(net.path()), "00:1a:2b:3c:4d:5e");
}

// When no device-backed interface has a usable address, virtual ones are considered, again by
// name: br0 comes before veth1. ib0 has a device, but its 20-byte address rules it out.
TEST(HardwareAddress, FallsBackToAnyNonLoopbackAddressThenToEmpty)
{
    FakeNetClass virtualOnly;
    virtualOnly.add("veth1", "0a:00:00:00:00:02", false);
    virtualOnly.add("br0", "0A:00:00:00:00:01", false);
    virtualOnly.add("ib0", "80:00:00:48:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01", true); // not 6 bytes
    EXPECT_EQ(OLString::primaryMACAddress(virtualOnly.path()), "0a:00:00:00:00:01");

    FakeNetClass none;
    none.add("lo", "00:00:00:00:00:00", false, "0x9");
    none.add("bad0", "not an address", true);
    EXPECT_EQ(OLString::primaryMACAddress(none.path()), "");
    // A folder that does not exist is treated like one without interfaces.
    EXPECT_EQ(OLString::primaryMACAddress(none.path() + "/missing"), "");
}

TEST(HardwareAddress, TestsCanOverrideTheAnswer)
{
    // May be empty on a machine without a suitable interface, so both outcomes are accepted.
    const QString real = OLString::primaryMACAddress();
    EXPECT_TRUE(real.isEmpty() || QRegularExpression("^([0-9a-f]{2}:){5}[0-9a-f]{2}$").match(real).hasMatch());
    OLString::setPrimaryMACAddressOverride(QStringLiteral("00:11:22:33:44:55"));
    EXPECT_EQ(OLString::primaryMACAddress(), "00:11:22:33:44:55");
    // The override stays in force until it is cleared, so leaving this out would carry the
    // invented address into later calls in the same process.
    OLString::setPrimaryMACAddressOverride(std::nullopt);
    EXPECT_EQ(OLString::primaryMACAddress(), real);
}

} // namespace
