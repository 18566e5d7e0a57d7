/*
 * Drives automatic sign-in, interactive sign-in and sign-out against a local server, and judges
 * each by the single notification it posts, the stored cookie sets and the requests the server
 * counted. Two sets matter: the remembered cookies, used only while rememberMe is on, and a
 * hand-over set that takes precedence and is used up by a successful sign-in. A SignInLog must
 * exist before the call under test, or a notification could be missed. Settings, cookie store,
 * account and current region are shared by the process, so the fixture puts them into a known
 * state before each test.
 */
#include "BVSignIn/SignIn/OLSignInController.h"

#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <mutex>
#include <vector>

#ifdef BV_HOSTED_STANDIN

namespace {

// Every sign-in notification with its thread and object.
class SignInLog {
public:
    struct Entry {
        QString name;
        bool onMainThread = false;
        // Stays empty when the notification's object is not an OLSignInInfo, as the tests expect
        // for a failure and for an attempt not made.
        std::optional<OLSignInInfo> info;
    };

    SignInLog()
    {
        for (const QString &name : {kNotificationUserSignedIn, kNotificationUserAutoSignedIn, kNotificationAutoSignInNotAttempted,
                                    kNotificationAutoSignInFailed, kNotificationUserSignedOut})
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                // The thread is asked for inside the handler, so it is the one on which the
                // notification is delivered; asking later from the test would give the test's own
                // thread.
                Entry entry{n.name, OLQueue::isMainThread(), std::nullopt};
                // The pointer form of any_cast gives null for another type or an empty object
                // instead of throwing.
                if (const auto *info = std::any_cast<OLSignInInfo>(&n.object))
                    entry.info = *info;
                // Failures and sign-outs are delivered off the main thread while the test reads
                // entries() on it, hence the lock on both sides.
                std::lock_guard lock(m_mutex);
                m_entries.push_back(entry);
            }));
    }

    std::vector<Entry> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    bool waitForAny(int timeoutMs = 10000)
    {
        return waitFor([this] { return !entries().empty(); }, timeoutMs);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    // Declared last, so the guards are destroyed first, while the mutex and the entries that a
    // handler uses still exist.
    std::vector<OLObserverGuard> m_guards;
};

// What the prompt showed: title, label texts, visible button titles in order, check box.
struct PromptSeen {
    bool shown = false;
    QString title;
    QStringList labels;
    QStringList buttons;
    QString checkBox;
};

// Answers the next remember-me prompt once it shows: ticks the check box if asked,
// then presses the button titled `button`.
void answerPromptWhenShown(const QString &button, bool tickSuppress, PromptSeen *seen)
{
    // Lives on the heap because the function returns before the prompt is shown, and deletes
    // itself once it has found one. The caller's seen is written at that moment and must still
    // exist then.
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, button, tickSuppress, seen] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<OLAlertWindow *>(widget);
            if (!window || !window->isVisible())
                continue;
            // Stopped before the click, since an event loop entered by it could deliver another
            // tick and record the prompt a second time.
            timer->stop();
            timer->deleteLater();
            seen->shown = true;
            seen->title = window->windowTitle();
            for (QLabel *label : window->findChildren<QLabel *>())
                seen->labels << label->text();
            for (QPushButton *candidate : window->findChildren<QPushButton *>())
                if (candidate->isVisible())
                    seen->buttons << candidate->text();
            if (auto *box = window->findChild<QCheckBox *>()) {
                seen->checkBox = box->isVisible() ? box->text() : QString();
                box->setChecked(tickSuppress);
            }
            for (QPushButton *candidate : window->findChildren<QPushButton *>())
                if (candidate->isVisible() && candidate->text() == button) {
                    candidate->click();
                    // Leaves both loops at once: the click may have closed the prompt, and the
                    // pointers gathered before it may no longer be valid.
                    return;
                }
            // No visible button has the title asked for. Closing the prompt lets the sign-in go
            // on, so the test fails on its expectations rather than waiting for an answer.
            window->close();
            return;
        }
    });
    timer->start();
}

