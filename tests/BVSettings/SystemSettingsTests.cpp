/*
 * Checks the settings that belong to one machine: remembered sign-in cookies, the chosen region,
 * window rectangles, the PowerPoint path and its socket port. Cookies are archived, encrypted in a
 * way that depends on the hardware address, and stored as bytes; reading runs the same path
 * backwards and gives nothing if a step fails. The fixture fixes that address, and tests change it
 * to play another machine. The other values are kept as plain text or numbers, and none of these
 * settings goes into the JSON document.
 */
#include "SettingsTestSupport.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVSettings/Settings/DataObjects/OLCookieArchive.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

class SystemSettingsOnPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be fixed before cookies are written or read, because both depend on it; it also
        // makes the result independent of the machine running the test.
        OLString::setPrimaryMACAddressOverride(QStringLiteral("00:1c:42:aa:bb:cc"));
        m_prefs = testDomain();
        // No defaults are registered here, so a test can see what a getter gives without them.
        m_settings = std::make_shared<OLSystemSettings>(std::make_shared<OLSettingStorage>(m_prefs));
    }
    // std::nullopt ends the override, while an empty string would mean a machine without an
    // address.
    void TearDown() override { OLString::setPrimaryMACAddressOverride(std::nullopt); }

    // Two cookies that differ in every compared attribute, so one that is lost or swapped shows
    // up. The first has no expiry and holds quotes, a semicolon and an equals sign; the second
    // expires at a fixed UTC time.
    static QList<QNetworkCookie> signInCookies()
    {
        QNetworkCookie session("osterlin_session", "s3cr\"et;=value");
        session.setDomain(QStringLiteral(".osterlin.test"));
        session.setPath(QStringLiteral("/"));
        session.setHttpOnly(true);
        session.setSecure(true);
        session.setSameSitePolicy(QNetworkCookie::SameSite::Lax);
        // The length is given because the value begins with a zero byte, where a plain C string
        // would end. 0xff is not valid UTF-8, so the archive cannot treat values as text.
        QNetworkCookie lasting("remember", QByteArray("\x00\xff", 2));
        lasting.setPath(QStringLiteral("/api"));
        lasting.setExpirationDate(QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9), QTimeZone::utc()));
        return {session, lasting};
    }

    std::shared_ptr<OLPreferences> m_prefs;
    std::shared_ptr<OLSystemSettings> m_settings;
};

void expectSameCookies(const QList<QNetworkCookie> &a, const QList<QNetworkCookie> &b)
{
    // A fatal failure leaves just this helper, so callers that must stop wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The size check also guards the indexing below.
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        // The identifier covers name, domain and path; the remaining attributes are compared one
        // by one.
        EXPECT_TRUE(a[i].hasSameIdentifier(b[i])) << i;
        EXPECT_EQ(a[i].value(), b[i].value()) << i;
        EXPECT_EQ(a[i].isSecure(), b[i].isSecure()) << i;
        EXPECT_EQ(a[i].isHttpOnly(), b[i].isHttpOnly()) << i;
        EXPECT_EQ(a[i].sameSitePolicy(), b[i].sameSitePolicy()) << i;
        EXPECT_EQ(a[i].isSessionCookie(), b[i].isSessionCookie()) << i;
        EXPECT_EQ(a[i].expirationDate(), b[i].expirationDate()) << i;
    }
}

} // namespace

