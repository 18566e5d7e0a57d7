#include "SettingsTestSupport.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

#include <atomic>

namespace {

// An empty name comes back for a storage that is not backed by preferences, so a comparison with
// the group fails on the wrong kind of storage as well as on the wrong domain.
QString domainOf(const std::shared_ptr<OLSettingStorageProtocol> &storage)
{
    const auto prefs = std::dynamic_pointer_cast<OLSettingStorage>(storage);
    return prefs ? prefs->userDefaults()->domain() : QString();
}

} // namespace

TEST(SettingsController, PushesTheGroupAndRegistersEveryDefaultWithItsOwnStorage)
{
    auto controller = std::make_shared<OLSettingsController>();
    const QString group = testDomainName();
    controller->setSettingsGroup(group);
    EXPECT_EQ(controller->settingsGroup(), group);
    EXPECT_EQ(domainOf(controller->settingStorage()), group);
    EXPECT_EQ(domainOf(controller->systemSettings()->settingStorage()), group);
    EXPECT_EQ(domainOf(controller->softwareSettings()->settingStorage()), group);
    ASSERT_TRUE(controller->userDefaultsObject());
    EXPECT_EQ(controller->userDefaultsObject()->domain(), group);

    controller->registerDefaults();
    EXPECT_EQ(controller->systemSettings()->powerPointSocketPort(), 14217);
    EXPECT_EQ(controller->softwareSettings()->zephylCountdownTime(), 60);
    // The defaults read back above, yet nothing is stored: registering them must not write to the
    // domain.
    EXPECT_TRUE(controller->userDefaultsObject()->storedKeys().isEmpty());

    // With a memory storage the defaults go there; the settings objects keep theirs.
    auto memory = std::make_shared<OLMemorySettingStorage>();
    // Only the controller's own storage is swapped. It is no longer backed by preferences, so
    // there is no preferences object to hand out.
    controller->setSettingStorage(memory);
    EXPECT_FALSE(controller->userDefaultsObject());
    controller->registerDefaults();
    // The count pins how many defaults are registered in all, so adding or dropping a default
    // means changing 40 here too.
    EXPECT_EQ(memory->storage().size(), 40);
    EXPECT_EQ(memory->integerForKey(QStringLiteral("powerPointSocketPort")), 14217);
    EXPECT_EQ(domainOf(controller->softwareSettings()->settingStorage()), group);

    auto other = std::make_shared<OLMemorySettingStorage>();
    // The counterpart of setSettingStorage: it moves both settings objects and leaves the
    // controller's own storage as it was.
    controller->setSettingStorageOfSettings(other);
    EXPECT_EQ(controller->settingStorage(), memory);
    EXPECT_EQ(controller->softwareSettings()->settingStorage(), other);
    EXPECT_EQ(controller->systemSettings()->settingStorage(), other);
}

TEST(SettingsController, ObserversOfTheHandedOutPreferencesHearOnlyRealChanges)
{
    auto controller = std::make_shared<OLSettingsController>();
    controller->setSettingsGroup(testDomainName());
    controller->registerDefaults();
    std::atomic<int> changes{0};
    const auto prefs = controller->userDefaultsObject();
    auto token = prefs->addObserver(kZephylCountdownTimeKey, [&changes](const QString &) { ++changes; });
    // 60 equals the registered default and is not written, the first 45 is, and the second 45
    // matches what is stored, so the observer hears one change.
    controller->softwareSettings()->setZephylCountdownTime(60);
    controller->softwareSettings()->setZephylCountdownTime(45);
    controller->softwareSettings()->setZephylCountdownTime(45);
    // The observer refers to a local counter, so it has to be gone before the test returns.
    prefs->removeObserver(token);
    EXPECT_EQ(changes, 1);
}

#ifdef BV_HOSTED_STANDIN

namespace {

// gtest builds a new fixture for each test, and the process is a member of it, so no document,
// fault or request log carries over from one test to the next.
class SettingsControllerOnStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // server; its output is added to the message to show why.
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        resetState();
        const auto regions = control("GET", QStringLiteral("regions?endpoint=production"));
        ASSERT_TRUE(regions && regions->objectValue());
        const OLJsonValue *list = regions->objectValue()->value(QStringLiteral("regions"));
        ASSERT_TRUE(list && list->arrayValue() && !list->arrayValue()->isEmpty());
        // The region decides where web service calls go, so it is set before the controller is
        // used; the first region listed will do.
        OLServerURLs::setCurrentRegion(OLRegion::fromJson(list->arrayValue()->first()));
        ASSERT_TRUE(OLServerURLs::currentRegion());