// An absent set and an empty one both give an empty list; where the difference matters, the tests
// check the optional itself.
QStringList cookieValues(const std::optional<QList<QNetworkCookie>> &cookies)
{
    QStringList values;
    if (cookies)
        for (const QNetworkCookie &cookie : *cookies)
            values << QString::fromUtf8(cookie.value());
    return values;
}

class SignInControllerOnStandin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server process is a plain member here, so each test gets a fresh one and its request
        // counts start from nothing.
        ASSERT_TRUE(m_standin.isRunning()) << m_standin.output().toStdString();
        resetState();
        const auto regions = control("GET", QStringLiteral("regions?endpoint=production"));
        ASSERT_TRUE(regions && regions->objectValue());
        const OLJsonValue *list = regions->objectValue()->value(QStringLiteral("regions"));
        ASSERT_TRUE(list && list->arrayValue() && !list->arrayValue()->isEmpty());
        // The region comes from the server's own list, so the addresses it carries lead back to
        // that server.
        m_region = OLRegion::fromJson(list->arrayValue()->first());
        ASSERT_TRUE(m_region);
        OLServerURLs::setCurrentRegion(m_region);

        // The shared controller outlives a test, so the values that tests change are written back
        // here one by one.
        m_settings = OLSettingsController::sharedInstance();
        m_settings->registerDefaults();
        software()->setRememberMe(false);
        software()->setSuppressRememberMe(false);
        software()->setSupportsClickers(true);
        system()->setRememberedUserData(std::nullopt);
        system()->setDashboardRememberedUserData(std::nullopt);
        system()->setSelectedRegion(m_region);

        // The stored cookie sets are encrypted under this machine's hardware address.
        system()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("probe", "1")});
        // Reads the probe back, because a set that could not be encrypted shows up only as an
        // absent value. The cookie tests would then fail for a reason that lies in the machine, so
        // they are skipped.
        if (!system()->rememberedUserData())
            GTEST_SKIP() << "no hardware address to encrypt stored cookies";
        system()->setRememberedUserData(std::nullopt);
    }
    void TearDown() override { resetState(); }

    static void resetState()
    {
        OLCookieStore::shared().deleteAllCookies();
        OLServerURLs::setCurrentRegion(nullptr);
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }

    std::shared_ptr<OLSoftwareSettings> software() const { return m_settings->softwareSettings(); }
    std::shared_ptr<OLSystemSettings> system() const { return m_settings->systemSettings(); }

    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return jsonValue(StandinControl(m_standin).send(method, path, body));
    }

    // A live sign-in of the default user, as the account server's cookie.
    QNetworkCookie signInCookie()
    {
        const auto reply = control("POST", QStringLiteral("signIn"), R"({"userId": "instructor-1"})");
        if (!reply || !reply->objectValue())
            return QNetworkCookie();
        QNetworkCookie cookie("osterlin_session",
                              reply->objectValue()->value(QStringLiteral("value"))->stringValue().value_or(QString()).toUtf8());
        cookie.setPath(QStringLiteral("/"));
        return cookie;
    }

    int liveSignIns()
    {
        const auto reply = control("GET", QStringLiteral("signIns"));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("signIns")) : nullptr;
        return list && list->arrayValue() ? int(list->arrayValue()->size()) : -1;
    }

    // Asks the server's request record instead of watching the client, so a call that should not
    // happen is seen as well. Encoding the query keeps special characters in the path argument
    // from breaking it up. An unusable reply gives -1, which cannot be taken for a count of 0.
    int requestCount(const QString &path, const QString &method = QStringLiteral("GET"))
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("service"), QStringLiteral("api"));
        query.addQueryItem(QStringLiteral("path"), path);
        query.addQueryItem(QStringLiteral("method"), method);
        const auto reply = control("GET", QStringLiteral("requests?") + query.toString(QUrl::FullyEncoded));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("requests")) : nullptr;
        return list && list->arrayValue() ? int(list->arrayValue()->size()) : -1;
    }

    // One member of the preferences document the stand-in holds; null when none.
    OLJsonValue storedPreference(const QString &key)
    {
        const auto reply = control("GET", QStringLiteral("settings"));
        const OLJsonValue *list =
            reply && reply->objectValue() ? reply->objectValue()->value(QStringLiteral("settings")) : nullptr;
        if (!list || !list->arrayValue())
            return OLJsonValue();
        // The preferences are a JSON text inside the JSON reply. The loop finds the entry by its
        // name, parses its text separately and looks up the key there; an entry that lacks the key
        // is passed over, and null remains if none has it.
        for (const OLJsonValue &entry : *list->arrayValue()) {
            const OLJsonObject *object = entry.objectValue();
            if (!object || object->value(QStringLiteral("name"))->stringValue() != OLSettingsController::kServerSettingsName)
                continue;
            const auto parsed = OLJsonReader::parse(object->value(QStringLiteral("text"))->stringValue().value_or(QString()));
            const OLJsonValue *value = parsed && parsed->objectValue() ? parsed->objectValue()->value(key) : nullptr;
            if (value)
                return *value;
        }
        return OLJsonValue();
    }

    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    OLRegionPtr m_region;
    std::shared_ptr<OLSettingsController> m_settings;
};

} // namespace