TEST_F(SystemSettingsOnPreferences, RememberedCookiesRoundTripEncryptedOnThisMachineOnly)
{
    const auto cookies = signInCookies();
    m_settings->setRememberedUserData(cookies);
    const QByteArray stored = m_prefs->dataValue(kRememberedUserDataKey);
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains("osterlin_session")) << "the archive is stored encrypted";
    // The encrypted value is made of whole 16-byte blocks.
    EXPECT_EQ(stored.size() % 16, 0);

    const auto read = m_settings->rememberedUserData();
    ASSERT_TRUE(read);
    ASSERT_NO_FATAL_FAILURE(expectSameCookies(*read, cookies));
    EXPECT_FALSE(m_settings->dashboardRememberedUserData()) << "the two keys are separate";

    // The preferences file copied to a machine with another hardware address.
    OLString::setPrimaryMACAddressOverride(QStringLiteral("00:1c:42:aa:bb:cd"));
    EXPECT_FALSE(m_settings->rememberedUserData());
    EXPECT_EQ(m_prefs->dataValue(kRememberedUserDataKey), stored) << "an unreadable value is left in place";

    // No hardware address: nothing can be remembered, and what was stored stays.
    OLString::setPrimaryMACAddressOverride(QString());
    // Even an empty list would need encrypting, so without an address the setter does nothing, and
    // the old bytes stay.
    m_settings->setRememberedUserData(QList<QNetworkCookie>{});
    EXPECT_EQ(m_prefs->dataValue(kRememberedUserDataKey), stored);
    EXPECT_FALSE(m_settings->rememberedUserData());

    // The first address comes back before clearing, so the empty read below is due to the removed
    // key and not to a failed decryption.
    OLString::setPrimaryMACAddressOverride(QStringLiteral("00:1c:42:aa:bb:cc"));
    m_settings->setRememberedUserData(std::nullopt);
    EXPECT_FALSE(m_prefs->hasStoredValue(kRememberedUserDataKey));
    EXPECT_FALSE(m_settings->rememberedUserData());

    // An empty list is remembered as a value and reads back as present, unlike a cleared one.
    m_settings->setDashboardRememberedUserData(QList<QNetworkCookie>{});
    ASSERT_TRUE(m_settings->dashboardRememberedUserData());
    EXPECT_TRUE(m_settings->dashboardRememberedUserData()->isEmpty());
}

TEST_F(SystemSettingsOnPreferences, GarbledCookieValuesReadAsAbsentAndStay)
{
    m_settings->setRememberedUserData(signInCookies());
    // One flipped bit keeps the length intact, so the damage is noticed only when the value is
    // decrypted or its content is read.
    QByteArray flipped = m_prefs->dataValue(kRememberedUserDataKey);
    flipped[3] = char(flipped[3] ^ 0x40);
    // Covers bytes that were never encrypted, no bytes, damaged bytes, and stored types that are
    // not bytes at all.
    const QList<QVariant> values{
        QVariant(QByteArray("not encrypted at all")), QVariant(QByteArray()), QVariant(flipped),
        QVariant(QStringLiteral("a text")),           QVariant(qint64(5)),
    };
    for (const QVariant &value : values) {
        m_prefs->setValue(kRememberedUserDataKey, value);
        EXPECT_FALSE(m_settings->rememberedUserData()) << value.toString().toStdString();
        EXPECT_TRUE(m_prefs->hasStoredValue(kRememberedUserDataKey));
    }

    // Archives that decrypt but hold no list of cookies.
    const QByteArray archives[] = {
        R"({"archive":"OLCookieArchive","version":2,"root":[]})",
        R"({"archive":"OLCookieArchive","version":1,"root":{}})",
        R"({"archive":"OLCookieArchive","version":1,"root":[{"name":"!!","value":""}]})",
        R"({"archive":"OLCookieArchive","version":1,"root":[{"name":"","value":""}]})",
        R"({"archive":"OLCookieArchive","version":1,"root":[1]})",
        R"([])",
    };
    for (const QByteArray &archive : archives)
        EXPECT_FALSE(OLCookieArchive::unarchive(archive)) << archive.constData();
    // A readable name with an empty value is accepted, so the archives above fail for their
    // altered part: the version, the root type, an entry that is no object, or a bad or empty
    // name.
    EXPECT_TRUE(OLCookieArchive::unarchive(R"({"archive":"OLCookieArchive","version":1,"root":[{"name":"YQ==","value":""}]})"));
}

