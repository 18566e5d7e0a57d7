/*
 * Pins the edge behaviour of small value helpers for numbers, versions, dictionaries, URLs and
 * command lines. Most tests walk a table of inputs with exact results, including inputs that a
 * helper hands back unchanged or rejects. The version test also writes a small bundle to a
 * temporary folder, so the version is read from a real property list.
 */
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLDictionary.h"
#include "BVDataObjects/Extensions/OLNumber.h"
#include "BVDataObjects/Extensions/OLProcess.h"
#include "BVDataObjects/Extensions/OLUrl.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Halves round away from zero, so -2.5 gives -3. A negative number of places returns the value
// unchanged.
TEST(NumberHelpers, RoundingAndAngles)
{
    struct Case {
        double value;
        qint64 places;
        double result;
    };
    // 1.005 is stored slightly below its decimal value, so two places give 1.0 and not 1.01.
    // Scaling by 10^400, or 1e300 by 10^20, exceeds what a double can hold, and the value then
    // comes back as it was.
    const Case cases[] = {
        {2.345, 0, 2.0},    {2.5, 0, 3.0},    {-2.5, 0, -3.0},         {1.005, 2, 1.0},
        {1.2345, 3, 1.235}, {7.77, -1, 7.77}, {123.456, 400, 123.456}, {1e300, 20, 1e300},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLNumber::rounded(c.value, c.places), c.result) << c.value << " " << c.places;
    // Looks at the sign bit because -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(OLNumber::rounded(-0.0, 2)));
    EXPECT_DOUBLE_EQ(OLNumber::degreesToRadians(180), M_PI);
    EXPECT_DOUBLE_EQ(OLNumber::radiansToDegrees(M_PI / 2), 90);
}

// Both ends belong to the range, and equal ends give that value. The qint64 casts select the
// integer overload.
TEST(NumberHelpers, RandomValuesCoverTheirClosedRange)
{
    EXPECT_EQ(OLNumber::random(2.0, 2.0), 2.0);
    EXPECT_EQ(OLNumber::random(qint64(5), qint64(5)), 5);
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 300; ++i) {
        // 300 draws from three values make it practically certain that each turns up.
        const qint64 v = OLNumber::random(qint64(1), qint64(3));
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen[v - 1] = true;
        const double d = OLNumber::random(-1.5, 2.5);
        ASSERT_GE(d, -1.5);
        ASSERT_LE(d, 2.5);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    const qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    // This range holds 2^64 values, a count that fits no 64-bit integer, so a plain hi - lo + 1
    // would overflow.
    const qint64 any = OLNumber::random(lo, hi); // the full range must not overflow
    EXPECT_TRUE(any >= lo && any <= hi);
    EXPECT_GE(OLNumber::random(hi - 1, hi), hi - 1);
}

TEST(VersionHelpers, ComponentsAndSoftwareVersion)
{
    struct Case {
        QString full;
        QString major;
        QString minor;
        double software;
    };
    // The software version reads major and minor together as one decimal number: "3.10.4" becomes
    // 3.10, that is 3.1. Without a minor part, or with a blank or letter in either, it is 0.
    const Case cases[] = {
        {"5.1", "5", "1", 5.1},   {"5", "5", "", 0},          {"", "", "", 0},
        {"3.2.1", "3", "2", 3.2}, {"3.10.4", "3", "10", 3.1}, {"a.b", "a", "b", 0},
        {" 3.2", " 3", "2", 0},   {"3.2x", "3", "2x", 0},     {"-1.5", "-1", "5", -1.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full.toStdString());
        EXPECT_EQ(OLBundleVersion::majorVersion(c.full), c.major);
        EXPECT_EQ(OLBundleVersion::minorVersion(c.full), c.minor);
        EXPECT_EQ(OLNumber::softwareVersion(c.full), c.software);
    }
    // Follows from the decimal reading: 3.1 is less than 3.9, so this number does not order
    // versions by component.
    EXPECT_LT(OLNumber::softwareVersion("3.10.4"), OLNumber::softwareVersion("3.9"));

    QTemporaryDir dir;
    const QString bundle = dir.path() + "/Test.app";
    QDir().mkpath(bundle + "/Contents/MacOS");
    QFile plist(bundle + "/Contents/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleVersion</key><string>4.7.2</string></dict></plist>)");
    // Closing flushes the property list to disk before the bundle is loaded from it.
    plist.close();
    const auto testBundle = OLBundle::fromPath(bundle);
    ASSERT_TRUE(testBundle);
    EXPECT_EQ(OLBundleVersion::fullVersion(testBundle), "4.7.2");
    EXPECT_EQ(OLBundleVersion::minorVersion(testBundle), "7");
    EXPECT_EQ(OLBundleVersion::fullVersion(nullptr), "");
}