TEST_F(SignInControllerOnStandin, HandedOverCookiesSignInOnceAndAnnounceTheValueBeforeTheServerLoad)
{
    // The server copy turns clicker support off; the announcement carries the value before it.
    ASSERT_TRUE(control(
        "POST", QStringLiteral("settings"),
        R"({"userId": "instructor-1", "name": "ridodivuzudozozo", "document": {"supportsClickers": false, "rememberMe": true}})"));
    const QNetworkCookie cookie = signInCookie();
    ASSERT_FALSE(cookie.value().isEmpty());
    system()->setDashboardRememberedUserData(QList<QNetworkCookie>{cookie});
    // Remembered cookies would win only without a hand-over.
    software()->setRememberMe(true);
    // Has the same name as the live cookie but a value that is no live sign-in. The cookie value
    // in the announcement therefore shows which of the two sets was used.
    system()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "stale")});

    SignInLog log;
    OLSignInController::handleAutoSignIn(system()->dashboardRememberedUserData());
    ASSERT_TRUE(log.waitForAny());
    spinFor(100);

    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, kNotificationUserAutoSignedIn);
    EXPECT_TRUE(entries[0].onMainThread);
    ASSERT_TRUE(entries[0].info);
    // True was the local value from SetUp; the server's false arrives afterwards and is what the
    // settings hold by now. Code that needs the earlier value has to take it from the
    // notification.
    EXPECT_TRUE(entries[0].info->originalSupportsClickersValue);
    EXPECT_FALSE(software()->supportsClickers());
    EXPECT_EQ(cookieValues(entries[0].info->signInCookies), QStringList{QString::fromUtf8(cookie.value())});

    ASSERT_TRUE(OLAccountInfo::sharedInfo()->account());
    EXPECT_EQ(OLAccountInfo::sharedInfo()->account()->osterlinId(), QStringLiteral("instructor-1"));
    // Used at most once; remembered again because rememberMe is on; never prompted.
    EXPECT_FALSE(system()->dashboardRememberedUserData());
    EXPECT_EQ(cookieValues(system()->rememberedUserData()), QStringList{QString::fromUtf8(cookie.value())});
    EXPECT_EQ(requestCount(QStringLiteral("account-api/users")), 2);
}