        // The shared controller is used here, so it is pointed at this test's emptied domain and
        // given its defaults each time.
        m_controller = OLSettingsController::sharedInstance();
        m_controller->setSettingsGroup(testDomainName());
        m_controller->registerDefaults();
    }
    void TearDown() override { resetState(); }

    // Clears the cookies, region and account, which are shared by the whole process. It runs
    // before and after each test, so a session left by another test cannot sign this one in.
    static void resetState()
    {
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(nullptr);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }

    // Sends one command to the server's control channel and parses the reply as JSON. Callers
    // check the optional first, since a reply that is not JSON gives nothing to read.
    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return jsonValue(StandinControl(m_standin).send(method, path, body));
    }

    // Asks the server for a session, stores its value as the session cookie and sets an account
    // with the same user id. The assertions return only from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void signIn()
    {
        const auto reply = control("POST", QStringLiteral("signIn"), R"({"userId": "instructor-1"})");
        ASSERT_TRUE(reply && reply->objectValue());
        QNetworkCookie cookie("osterlin_session", reply->objectValue()->value(QStringLiteral("value"))->stringValue()->toUtf8());
        cookie.setPath(QStringLiteral("/"));
        OLCookieStore::shared().setCookies({cookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id": "instructor-1"})")));
    }

    // Counts the requests of one method that the server logged under userSettings. A reply without
    // a list gives -1, so a failed query cannot pass for "no requests".
    int settingsRequests(const QByteArray &method)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("service"), QStringLiteral("api"));
        query.addQueryItem(QStringLiteral("path"), QStringLiteral("userSettings/*"));
        query.addQueryItem(QStringLiteral("method"), QString::fromLatin1(method));
        const auto reply = control("GET", QStringLiteral("requests?") + query.toString(QUrl::FullyEncoded));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("requests")) : nullptr;
        return list && list->arrayValue() ? int(list->arrayValue()->size()) : -1;
    }

    // The document the stand-in holds for the signed-in user, parsed.
    std::optional<OLJsonObject> storedDocument()
    {
        const auto reply = control("GET", QStringLiteral("settings"));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("settings")) : nullptr;
        if (!list || !list->arrayValue())
            return std::nullopt;
        // Entries with another name are passed over, and so is a text that does not parse to an
        // object. Until the first upload arrives the result is nullopt, which lets a test poll on
        // it.
        for (const OLJsonValue &entry : *list->arrayValue()) {
            const OLJsonObject *object = entry.objectValue();
            if (!object || object->value(QStringLiteral("name"))->stringValue() != OLSettingsController::kServerSettingsName)
                continue;
            const auto parsed = OLJsonReader::parse(object->value(QStringLiteral("text"))->stringValue().value_or(QString()));
            if (parsed && parsed->objectValue())
                return *parsed->objectValue();
        }
        return std::nullopt;
    }

    // One member of the stored document; null when there is none.
    OLJsonValue storedMember(const QString &key)
    {
        // The document stays in a local because value() returns a pointer; the member is copied
        // out before the document goes.
        const auto doc = storedDocument();
        const OLJsonValue *value = doc ? doc->value(key) : nullptr;
        return value ? *value : OLJsonValue();
    }

    // The document is pasted into the request unquoted, so it must be valid JSON itself. It is
    // filed under the user id that signIn uses.
    void putDocument(const QByteArray &document)
    {
        ASSERT_TRUE(control("POST", QStringLiteral("settings"),
                            R"({"userId": "instructor-1", "name": "ridodivuzudozozo", "document": )" + document + "}"));
    }

    // Runs a load and waits for its completion.
    void load()
    {
        // The completion shares the counter, so a late call after a timed-out wait does not touch
        // a dead local.
        auto calls = std::make_shared<std::atomic<int>>(0);
        m_controller->loadFromServer([calls] { ++*calls; });
        ASSERT_TRUE(waitFor([&] { return calls->load() > 0; }, 10000));
        // The event loop runs a little longer so that a second completion call, if there were one,
        // would be counted before the check for exactly one.
        spinFor(50);
        EXPECT_EQ(calls->load(), 1);
    }

    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    std::shared_ptr<OLSettingsController> m_controller;
};

} // namespace

