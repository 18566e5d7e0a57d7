/*
 * Drives region set-up and the region window against a local server process, and checks which
 * region ends up saved in the settings and which is current for the run. The two are separate: a
 * command-line word changes the current region only, while the window's choice changes both.
 * Set-up loads the region list, refreshes the saved region from it and then calls its completion,
 * or alerts and quits when it has neither a list nor a region. The regions, web service, arguments
 * and quit function are process-wide, so the fixture sets them before each test and the table
 * tests built on it call SetUp again for each row.
 */
#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSignIn/Regions/OLRegionsController.h"
#include "BVSignIn/Regions/OLSelectRegionWindowController.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/Regions/OLRegionsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNetwork.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

std::shared_ptr<OLSystemSettings> systemSettings() { return OLSettingsController::sharedInstance()->systemSettings(); }

QString savedId()
{
    const OLRegionPtr region = systemSettings()->selectedRegion();
    return region ? region->regionId() : QString();
}

QString currentId()
{
    const OLRegionPtr region = OLServerURLs::currentRegion();
    return region ? region->regionId() : QString();
}

// Carries an id and a telltale name but no server addresses. Once the list is loaded, its region
// with the same id takes over, so Stale turning into Europe proves the refresh, and Stale
// remaining proves that the saved copy was kept.
OLRegionPtr staleRegion(const QString &id)
{
    auto region = std::make_shared<OLRegion>();
    region->setRegionId(id);
    region->setDisplayName(QStringLiteral("Stale"));
    return region;
}