TEST_F(SignInControllerOnStandin, RememberedCookiesSignInOnlyWhileRememberMeIsOn)
{
    const QNetworkCookie cookie = signInCookie();
    system()->setRememberedUserData(QList<QNetworkCookie>{cookie});
    // The opposite of the fixture's value, so the false found in the announcement must have been
    // read from the settings.
    software()->setSupportsClickers(false);
    software()->setRememberMe(true);

    SignInLog log;
    OLSignInController::handleAutoSignIn();
    ASSERT_TRUE(log.waitForAny());
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, kNotificationUserAutoSignedIn);
    EXPECT_TRUE(entries[0].onMainThread);
    ASSERT_TRUE(entries[0].info);
    EXPECT_FALSE(entries[0].info->originalSupportsClickersValue);
    EXPECT_EQ(cookieValues(entries[0].info->signInCookies), QStringList{QString::fromUtf8(cookie.value())});
    EXPECT_TRUE(OLAccountInfo::sharedInfo()->account());
}

TEST_F(SignInControllerOnStandin, WithoutCookiesOrSavedRegionNothingIsTried)
{
    // A cookie of a live sign-in: if a row did try it, the account and request checks at the end
    // would notice.
    const QNetworkCookie live = signInCookie();
    struct Case {
        const char *name;
        std::optional<QList<QNetworkCookie>> handedOver;
        bool rememberMe;
        std::optional<QList<QNetworkCookie>> remembered;
        bool savedRegion;
    };
    // An empty hand-over is not the same as none. In the fifth row the remembered cookie is live
    // and rememberMe is on, yet the empty list passed as the argument takes precedence and nothing
    // is tried.
    const Case cases[] = {
        {"nothing at all", std::nullopt, false, std::nullopt, true},
        {"remembered but rememberMe off", std::nullopt, false, QList<QNetworkCookie>{live}, true},
        {"rememberMe on, nothing remembered", std::nullopt, true, std::nullopt, true},
        {"rememberMe on, empty list remembered", std::nullopt, true, QList<QNetworkCookie>{}, true},
        {"empty hand-over hides the remembered ones", QList<QNetworkCookie>{}, true, QList<QNetworkCookie>{live}, true},
        {"handed over, no saved region", QList<QNetworkCookie>{live}, false, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        software()->setRememberMe(c.rememberMe);
        system()->setRememberedUserData(std::nullopt);
        if (c.remembered)
            system()->setRememberedUserData(*c.remembered);
        system()->setSelectedRegion(c.savedRegion ? m_region : nullptr);
        if (!c.savedRegion) // Writing nothing keeps a saved region; remove it outright.
            system()->settingStorage()->removeObject(kSelectedRegionKey);
        ASSERT_EQ(bool(system()->selectedRegion()), c.savedRegion);

        SignInLog log;
        OLSignInController::handleAutoSignIn(c.handedOver);
        // Synchronously, on the calling thread.
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, kNotificationAutoSignInNotAttempted);
        EXPECT_TRUE(entries[0].onMainThread);
        EXPECT_FALSE(entries[0].info);
    }
    spinFor(100);
    // Counts over all six rows together, after a pause in which a delayed request could have come
    // in.
    EXPECT_EQ(requestCount(QStringLiteral("account-api/users")), 0);
    EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
}

TEST_F(SignInControllerOnStandin, RefusedCookiesOnlyAnnounceTheFailure)
{
    const QList<QNetworkCookie> refused{QNetworkCookie("osterlin_session", "not-a-sign-in")};
    system()->setDashboardRememberedUserData(refused);
    software()->setRememberMe(true);
    // A second set that a fallback could reach for. The test expects a single failure and this set
    // still stored at the end, so a refused hand-over does not lead to a try with the remembered
    // cookies.
    system()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "older")});

    SignInLog log;
    OLSignInController::handleAutoSignIn(refused);
    ASSERT_TRUE(log.waitForAny());
    spinFor(200);
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, kNotificationAutoSignInFailed);
    // Failure arrives off the main thread, whereas a successful automatic sign-in is announced on
    // it; an observer that updates widgets has to allow for both.
    EXPECT_FALSE(entries[0].onMainThread);
    EXPECT_FALSE(entries[0].info);

    EXPECT_FALSE(OLAccountInfo::sharedInfo()->account());
    // A refusal leaves both stored sets and rememberMe unchanged. Only the shared cookie store
    // must hold nothing for the account address.
    EXPECT_EQ(cookieValues(system()->dashboardRememberedUserData()), QStringList{QStringLiteral("not-a-sign-in")});
    EXPECT_EQ(cookieValues(system()->rememberedUserData()), QStringList{QStringLiteral("older")});
    EXPECT_TRUE(software()->rememberMe());
    EXPECT_TRUE(OLCookieStore::shared().cookies(QUrl(m_region->osterlinAccountUrl())).isEmpty());
}