TEST(DictionaryHelpers, UpdateOverwritesAndKeeps)
{
    QVariantMap dictionary{{"a", 1}, {"b", 2}};
    // Changes the first map in place: b is overwritten, c is added and a stays.
    OLDictionary::update(dictionary, QVariantMap{{"b", 3}, {"c", 4}});
    EXPECT_EQ(dictionary, (QVariantMap{{"a", 1}, {"b", 3}, {"c", 4}}));
}

// Scheme and host are compared without case, the path with it, after decoding and without a
// trailing slash. Port, query and fragment do not count. A URL without a host equals nothing, not
// even itself, unless it is a file URL.
TEST(UrlHelpers, Equality)
{
    struct Case {
        QString a;
        QString b;
        bool equal;
    };
    const Case cases[] = {
        {"file:///Applications/PowerPoint.app/", "file:///Applications/PowerPoint.app", true},
        {"file:///Applications/PowerPoint.app", "file:///applications/PowerPoint.app", false},
        {"HTTPS://Example.COM/a/b", "https://example.com/a/b/", true},
        {"https://example.com:8443/a?x=1#f", "https://example.com/a", true},
        {"https://example.com/a%20b", "https://example.com/a b", true},
        {"https://example.com/A", "https://example.com/a", false},
        {"https://example.com/a", "http://example.com/a", false},
        {"mailto:x@example.com", "mailto:x@example.com", false}, // no host
        {"https://example.com/a", "relative/a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLUrl::isEqualTo(QUrl(c.a), QUrl(c.b)), c.equal) << c.a.toStdString() << " vs " << c.b.toStdString();
}

// A quote opens a quoted part only at the start of an argument, and its closing quote ends the
// argument, so "'a'b" gives a and b while the quote in "a'b" is ordinary.
TEST(CommandLine, SplitsIntoProgramAndArguments)
{
    struct Case {
        QString line;
        std::optional<OLProcess> process;
    };
    // Only blanks separate arguments; a tab inside one stays, as does a backslash. An unclosed
    // quote runs to the end of the line, and leading blanks inside quotes are dropped. If no
    // program name is left, there is no process.
    const Case cases[] = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"''", std::nullopt},
        {"\"  \"", std::nullopt},
        {"prog", OLProcess{"prog", {}}},
        {"prog  a   b", OLProcess{"prog", {"a", "b"}}},
        {"open '/tmp/My File.pkg'", OLProcess{"open", {"/tmp/My File.pkg"}}},
        {"prog '  x y'", OLProcess{"prog", {"x y"}}},
        {"prog 'x y", OLProcess{"prog", {"x y"}}},
        {"prog a\\b", OLProcess{"prog", {"a\\b"}}},
        {"'a'b", OLProcess{"a", {"b"}}},
        {"a'b c'", OLProcess{"a'b", {"c'"}}},
        {"'it''s'", OLProcess{"it", {"s"}}},
        {"\"say 'hi'\" x", OLProcess{"say 'hi'", {"x"}}},
        {"prog a\tb", OLProcess{"prog", {"a\tb"}}},
        {"\tprog\n", OLProcess{"prog\n", {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto process = OLProcess::processFromCommandLineString(c.line);
        ASSERT_EQ(process.has_value(), c.process.has_value());
        if (process) {
            EXPECT_EQ(process->launchPath, c.process->launchPath);
            EXPECT_EQ(process->arguments, c.process->arguments);
        }
    }
}

} // namespace