class RegionSetup : public ::testing::Test {
protected:
    // One server process serves the whole suite, so changes made to it by one test would reach the
    // next; SetUp therefore sends it a reset first.
    static void SetUpTestSuite() { s_standin = new StandinProcess(QStringLiteral(BV_HOSTED_STANDIN)); }
    static void TearDownTestSuite()
    {
        delete s_standin;
        s_standin = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_standin->isRunning()) << s_standin->output().toStdString();
        ASSERT_TRUE(control("POST", "reset", {}));
        // Both addresses must be configured before the web service below is built from
        // regionServerURL(), or it would not reach the local server.
        OLConfiguration::set(QStringLiteral("regionsProductionUrl"), s_standin->baseUrl("regions") + "api/");
        OLConfiguration::set(QStringLiteral("regionsTestUrl"), s_standin->baseUrl("regions-test") + "api/");
        OLRegionsWebService::setSharedInstance(std::make_shared<OLRegionsWebService>(OLServerURLs::regionServerURL()));
        systemSettings()->setSelectedRegion(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        OLRegionsController::setArgumentsOverride(QStringList{QStringLiteral("brevano")});
        // Counts quits instead of ending the test process. The function captures this, so TearDown
        // has to take it back before the fixture is destroyed.
        OLRegionsController::setQuitFunction([this] { ++m_quits; });
    }
    void TearDown() override
    {
        OLRegionsController::setQuitFunction({});
        OLRegionsController::setArgumentsOverride(std::nullopt);
        systemSettings()->setSelectedRegion(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        OLConfiguration::unset(QStringLiteral("regionsProductionUrl"));
        OLConfiguration::unset(QStringLiteral("regionsTestUrl"));
    }

    // False (with the failure recorded) when the stand-in refused; callers ASSERT on it, as
    // an ASSERT in here would end only this helper.
    [[nodiscard]] static bool control(const QByteArray &method, const QString &path, const QByteArray &body)
    {
        const StandinControl::Reply reply = StandinControl(*s_standin).send(method, path, body);
        EXPECT_EQ(reply.status, 200) << path.toStdString();
        return reply.status == 200;
    }
    static void makeProductionUnreachable()
    {
        // Points the production service at a loopback port on which nothing is expected to answer.
        // The configured test address stays as it is, which is why the word test can still find
        // its region. Call this after SetUp, which installs a working service.
        OLRegionsWebService::setSharedInstance(std::make_shared<OLRegionsWebService>(QStringLiteral("http://127.0.0.1:9/api/")));
    }

    // Runs set-up to its completion; false when it never completed.
    bool runSetup(int timeoutMs = 10000)
    {
        // Shared ownership keeps both values alive for a completion that arrives after the wait
        // has timed out and this frame is gone; references to locals would dangle.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto onMain = std::make_shared<std::atomic<bool>>(false);
        OLRegionsController::setupRegions([calls, onMain] {
            *onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++*calls;
        });
        const bool completed = waitFor([&] { return calls->load() > 0; }, timeoutMs);
        // Gives a repeated completion a moment to arrive before the count is checked.
        spinFor(20);
        EXPECT_LE(calls->load(), 1);
        // The completion is expected on a thread other than the main one, so code that touches
        // widgets from it has to switch over first.
        EXPECT_FALSE(onMain->load());
        return completed;
    }

    static inline StandinProcess *s_standin = nullptr;
    std::atomic<int> m_quits{0};
};

// Words are compared exactly and case matters: in brevano EU sg, the argument EU is skipped and sg
// is chosen. Unknown arguments are passed over, not treated as errors, and the words test and uat
// also select the test server.
TEST(RegionWords, FirstExactWordAfterTheProgramPathDecides)
{
    const struct {
        QStringList arguments;
        QString regionId; // "" for no choice
        bool useTestRegionServer;
    } cases[] = {
        {{"brevano", "-x", "na", "eu"}, "na", false},
        {{"brevano", "EU", "sg"}, "sg", false},
        {{"brevano", "EU", "Na", " eu"}, "", false},
        {{"na"}, "", false}, // the program path itself is never a word
        {{}, "", false},
        {{"brevano", "test"}, "test", true},
        {{"brevano", "--flag", "uat", "na"}, "uat", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const auto chosen = OLRegionsController::regionFromArguments(c.arguments);
        ASSERT_EQ(chosen.has_value(), !c.regionId.isEmpty());
        if (chosen) {
            EXPECT_EQ(chosen->regionId, c.regionId);
            EXPECT_EQ(chosen->useTestRegionServer, c.useTestRegionServer);
        }
    }
    // The identifier a word stands for comes from the configuration.
    OLConfiguration::set(QStringLiteral("regionIdEu"), QStringLiteral("eu.example.net"));
    EXPECT_EQ(OLRegionsController::regionFromArguments({"brevano", "eu"})->regionId, QStringLiteral("eu.example.net"));
    // The configuration is process-wide, so leaving the entry in place would change what eu stands
    // for in the tests that follow.
    OLConfiguration::unset(QStringLiteral("regionIdEu"));
}

TEST_F(RegionSetup, SavedRegionIsMadeCurrentThenRefreshedFromTheList)
{
    // As the applications do before set-up: the saved copy is current while the list loads.
    systemSettings()->setSelectedRegion(staleRegion(QStringLiteral("eu")));
    OLServerURLs::setCurrentRegion(systemSettings()->selectedRegion());
    ASSERT_TRUE(OLServerURLs::apiServerURL().isEmpty());

    ASSERT_TRUE(runSetup());
    EXPECT_EQ(systemSettings()->selectedRegion()->displayName(), QStringLiteral("Europe"));
    EXPECT_EQ(OLServerURLs::currentRegion()->displayName(), QStringLiteral("Europe"));
    EXPECT_EQ(OLServerURLs::apiServerURL(), s_standin->baseUrl("api"));
    EXPECT_EQ(m_quits.load(), 0);
}

TEST_F(RegionSetup, CommandLineWordsAndListStatesSettleTheRegion)
{
    enum class List { normal, empty, unreachable };
    const struct {
        const char *name;
        QStringList arguments;
        QString saved; // saved before set-up ("" none)
        List production;
        QString savedAfter; // saved afterwards ("" none) and its name
        QString savedName;
        QString current; // current afterwards ("" none) and its name
        QString currentName;
    } cases[] = {
        // A word's region is current for this run only and never saved. The test region
        // comes from the test endpoint; the production refresh misses it.
        {"test word", {"brevano", "test"}, "", List::normal, "", "", "test", "Test"},
        {"uat word", {"brevano", "uat"}, "", List::normal, "", "", "uat", "UAT"},
        {"first word wins", {"brevano", "-x", "na", "eu"}, "", List::normal, "", "", "na", "North America"},
        {"word beats saved, saved is refreshed", {"brevano", "sg"}, "eu", List::normal, "eu", "Europe", "sg", "Singapore"},
        {"test word beats saved", {"brevano", "test"}, "eu", List::normal, "eu", "Europe", "test", "Test"},
        {"no word, no saved", {"brevano", "EU"}, "", List::normal, "", "", "", ""},
        {"word not in list", {"brevano", "na"}, "eu", List::empty, "eu", "Stale", "eu", "Stale"},
        {"saved, empty list", {"brevano"}, "eu", List::empty, "eu", "Stale", "eu", "Stale"},
        {"saved, unreachable", {"brevano"}, "eu", List::unreachable, "eu", "Stale", "eu", "Stale"},
        // The word's region is a usable state even without the production list.
        {"test word, production unreachable", {"brevano", "test"}, "", List::unreachable, "", "", "test", "Test"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The framework calls SetUp once per test, not per table row. This extra call puts back
        // the regions, service and server state that the previous row changed.
        SetUp();
        OLRegionsController::setArgumentsOverride(c.arguments);
        if (!c.saved.isEmpty()) {
            systemSettings()->setSelectedRegion(staleRegion(c.saved));
            OLServerURLs::setCurrentRegion(systemSettings()->selectedRegion());
        }
        if (c.production == List::empty) {
            ASSERT_TRUE(control("POST", "regions", R"({"endpoint":"production","regions":[]})"));
        }
        if (c.production == List::unreachable)
            makeProductionUnreachable();

        ASSERT_TRUE(runSetup());
        EXPECT_EQ(savedId(), c.savedAfter);
        // In the row with the word sg and saved eu, the two ids differ: eu stays saved and is
        // renamed to Europe, while sg is current as Singapore.
        EXPECT_EQ(currentId(), c.current);
        if (!c.savedAfter.isEmpty()) {
            EXPECT_EQ(systemSettings()->selectedRegion()->displayName(), c.savedName);
        }
        if (!c.current.isEmpty()) {
            EXPECT_EQ(OLServerURLs::currentRegion()->displayName(), c.currentName);
        }
        EXPECT_EQ(m_quits.load(), 0);

        // The next start without the word goes back to the saved region.
        OLRegionsController::setArgumentsOverride(QStringList{QStringLiteral("brevano")});
        OLServerURLs::setCurrentRegion(systemSettings()->selectedRegion());
        // Left out only when nothing is saved and the list is unreachable. Set-up would then alert
        // and quit instead of completing, as the next test shows, and runSetup would wait in vain.
        if (!c.savedAfter.isEmpty() || c.production != List::unreachable) {
            ASSERT_TRUE(runSetup());
            EXPECT_EQ(currentId(), c.savedAfter);
        }
    }
}

TEST_F(RegionSetup, WithoutListAndSavedRegionItAlertsThenQuitsWithoutCompleting)
{
    // A command-line word found nowhere does not save the day either.
    OLRegionsController::setArgumentsOverride(QStringList{"brevano", "eu"});
    makeProductionUnreachable();
    auto completions = std::make_shared<std::atomic<int>>(0);
    OLRegionsController::setupRegions([completions] { ++*completions; });

    // The alert runs modally inside the main queue's task, so it is answered from a
    // timer that fires within its session.
    QString message;
    // Stays at -1 if the alert is never answered, so that case cannot be mistaken for a quit count
    // of 0.
    int quitsWhileShown = -1;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        // The timer may tick before the alert exists or before its label and button are built;
        // such ticks are ignored and the next one tries again.
        if (!alert || !alert->messageLabel() || !alert->button1())
            return;
        answer.stop();
        message = alert->messageLabel()->text();
        quitsWhileShown = m_quits.load();
        alert->buttonClicked(alert->button1());
    });
    answer.start();
    ASSERT_TRUE(waitFor([&] { return m_quits.load() == 1; }, 10000));
    // Leaves time for a late completion or a second quit, both of which the counts below would
    // reveal.
    spinFor(50);
    EXPECT_EQ(message, QString::fromLatin1(OLRegionsController::launchFailureMessage()));
    EXPECT_EQ(quitsWhileShown, 0); // not before the alert is answered
    EXPECT_EQ(completions->load(), 0);
    EXPECT_EQ(m_quits.load(), 1);
    EXPECT_TRUE(savedId().isEmpty());
}

namespace {
void saveRegionRender(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}
} // namespace

TEST_F(RegionSetup, RegionWindowStoresTheChoiceBeforeTheModalRunReturns)
{
    const struct {
        const char *name;
        bool emptyList;
        int choose; // pop-up index to pick, -1 none
        bool titleBarClose; // close by the window's close control instead of the button
        QString expected;
    } cases[] = {
        {"choice by button", false, 1, false, "eu"},
        {"choice by title bar", false, 2, true, "sg"},
        {"closed without a choice", false, -1, false, ""},
        {"empty list", true, -1, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT inside SetUp returns only from SetUp; the wrapper ends this test too,
        // instead of running the window on a half-prepared state.
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (c.emptyList) {
            ASSERT_TRUE(control("POST", "regions", R"({"endpoint":"production","regions":[]})"));
        }
        ASSERT_TRUE(runSetup());
        // The completed set-up saved nothing by itself, so an id found after the modal run must
        // come from the window.
        ASSERT_TRUE(savedId().isEmpty());

        OLSelectRegionWindowController controller;
        ASSERT_TRUE(controller.regionPopUp() && controller.closeButton());
        EXPECT_EQ(controller.regionPopUp()->count(), c.emptyList ? 0 : 3);
        // Nothing is preselected. That lets a window closed without a choice leave both regions
        // unset, as the last two rows expect.
        EXPECT_EQ(controller.regionPopUp()->currentIndex(), -1);
        if (!c.emptyList) {
            EXPECT_EQ(controller.regionPopUp()->itemText(0), QStringLiteral("North America"));
        }

        bool shownModally = false;
        // The call to runModal blocks, so these steps are queued beforehand and run once its event
        // loop starts. The captured references stay valid because runModal returns before the
        // locals go out of scope.
        QTimer::singleShot(0, &controller, [&] {
            shownModally = controller.window()->isVisible();
            if (!c.emptyList && c.choose == 1)
                saveRegionRender(controller.window(), QStringLiteral("OLSelectRegionWindowController"));
            // The list runs North America, Europe, Singapore, so index 1 gives eu and index 2
            // gives sg.
            if (c.choose >= 0)
                controller.regionPopUp()->setCurrentIndex(c.choose);
            if (c.choose == 1)
                saveRegionRender(controller.window(), QStringLiteral("OLSelectRegionWindowController-chosen"));
            controller.buttonClicked(nullptr); // other senders are ignored
            if (c.titleBarClose)
                controller.window()->close();
            else
                controller.closeButton()->click();
        });
        // True is expected for a close without a choice too, so the result alone does not tell
        // whether a region was picked.
        EXPECT_TRUE(controller.runModal());
        EXPECT_TRUE(shownModally);
        EXPECT_EQ(savedId(), c.expected);
        EXPECT_EQ(currentId(), c.expected);
    }
}

TEST_F(RegionSetup, RegionWindowEndsAModalSessionThatTheCallerStarted)
{
    ASSERT_TRUE(runSetup());
    for (bool titleBarClose : {false, true}) {
        SCOPED_TRACE(titleBarClose ? "title bar" : "button");
        OLSelectRegionWindowController controller;
        QTimer::singleShot(0, &controller, [&] {
            controller.regionPopUp()->setCurrentIndex(1);
            if (titleBarClose)
                controller.window()->close();
            else
                controller.closeButton()->click();
        });
        // A watchdog so that a run that never ends fails instead of hanging.
        bool timedOut = false;
        // Tied to the window, so a pending call is dropped when the window is destroyed and does
        // not fire into a later pass.
        QTimer::singleShot(5000, controller.window(), [&] {
            timedOut = true;
            OLModalSession::stop(controller.window());
        });
        // The calling form the applications use: a session run on the window itself.
        OLModalSession::run(controller.window());
        EXPECT_FALSE(timedOut);
        EXPECT_FALSE(controller.window()->isVisible());
        EXPECT_EQ(savedId(), QStringLiteral("eu"));
        EXPECT_EQ(OLModalSession::depth(), 0);
    }
}

} // namespace