TEST_F(SignInControllerOnStandin, InteractiveSignInAsksRememberMeAndKeepsTheAnswer)
{
    struct Case {
        const char *name;
        bool suppressBefore;
        bool rememberBefore;
        const char *press; // nullptr: no prompt expected
        bool tickSuppress;
        bool rememberAfter;
        bool suppressAfter;
        const char *remembered; // "new", "earlier" or "none"
    };
    // Answering No clears the remembered cookies with or without the tick, which only decides
    // whether the prompt is suppressed from then on. With the prompt suppressed, rememberMe
    // decides: on stores the new cookies, off leaves the earlier ones untouched.
    const Case cases[] = {
        {"yes", false, false, "Yes", false, true, false, "new"},
        {"no with the box ticked clears earlier cookies", false, true, "No", true, false, true, "none"},
        {"no without the box clears earlier cookies", false, true, "No", false, false, false, "none"},
        {"suppressed, rememberMe on: no prompt, new cookies", true, true, nullptr, false, true, true, "new"},
        {"suppressed, rememberMe off: no prompt, nothing stored", true, false, nullptr, false, false, true, "earlier"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sign-in window's step before this one: the gateway accepted the cookies.
        const QNetworkCookie cookie = signInCookie();
        OLCookieStore::shared().setCookies({cookie}, QUrl(m_region->osterlinAccountUrl()));
        // Holds 0 while waiting, then 1 for accepted or -1 for refused, so a refusal ends the wait
        // at once and fails the check after it. It is shared with the callback, which may come
        // after a timeout.
        auto accepted = std::make_shared<std::atomic<int>>(0);
        OLGatewayAPIWebService::sharedInstance()->completeSignIn(
            {cookie}, [accepted](bool ok, const QList<QNetworkCookie> &) { *accepted = ok ? 1 : -1; });
        ASSERT_TRUE(waitFor([&] { return accepted->load() != 0; }, 10000));
        ASSERT_EQ(accepted->load(), 1);
        // The server copy agrees with the local state before the sign-in.
        const QByteArray before =
            QByteArray(R"({"userId": "instructor-1", "name": "ridodivuzudozozo", "document": {"rememberMe": )")
            + (c.rememberBefore ? "true" : "false") + R"(, "suppressRememberMe": )" + (c.suppressBefore ? "true" : "false")
            + "}}";
        ASSERT_TRUE(control("POST", QStringLiteral("settings"), before));
        // The server's record grows from row to row, so the wait below compares with this count
        // instead of with zero.
        const int uploadsBefore = requestCount(QStringLiteral("userSettings/*"), QStringLiteral("POST"));
        software()->setSuppressRememberMe(c.suppressBefore);
        software()->setRememberMe(c.rememberBefore);
        system()->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "earlier")});
        system()->setDashboardRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("osterlin_session", "handover")});

        PromptSeen seen;
        // Scheduled before the sign-in starts, so that the timer is already running when the
        // prompt takes over the event loop.
        if (c.press)
            answerPromptWhenShown(QString::fromLatin1(c.press), c.tickSuppress, &seen);
        SignInLog log;
        OLSignInController::completeSignIn(true, false, {cookie});
        ASSERT_TRUE(log.waitForAny());
        // The upload of the preferences may still be under way when the announcement comes, so the
        // server's copy is read only after a new upload has been counted.
        EXPECT_TRUE(waitFor(
            [&] { return requestCount(QStringLiteral("userSettings/*"), QStringLiteral("POST")) > uploadsBefore; }, 10000));

        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, kNotificationUserSignedIn);
        EXPECT_TRUE(entries[0].onMainThread);
        ASSERT_TRUE(entries[0].info);
        EXPECT_TRUE(entries[0].info->originalSupportsClickersValue);
        EXPECT_EQ(seen.shown, c.press != nullptr);
        if (seen.shown) {
            EXPECT_EQ(seen.title, QStringLiteral("Remember Me"));
            EXPECT_TRUE(seen.labels.contains(QStringLiteral("Allow Brevano to remember my login credentials")));
            EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
            EXPECT_EQ(seen.checkBox, QStringLiteral("Do not show this message again"));
        }
        EXPECT_EQ(software()->rememberMe(), c.rememberAfter);
        EXPECT_EQ(software()->suppressRememberMe(), c.suppressAfter);
        const QString remembered = QString::fromLatin1(c.remembered);
        EXPECT_EQ(cookieValues(system()->rememberedUserData()), remembered == "new"
                                                                    ? QStringList{QString::fromUtf8(cookie.value())}
                                                                : remembered == "earlier" ? QStringList{QStringLiteral("earlier")}
                                                                                          : QStringList());
        EXPECT_FALSE(system()->dashboardRememberedUserData());
        // The choice travels with the preferences.
        EXPECT_EQ(storedPreference(kRememberMeKey).boolValue(), std::optional<bool>(c.rememberAfter));
        EXPECT_EQ(storedPreference(kSuppressRememberMeKey).boolValue(), std::optional<bool>(c.suppressAfter));
    }
}

