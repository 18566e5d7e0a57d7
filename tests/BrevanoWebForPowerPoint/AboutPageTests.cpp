// The About page: its lines, the maker's link and Check for Updates, signed out (an
// alert, the skipped version kept) and signed in (the skip cleared and uploaded, then the
// update window in its checking state, modally).
#include "HostedAddInFixture.h"
#include "TestBundle.h"
#include "WindowRender.h"
#include "support/MarkupText.h"

#include "BVWebService/WebServices/Regions/OLRegion.h"

#include "BVSignIn/About/OLAboutViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"
#include "BVUI/UI/Windows/OLModalSession.h"

#include <QLabel>
#include <QTimer>

namespace {

// Runs fn on the main loop once a modal session whose window passes the test runs.
void whenModal(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> fn)
{
    // The timer has no parent because it must outlive this call: the caller goes on to a click
    // that blocks in a modal loop, and fn is reached from that loop's timer events. It polls every
    // 5 ms and frees itself at the first match.
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, matches = std::move(matches), fn = std::move(fn)] {
        QWidget *window = OLModalSession::currentWindow();
        if (!window || !window->isVisible() || !matches(window))
            return;
        // Stopped before fn runs, since fn may spin the event loop itself and a live timer would
        // then call it a second time. The deletion is deferred because this lambda, with fn inside
        // it, belongs to the timer's connection.
        timer->stop();
        timer->deleteLater();
        fn(window);
    });
    timer->start();
}

class AboutPage : public HostedAddInFixture {};

} // namespace

TEST_F(AboutPage, ShowsTheVersionLanguageAndRegionOfThisRun)
{
    struct Case {
        QString developmentRegion;
        bool withRegion;
        QString language;
    };
    // The first case fills every label. The second has a language code that yields no name and no
    // selected region, so both labels keep just their prefix.
    for (const Case &c : {Case{"en", true, "Language: English"}, Case{"xx", false, "Language: "}}) {
        SCOPED_TRACE(c.developmentRegion.toStdString());
        TestBundle bundle(QStringLiteral("4.2.1"), QStringLiteral("Brevano web for PowerPoint"), c.developmentRegion);
        OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(c.withRegion ? region : nullptr);
        OLAboutViewController page;
        EXPECT_EQ(page.versionLabel()->text(), QStringLiteral("Version: 4.2.1"));
        EXPECT_EQ(page.languageLabel()->text(), c.language);
        EXPECT_EQ(page.regionLabel()->text(),
                  c.withRegion ? QStringLiteral("Region: ") + region->displayName() : QStringLiteral("Region: "));
        EXPECT_EQ(page.windowTitle(), QStringLiteral("About Brevano web for PowerPoint"));
        EXPECT_TRUE(page.isWindow());
        if (c.withRegion) {
            page.show();
            ASSERT_TRUE(waitFor([&] { return page.isVisible(); }));
            renderWindow(&page, QStringLiteral("OLAboutViewController"));
        }
    }
}

TEST_F(AboutPage, ARegionNameOfMarkupIsShownAsWritten)
{
    // The region's name comes from the server.
    TestBundle bundle;
    // The region is copied before it is renamed, so the fixture's own object keeps its name for
    // the comparison and for putting it back below.
    auto named = std::make_shared<OLRegion>(*region);
    named->setDisplayName(nestedTableMarkup());
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(named);
    OLAboutViewController page;
    QLabel *label = page.regionLabel();
    // A QLabel left to detect the format by itself could render the name as rich text, so the
    // format is checked as well as the text.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("Region: ") + nestedTableMarkup());
    // Grabbing forces the layout and painting of the label, and the time limit would catch nested
    // tables being laid out as markup.
    EXPECT_LT(elapsedMs([&] { page.grab(); }), kMarkupShowBoundMs);
    // The settings are a shared instance, so the selected region is put back for whatever reads
    // them next.
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(region);
}

