/*
 * Checks how OLDate writes and reads its text forms: ISO 8601 with milliseconds and an offset, a
 * twelve-hour form without an offset, and names meant for display. Fixed zones and a fixed locale
 * keep most results independent of the machine. Reading is strict, and a text that does not match
 * gives no date. The last test changes the TZ variable of the whole process and restores it at the
 * end.
 */
#include "BVDataObjects/Extensions/OLDate.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <ctime>

namespace {

// The offset is given in seconds: -5 * 3600 = -18000.
const QTimeZone kEastern(-5 * 3600); // five hours behind UTC, no daylight saving
const QTimeZone kTokyo(9 * 3600);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms, const QTimeZone &zone)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), zone);
}

TEST(DateForms, WritesThePatternsInTheGivenZone)
{
    // One instant serves all the patterns: 18:26 UTC is 13:26 five hours behind, and 03:26 on the
    // next day nine hours ahead.
    const QDateTime evening = at(2026, 12, 21, 18, 26, 17, 42, QTimeZone::utc());
    EXPECT_EQ(OLDate::iso8601Representation(evening, kEastern), "2026-12-21T13:26:17.042-0500");
    EXPECT_EQ(OLDate::iso8601Representation(evening, kTokyo), "2026-12-22T03:26:17.042+0900");
    EXPECT_EQ(OLDate::utcIso8601Representation(evening), "2026-12-21T18:26:17.042+0000");
    // The two forms pad differently: here the hour has two digits but month and day do not, as in
    // 1/2/2026 below, while the session name pads month and day but not the hour.
    EXPECT_EQ(OLDate::olXMLRepresentation(evening, QTimeZone::utc()), "12/21/2026 06:26:17 PM");
    EXPECT_EQ(OLDate::formattedSessionName(evening, kEnglish, QTimeZone::utc()), "12-21-2026 6:26 PM");

    // Hour 0 has to be written as 12 AM, and noon, below, as 12 PM.
    const QDateTime justAfterMidnight = at(2026, 1, 2, 0, 5, 9, 0, kEastern);
    EXPECT_EQ(OLDate::olXMLRepresentation(justAfterMidnight, kEastern), "1/2/2026 12:05:09 AM");
    EXPECT_EQ(OLDate::formattedSessionName(justAfterMidnight, kEnglish, kEastern), "01-02-2026 12:05 AM");
    EXPECT_EQ(OLDate::olXMLRepresentation(at(2026, 7, 4, 12, 0, 0, 0, kEastern), kEastern), "7/4/2026 12:00:00 PM");
    EXPECT_EQ(OLDate::iso8601Representation(QDateTime()), "");

    // The user's locale gives the marker; the pattern stays.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QString name = OLDate::formattedSessionName(evening, german, QTimeZone::utc());
    EXPECT_TRUE(name.startsWith("12-21-2026 6:26 ")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(german.pmText())) << name.toStdString();

    // Just fragments are checked, because the separators and the marker come from locale data that
    // can differ between Qt versions.
    const QString shown = OLDate::formattedDateTime(evening, kEnglish, QTimeZone::utc());
    EXPECT_TRUE(shown.contains("12/21/26")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("6:26:17")) << shown.toStdString();
}