TEST_F(SignInControllerOnStandin, SignOutClearsBothCookieSetsEvenWhenTheRequestFails)
{
    // The accepted request goes first, so the fault set up for the failing pass cannot affect it.
    for (const bool requestFails : {false, true}) {
        SCOPED_TRACE(requestFails ? "failed request" : "accepted request");
        const QNetworkCookie cookie = signInCookie();
        OLCookieStore::shared().setCookies({cookie}, QUrl(m_region->osterlinAccountUrl()));
        // Both are switched on to show that signing out removes cookies but leaves the user's
        // preferences as they are.
        software()->setRememberMe(true);
        software()->setSuppressRememberMe(true);
        system()->setRememberedUserData(QList<QNetworkCookie>{cookie});
        system()->setDashboardRememberedUserData(QList<QNetworkCookie>{cookie});
        const int signInsBefore = liveSignIns();
        if (requestFails) {
            ASSERT_TRUE(control("POST", QStringLiteral("faults"),
                                R"({"service": "api", "path": "authentication/signOut", "kind": "status", "status": 500})"));
        }

        SignInLog log;
        OLSignInController::signOut();
        ASSERT_TRUE(log.waitForAny());
        const auto entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].name, kNotificationUserSignedOut);
        EXPECT_FALSE(entries[0].onMainThread);

        EXPECT_FALSE(system()->rememberedUserData());
        EXPECT_FALSE(system()->dashboardRememberedUserData());
        EXPECT_TRUE(software()->rememberMe());
        EXPECT_TRUE(software()->suppressRememberMe());
        EXPECT_TRUE(OLCookieStore::shared().cookies(QUrl(m_region->osterlinAccountUrl())).isEmpty());
        // An accepted request ends one sign-in at the server. With the 500 reply the count stays
        // the same although the local cookies are gone, so the local sign-out does not depend on
        // the server's answer.
        EXPECT_EQ(liveSignIns(), requestFails ? signInsBefore : signInsBefore - 1);
    }
}

#endif // BV_HOSTED_STANDIN