TEST_F(AboutPage, LinkOpensTheMakersSiteAndOtherSendersDoNothing)
{
    TestBundle bundle;
    OLAboutViewController page;
    // Neither a null sender nor the page itself is the link button, so no address may be opened.
    page.buttonClicked(nullptr);
    page.buttonClicked(&page);
    EXPECT_TRUE(opened.empty());
    page.osterlinLinkButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(kOsterlinURL));
    EXPECT_EQ(OLModalSession::depth(), 0);
}

TEST_F(AboutPage, CheckForUpdatesSignedOutAlertsAndKeepsTheSkippedVersion)
{
    TestBundle bundle;
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    software->setIgnoreMacVersionUpdate(QStringLiteral("9.1.0"));
    OLAboutViewController page;
    page.show();
    QString title, message;
    // Armed before the click, because click() does not return until the alert's modal session
    // ends. The window argument is ignored: the existence of an alert controller is the sign that
    // the right session runs.
    whenModal([](QWidget *) { return OLAlertHandler::currentController() != nullptr; },
              [&](QWidget *window) {
                  const auto alert = OLAlertHandler::currentController();
                  title = alert->window()->windowTitle();
                  message = alert->messageLabel() ? alert->messageLabel()->text() : QString();
                  renderWindow(window, QStringLiteral("OLAboutViewController-signedOutAlert"));
                  // Closing the window ends the modal run and lets the click below return. Title
                  // and text are copied out before this, and both stay empty if no alert came up,
                  // which fails the checks.
                  window->close();
              });
    page.checkForUpdatesButton()->click();
    EXPECT_EQ(title, QStringLiteral("Check for Updates"));
    EXPECT_EQ(message, QStringLiteral("You must be signed in to your Osterlin account to update. Sign In and try again."));
    EXPECT_EQ(software->ignoreMacVersionUpdate(), std::optional<QString>(QStringLiteral("9.1.0")));
    EXPECT_EQ(page.updateWindowController(), nullptr);
    // No settings entry may have reached the server, as the signed-out path stops at the alert.
    EXPECT_TRUE(control.get(QStringLiteral("settings")).value(QStringLiteral("settings")).toArray().isEmpty());
}

TEST_F(AboutPage, CheckForUpdatesSignedInClearsTheSkipUploadsItAndChecksInTheUpdateWindow)
{
    TestBundle bundle;
    signIn();
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    software->setIgnoreMacVersionUpdate(QStringLiteral("9.1.0"));
    OLAboutViewController page;
    page.show();
    // Looks up the uploaded settings text by its entry name. An empty string means that nothing
    // has arrived yet, so the lambda can also serve as a condition to wait on.
    const auto stored = [&] {
        for (const QJsonValue entry : control.get(QStringLiteral("settings")).value(QStringLiteral("settings")).toArray())
            if (entry.toObject().value(QStringLiteral("name")) == OLSettingsController::kServerSettingsName)
                return entry.toObject().value(QStringLiteral("text")).toString();
        return QString();
    };
    bool checking = false;
    QString uploaded;
    whenModal([](QWidget *window) { return window->findChild<OLUpdateViewController *>() != nullptr; },
              [&](QWidget *window) {
                  // The upload was sent before the window opened.
                  waitFor([&] { return !stored().isEmpty(); }, 20000);
                  // Stays empty if the wait timed out, which the check after the click reports.
                  uploaded = stored();
                  // The window checks: the stand-in's empty catalogue offers nothing.
                  auto *update = window->findChild<OLUpdateViewController *>();
                  // The status is awaited while the window is still open, since the check runs
                  // inside its modal session and the window is closed next.
                  checking = waitFor([&] { return update->updateStatus() == OLUpdateCheckStatus::noUpdateAvailable; },
                                     20000);
                  window->close();
              });
    page.checkForUpdatesButton()->click();
    EXPECT_TRUE(checking);
    EXPECT_FALSE(uploaded.isEmpty());
    // The cleared skip shows in the upload as a missing key, not as an empty value.
    EXPECT_FALSE(uploaded.contains(kIgnoreMacVersionUpdateKey)) << uploaded.toStdString();
    EXPECT_FALSE(software->ignoreMacVersionUpdate().has_value());
    ASSERT_NE(page.updateWindowController(), nullptr);
    EXPECT_EQ(OLModalSession::depth(), 0);
}