TEST_F(SettingsControllerOnStandin, SavesTheWholeDocumentOnlyWhileSignedIn)
{
    m_controller->softwareSettings()->setCountdownTime(45);
    m_controller->saveToServer();
    // The event loop needs time to send a request; checking at once would find 0 even if one were
    // on its way.
    spinFor(300);
    EXPECT_EQ(settingsRequests("POST"), 0) << "nothing is sent or queued while signed out";

    ASSERT_NO_FATAL_FAILURE(signIn());
    m_controller->saveToServer();
    ASSERT_TRUE(waitFor([&] { return storedDocument().has_value(); }, 10000));
    const OLJsonObject doc = *storedDocument();
    EXPECT_EQ(*doc.value(kCountdownTimeKey), OLJsonValue(45)) << "values changed while signed out travel too";
    // This setting was never set in the test, so its presence shows that defaults are uploaded
    // along with stored values.
    EXPECT_EQ(*doc.value(kSupportsClickersKey), OLJsonValue(true));

    // A clicker reset removes the stored value and uploads at once.
    m_controller->softwareSettings()->setSupportsClickers(false);
    // The server must hold false first; otherwise the true awaited after the reset could be left
    // over from the upload before.
    m_controller->saveToServer();
    ASSERT_TRUE(waitFor([&] { return storedMember(kSupportsClickersKey).boolValue() == false; }, 10000));
    m_controller->resetClickerSettings();
    EXPECT_TRUE(m_controller->softwareSettings()->supportsClickers());
    EXPECT_FALSE(m_controller->userDefaultsObject()->hasStoredValue(kSupportsClickersKey));
    EXPECT_TRUE(waitFor([&] { return storedMember(kSupportsClickersKey).boolValue() == true; }, 10000));
}

TEST_F(SettingsControllerOnStandin, LoadAfterSignInReplacesTheSettingsAndKeepsUnknownMembers)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Two known settings, an unknown member and a colour member in one document, to see which of
    // them are applied and which are merely kept.
    ASSERT_NO_FATAL_FAILURE(
        putDocument(R"({"countdownTimeZP": 25, "chartType": "PIE", "futureMember": [1, "two"], "chartColor_0": "x"})"));
    const auto before = m_controller->softwareSettings();
    ASSERT_NO_FATAL_FAILURE(load());
    const auto after = m_controller->softwareSettings();
    // A load puts a new settings object in place, so code that keeps the old pointer is not
    // holding the controller's current one.
    ASSERT_NE(after, before);
    EXPECT_EQ(after->zephylCountdownTime(), 25);
    EXPECT_EQ(before->zephylCountdownTime(), 25) << "the old object reads the same preferences";
    EXPECT_EQ(after->chartType(), OLResultsChartType::pie);
    EXPECT_EQ(domainOf(after->settingStorage()), m_controller->settingsGroup());

    // The next upload writes the unknown members back, the colour member untouched.
    after->setCountdownTime(30);
    m_controller->saveToServer();
    // The planted document has no such member, so seeing 30 proves that the new upload has arrived
    // and the checks below do not read the old text.
    ASSERT_TRUE(waitFor([&] { return storedMember(kCountdownTimeKey).int64Value() == 30; }, 10000));
    const OLJsonObject doc = *storedDocument();
    EXPECT_EQ(*doc.value("futureMember"), OLJsonValue(OLJsonArray{1, "two"}));
    EXPECT_EQ(*doc.value("chartColor_0"), OLJsonValue("x"));
    EXPECT_EQ(*doc.value(kZephylCountdownTimeKey), OLJsonValue(25));
}

TEST_F(SettingsControllerOnStandin, NoUsableDocumentKeepsTheSettingsAndStillCompletes)
{
    // 50 differs from the default of 60 and from the 20 sent below, so either of them slipping in
    // would show.
    m_controller->softwareSettings()->setZephylCountdownTime(50);
    const auto before = m_controller->softwareSettings();

    // Signed out the request is still made (and refused); signed in there is no document yet.
    ASSERT_NO_FATAL_FAILURE(load());
    ASSERT_NO_FATAL_FAILURE(signIn());
    ASSERT_NO_FATAL_FAILURE(load());
    // One request for each of the two loads so far, the signed-out one included.
    EXPECT_GE(settingsRequests("GET"), 2);

    // The 20 would be valid by itself, but the colour type is not, and that rejects the whole
    // document: 50 stays and the settings object is not replaced.
    ASSERT_NO_FATAL_FAILURE(putDocument(R"({"countdownTimeZP": 20, "chartColorType": "RAINBOW"})"));
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(m_controller->softwareSettings(), before);
    EXPECT_EQ(before->zephylCountdownTime(), 50);
}

TEST_F(SettingsControllerOnStandin, AnErrorReplyNeverChangesAPreference)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    m_controller->softwareSettings()->setZephylCountdownTime(50);
    const auto before = m_controller->softwareSettings();
    // The error body is a well-formed settings document, so only the status tells it from a good
    // reply. A load that parsed it regardless would change 50 to 5.
    ASSERT_TRUE(control(
        "POST", QStringLiteral("faults"),
        R"({"service":"api","path":"userSettings/*","method":"GET","kind":"status","status":500,"body":"{\"countdownTimeZP\": 5}"})"));
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_EQ(m_controller->softwareSettings(), before);
    EXPECT_EQ(before->zephylCountdownTime(), 50);
}

#endif