TEST_F(SystemSettingsOnPreferences, RegionRectanglesPathAndPort)
{
    EXPECT_FALSE(m_settings->selectedRegion());
    // A region is stored as its JSON text, so the comparison below is between written texts, not
    // between pointers.
    const auto region = OLRegion::fromJsonString(
        QStringLiteral(R"({"id":"eu","displayName":"Europe","urls":[{"type":"API_SERVER","url":"https://api.eu.test/"}]})"));
    ASSERT_TRUE(region);
    m_settings->setSelectedRegion(region);
    const auto read = m_settings->selectedRegion();
    ASSERT_TRUE(read);
    EXPECT_EQ(OLJsonWriter::writeString(read->toJson()), OLJsonWriter::writeString(region->toJson()));
    // The id is a number where text is expected, so the whole region reads as absent.
    m_prefs->setValue(kSelectedRegionKey, QStringLiteral("{\"id\": 1}"));
    EXPECT_FALSE(m_settings->selectedRegion());
    m_settings->setSelectedRegion(nullptr);
    EXPECT_FALSE(m_prefs->hasStoredValue(kSelectedRegionKey));

    // With nothing stored, the position is the null rectangle.
    EXPECT_EQ(m_settings->redozivPosition(), QRectF());
    m_settings->setRedozivPosition(QRectF(10, 20, 300, 40));
    EXPECT_EQ(m_prefs->storedValue(kRedozivPositionKey).toString(), "{{10, 20}, {300, 40}}");
    EXPECT_EQ(m_settings->redozivPosition(), QRectF(10, 20, 300, 40));
    // Negative, fractional and exponent forms must all survive the text; 1e3 reads back as 1000.
    m_settings->setZephylRedozivPosition(QRectF(-5.5, 0.25, 1e3, 7));
    EXPECT_EQ(m_settings->zephylRedozivPosition(), QRectF(-5.5, 0.25, 1000, 7));

    // Numbers are taken in order as x, y, width and height, whatever the brackets. "{{1, 2}, {3}}"
    // gives 1, 2, 3 and a height of 0, and a fifth number is ignored. 1e400 overflows a double and
    // becomes 0 but still takes its place, so 2 stays y.
    const struct {
        const char *text;
        QRectF rect;
    } texts[] = {
        {"{{1, 2}, {3}}", QRectF(1, 2, 3, 0)},
        {"garbage", QRectF()},
        {"{{1e400, 2}, {3, 4}}", QRectF(0, 2, 3, 4)},
        {"1 2 3 4 5", QRectF(1, 2, 3, 4)},
    };
    for (const auto &t : texts)
        EXPECT_EQ(OLSystemSettings::rectFromString(QString::fromLatin1(t.text)), t.rect) << t.text;

    m_settings->setPreferredPowerPointPath(QStringLiteral("/Applications/Microsoft PowerPoint.app"));
    EXPECT_EQ(m_settings->preferredPowerPointPath(), "/Applications/Microsoft PowerPoint.app");

    // The port reads 0 until defaults are registered and 14217 after that, still without a stored
    // key. A port that is set then takes precedence.
    EXPECT_EQ(m_settings->powerPointSocketPort(), 0);
    m_settings->settingStorage()->registerDefaults(m_settings->defaults());
    EXPECT_EQ(m_settings->powerPointSocketPort(), 14217);
    EXPECT_FALSE(m_prefs->hasStoredValue(kPowerPointSocketPortKey));
    m_settings->setPowerPointSocketPort(15000);
    EXPECT_EQ(m_settings->powerPointSocketPort(), 15000);
}

TEST(SystemSettingsJson, EncodesEmptyAndDecodesAnyObject)
{
    // Built without storage, which is enough for encoding and for listing defaults.
    OLSystemSettings settings;
    EXPECT_EQ(OLJsonWriter::writeString(*settings.toJson()), QStringLiteral("{}"));
    EXPECT_EQ(settings.defaults(), (QVariantMap{{kPowerPointSocketPortKey, qint64(14217)}}));
    // An object is accepted even when it names a real setting; a value that is not an object is
    // refused.
    EXPECT_TRUE(OLSystemSettings::fromJson(OLJsonValue(OLJsonObject{{"powerPointSocketPort", 1}})));
    EXPECT_FALSE(OLSystemSettings::fromJson(OLJsonValue("text")));
}