TEST(DateForms, ReadsOnlyTextsThatMatchTheirPattern)
{
    const QDateTime instant = at(2026, 12, 21, 18, 26, 17, 42, QTimeZone::utc());
    struct Case {
        QString text;
        std::optional<QDateTime> date;
    };
    // The accepted rows name the same instant in different ways: 13:26 at -0500 and 19:56 at
    // +01:30 are both 18:26 UTC. The rejected ones include a day, an hour and an offset that do
    // not exist.
    const Case iso[] = {
        {"2026-12-21T18:26:17.042+0000", instant},
        {"2026-12-21T13:26:17.042-0500", instant},
        {"2026-12-21T18:26:17.042Z", instant},
        {"2026-12-21T19:56:17.042+01:30", instant},
        {"2026-12-21T18:26:17+0000", std::nullopt}, // no milliseconds
        {"2026-12-21 18:26:17.042+0000", std::nullopt},
        {"2026-12-21T18:26:17.042", std::nullopt},
        {"2026-12-21T18:26:17.042+0000 ", std::nullopt},
        {"2026-02-30T18:26:17.042+0000", std::nullopt},
        {"2026-12-21T24:26:17.042+0000", std::nullopt},
        {"2026-12-21T18:26:17.042+2400", std::nullopt},
        {"", std::nullopt},
        {"garbage", std::nullopt},
    };
    // Both readers must agree on each row. QDateTime compares instants, so a date held with
    // another offset still counts as equal.
    for (const Case &c : iso) {
        EXPECT_EQ(OLDate::dateWithISO8601String(c.text), c.date) << c.text.toStdString();
        EXPECT_EQ(OLDate::dateWithUTCISO8601String(c.text), c.date) << c.text.toStdString();
    }

    // The hour runs from 1 to 12 and needs a marker in either case: 12 AM is hour 0 and 12 PM is
    // hour 12. The zone comes from the argument, as the text has none.
    const Case xml[] = {
        {"12/21/2026 01:26:17 PM", at(2026, 12, 21, 13, 26, 17, 0, kEastern)},
        {"1/2/2026 12:05:09 AM", at(2026, 1, 2, 0, 5, 9, 0, kEastern)},
        {"1/2/2026 12:05:09 pm", at(2026, 1, 2, 12, 5, 9, 0, kEastern)},
        {"1/2/2026 12:05:09", std::nullopt}, // no marker
        {"1/2/2026 13:05:09 PM", std::nullopt},
        {"1/2/2026 00:05:09 AM", std::nullopt},
        {"13/2/2026 10:05:09 AM", std::nullopt},
        {"2026-01-02T00:05:09.000+0000", std::nullopt},
    };
    for (const Case &c : xml)
        EXPECT_EQ(OLDate::dateWithOLXMLString(c.text, kEastern), c.date) << c.text.toStdString();

    const QDateTime now = QDateTime::currentDateTime();
    // The XML form has no milliseconds, so they are taken off first; 10:05:09.042 would otherwise
    // come back as 10:05:09. The ISO form keeps them and needs no such step.
    const QDateTime seconds = now.addMSecs(-now.time().msec());
    EXPECT_EQ(OLDate::dateWithOLXMLString(OLDate::olXMLRepresentation(seconds)), seconds);
    EXPECT_EQ(OLDate::dateWithISO8601String(OLDate::iso8601Representation(now)), now);
}

// The device's zone is held between calls: a change of zone must still reach texts
// without an offset, and never texts with one.
TEST(DateForms, TextsWithoutAnOffsetFollowAChangeOfTheDevicesZone)
{
    if (!QTimeZone(QByteArrayLiteral("America/New_York")).isValid() || !QTimeZone(QByteArrayLiteral("Asia/Tokyo")).isValid())
        GTEST_SKIP() << "no zone data";
    // An unset variable and an empty one both read as an empty array, so whether it was set is
    // remembered separately.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    const auto useZone = [](const char *name) {
        qputenv("TZ", name);
        // The C library reads TZ again here; changing the variable alone need not reach zone data
        // that it already holds.
        tzset();
    };
    const QDateTime instant = at(2026, 12, 21, 18, 26, 17, 0, QTimeZone::utc());
    const QString xml = QStringLiteral("12/21/2026 01:26:17 PM");
    const QString iso = QStringLiteral("2026-12-21T18:26:17.000+0000");

    useZone("America/New_York");
    EXPECT_EQ(OLDate::systemTimeZone().id(), QByteArrayLiteral("America/New_York"));
    // In December New York is five hours behind UTC, so 1:26:17 PM is 18:26:17 UTC.
    EXPECT_EQ(OLDate::dateWithOLXMLString(xml), instant);
    EXPECT_EQ(OLDate::dateWithISO8601String(iso), instant);
    EXPECT_EQ(OLDate::olXMLRepresentation(instant), QStringLiteral("12/21/2026 01:26:17 PM"));

    useZone("Asia/Tokyo");
    EXPECT_EQ(OLDate::systemTimeZone().id(), QByteArrayLiteral("Asia/Tokyo"));
    // The same text now means 13:26:17 in Tokyo, nine hours ahead, and so 04:26:17 UTC. The ISO
    // text carries its own offset and still gives the first instant.
    EXPECT_EQ(OLDate::dateWithOLXMLString(xml), at(2026, 12, 21, 4, 26, 17, 0, QTimeZone::utc()));
    EXPECT_EQ(OLDate::dateWithISO8601String(iso), instant);
    EXPECT_EQ(OLDate::olXMLRepresentation(instant), QStringLiteral("12/22/2026 03:26:17 AM"));
    EXPECT_EQ(OLDate::iso8601Representation(instant), QStringLiteral("2026-12-22T03:26:17.000+0900"));

    // The checks above use EXPECT, which goes on after a failure, so this restoring step is
    // reached and later tests see the zone they started with.
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace
