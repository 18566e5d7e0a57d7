#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSoftwareUpdate/Controllers/OLSoftwareUpdateWindowController.h"
#include "BVSoftwareUpdate/Controllers/OLUpdateViewController.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLStoryboard.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVDataObjects/Account/OLUserAccountProtocol.h"
#include "BVWebService/WebServices/Updates/OLServerProductVersion.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "support/SigningKey.h"
#include "support/RecordingLogger.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <mutex>

namespace {

using Status = OLUpdateCheckStatus;

// A signed-in account as far as the window reads it.
class Account : public OLUserAccountProtocol {
public:
    explicit Account(const QString &organization) : m_organization(organization) {}
    QString osterlinId() const override { return QStringLiteral("instructor-1"); }
    void setOsterlinId(const QString &) override {}
    QString firstName() const override { return QStringLiteral("Ada"); }
    void setFirstName(const QString &) override {}
    QString lastName() const override { return QStringLiteral("Ward"); }
    void setLastName(const QString &) override {}
    QString email() const override { return QStringLiteral("ada@example.org"); }
    void setEmail(const QString &) override {}
    QString marketType() const override { return QStringLiteral("HIGHER_EDUCATION"); }
    void setMarketType(const QString &) override {}
    QString roleName() const override { return QStringLiteral("Instructor Account"); }
    QString organizationName() const override { return m_organization; }

private:
    QString m_organization;
};

void saveRender(QWidget *window, const QString &name)
{
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR) + QStringLiteral("/windows");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// An installer that leaves a marker file with its arguments.
QByteArray markerScript(const QString &marker)
{
    return "#!/bin/sh\n"
           "marker='"
           + marker.toUtf8()
           + "'\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$marker.part\"\n"
             "mv \"$marker.part\" \"$marker\"\n";
}

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning());
        m_originalLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(m_logger);
        m_appsFolder = testRoot() + QStringLiteral("/Applications");
        makeBundle(m_appsFolder + QStringLiteral("/Brevano web.app"), QStringLiteral("2.1.0"));
        m_marker = testRoot() + QStringLiteral("/installed marker");
        QFile::remove(m_marker);
        OLConfiguration::set(OLSoftwareUpdater::kUpdateSigningPublicKeyKey, m_key.publicKeyPem());
        OLGatewayAPIWebService::setSharedInstance(
            std::make_shared<OLGatewayAPIWebService>(m_standin.baseUrl(QStringLiteral("api"))));
        const auto signIn = control("POST", QStringLiteral("signIn"), R"({"userId": "instructor-1"})");
        ASSERT_TRUE(signIn && signIn->objectValue());
        QNetworkCookie cookie("osterlin_session",
                              signIn->objectValue()->value(QStringLiteral("value"))->stringValue().value_or(QString()).toUtf8());
        cookie.setPath(QStringLiteral("/"));
        OLCookieStore::shared().setCookies({cookie}, QUrl(QStringLiteral("http://127.0.0.1/")));
        OLSoftwareUpdater::setTerminateFunction([this](const std::shared_ptr<OLSoftwareUpdater> &) { ++m_terminations; });
        m_settings = OLSettingsController::sharedInstance();
        m_settings->registerDefaults();
        m_settings->softwareSettings()->setIgnoreMacVersionUpdate(std::nullopt);
        OLUpdateViewController::setUpdateMode(OLUpdateMode::powerPoint);
    }

    void TearDown() override
    {
        m_window.reset();
        OLUpdateViewController::setUpdateMode(OLUpdateMode::powerPoint);
        OLSoftwareUpdater::resetTerminateFunction();
        OLConfiguration::unset(OLSoftwareUpdater::kUpdateSigningPublicKeyKey);
        OLGatewayAPIWebService::setSharedInstance(nullptr);
        OLBundle::setMain(nullptr);
        OLLogger::setSharedLogger(m_originalLogger);
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
    }

    static void makeBundle(const QString &path, const QString &version)
    {
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        QFile plist(path + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleVersion</key><string>"
                    + version.toUtf8() + "</string></dict></plist>\n");
        plist.close();
        OLBundle::setMain(OLBundle::fromPath(path));
    }

    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        return jsonValue(StandinControl(m_standin).send(method, path, body));
    }

    // Serves data (and its signature) slowly enough to watch; the file's URL.
    QString serveFile(const QString &name, const QByteArray &data, const QByteArray &signature, const QByteArray &options = {})
    {
        const QByteArray body = R"({"name": ")" + name.toUtf8() + R"(", "dataBase64": ")" + data.toBase64()
                                + R"(", "signatureBase64": ")" + signature.toBase64() + '"' + options + "}";
        const auto reply = control("POST", QStringLiteral("updateFiles"), body);
        if (!reply || !reply->objectValue())
            return QString();
        return reply->objectValue()->value(QStringLiteral("url"))->stringValue().value_or(QString());
    }

    // The catalogue offers the add-in at version with the update file at url.
    void seedCatalogue(const QString &version, const QString &url = QStringLiteral("http://127.0.0.1:1/updates/u.sh"))
    {
        const auto v = OLServerProductVersion::fromVersionString(version);
        const QByteArray body = QStringLiteral(R"({"catalogue": {"products": [
            {"product": "BREVANO_WEB_ADD_IN_MAC", "name": "Brevano web", "version": {"major": %1, "minor": %2, "patch": %3},
             "updateFileUrl": "%4", "updateCommand": "b3Blbg=="}]}})")
                                    .arg(v->major())
                                    .arg(v->minor())
                                    .arg(v->patch())
                                    .arg(url)
                                    .toUtf8();
        ASSERT_TRUE(control("POST", QStringLiteral("catalogue"), body));
    }

    OLServerProductPtr entry(const QString &version, const QString &url)
    {
        auto product = std::make_shared<OLServerProduct>();
        product->setProduct(QStringLiteral("BREVANO_WEB_ADD_IN_MAC"));
        product->setName(QStringLiteral("Brevano web"));
        product->setVersion(OLServerProductVersion::fromVersionString(version));
        product->setUpdateFileUrl(url);
        product->setUpdateCommand(QStringLiteral("b3Blbg=="));
        return product;
    }

    // The window as the applications make it: the storyboard's initial controller.
    OLUpdateViewController *openWindow()
    {
        m_window =
            OLStoryboard(QStringLiteral("SoftwareUpdate")).instantiateInitialController<OLSoftwareUpdateWindowController>();
        EXPECT_TRUE(m_window);
        if (m_window) {
            EXPECT_EQ(m_window->property("contentViewController").value<QObject *>(), m_window->contentViewController());
            EXPECT_EQ(m_window->property("window").value<QWidget *>(), m_window->window());
        }
        return m_window ? m_window->contentViewController() : nullptr;
    }

    std::optional<QString> skipped() const { return m_settings->softwareSettings()->ignoreMacVersionUpdate(); }

    StandinProcess m_standin{QStringLiteral(BV_HOSTED_STANDIN)};
    std::shared_ptr<OLLoggerProtocol> m_originalLogger;
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<OLSettingsController> m_settings;
    SigningKey m_key;
    QString m_appsFolder;
    QString m_marker;
    std::atomic<int> m_terminations{0};
    std::unique_ptr<OLSoftwareUpdateWindowController> m_window;
};

struct Shown {
    bool progress, updateButton, heading, note;
    const char *message;
    const char *cancel;
};

void expectShown(OLUpdateViewController *view, const Shown &shown)
{
    EXPECT_EQ(!view->progressIndicator()->isHidden(), shown.progress);
    EXPECT_EQ(!view->updateButton()->isHidden(), shown.updateButton);
    EXPECT_EQ(!view->updateAvailableLabel()->isHidden(), shown.heading);
    EXPECT_EQ(!view->organizationLabel()->isHidden(), shown.note) << "the organisation note goes with the offer only";
    EXPECT_EQ(view->messageLabel()->text(), QString::fromUtf8(shown.message));
    EXPECT_EQ(view->cancelButton()->text(), QString::fromUtf8(shown.cancel));
}

} // namespace

TEST_F(UpdateWindowTest, EachStateShowsItsControlsAndTexts)
{
    struct Case {
        Status status;
        OLUpdateMode mode;
        Shown shown;
        const char *render;
    } cases[] = {
        {Status::checkingForUpdates,
         OLUpdateMode::powerPoint,
         {true, false, false, false, "Checking for updates...", "Cancel"},
         "checking"},
        {Status::noUpdateAvailable, OLUpdateMode::powerPoint, {false, false, false, false, "You're up to date!", "Close"}, "upToDate"},
        {Status::updateAvailable,
         OLUpdateMode::powerPoint,
         {false, true, true, true, "Do you want to download and install the update?", "Close"},
         "updateAvailable"},
        {Status::downloadingUpdate,
         OLUpdateMode::powerPoint,
         {true, false, false, false, "Downloading update...", "Cancel"},
         "downloading"},
        {Status::updateDownloaded,
         OLUpdateMode::powerPoint,
         {false, true, false, false, "Your update has been downloaded. Please exit PowerPoint to update Brevano web.", "Close"},
         "downloaded"},
        {Status::updateDownloaded, OLUpdateMode::dashboard, {false, true, false, false, "", "Close"}, "downloaded-dashboard"},
        {Status::error,
         OLUpdateMode::powerPoint,
         {false, false, false, false, "An error occured while checking for a software update.", "Close"},
         "error"},
    };
    // A member of an organisation, who may see the organisation note.
    OLAccountInfo::sharedInfo()->setAccount(std::make_shared<Account>(QStringLiteral("Northfield College")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.render);
        OLUpdateViewController::setUpdateMode(c.mode);
        OLUpdateViewController *view = openWindow();
        ASSERT_TRUE(view);
        m_window->window()->show();
        view->setUpdateStatus(c.status);
        view->updateUIFromState();
        expectShown(view, c.shown);
        if (c.status == Status::downloadingUpdate) {
            EXPECT_EQ(view->progressMaximum(), 1.0);
            EXPECT_EQ(view->progressValue(), 0.0);
            view->downloadProgressUpdated(3 * 1024 * 1024, 8 * 1024 * 1024);
            spinFor(20);
            EXPECT_EQ(view->progressMaximum(), 8.0 * 1024 * 1024);
            EXPECT_EQ(view->progressValue(), 3.0 * 1024 * 1024);
            EXPECT_EQ(view->progressIndicator()->value(), 375);
        }
        if (c.status == Status::checkingForUpdates) {
            EXPECT_EQ(view->progressIndicator()->maximum(), 0); // indeterminate
        }
        saveRender(m_window->window(), QStringLiteral("OLUpdateViewController-") + QString::fromLatin1(c.render));

        // "updating" leaves every control as it was.
        view->setUpdateStatus(Status::updating);
        view->updateUIFromState();
        expectShown(view, c.shown);
        m_window.reset();
    }
}

TEST_F(UpdateWindowTest, OrganizationNoteOnlyForMembersOfAnOrganization)
{
    for (const bool member : {false, true}) {
        OLAccountInfo::sharedInfo()->setAccount(
            std::make_shared<Account>(member ? QStringLiteral("Northfield College") : QString()));
        OLUpdateViewController *view = openWindow();
        ASSERT_TRUE(view);
        view->setAutoUpdateAvailable(entry(QStringLiteral("2.2.0"), QStringLiteral("http://127.0.0.1:1/u.sh")));
        view->showUpdateAvailable();
        EXPECT_EQ(view->organizationLabel()->isHidden(), !member);
        if (!member) {
            m_window->window()->show();
            saveRender(m_window->window(), QStringLiteral("OLUpdateViewController-updateAvailable-noOrganization"));
        }
        m_window.reset();
    }
}

TEST_F(UpdateWindowTest, UserCheckFindsTheNewerVersionAndKeepsItWhenTheWindowAppears)
{
    struct Case {
        const char *catalogueVersion; // nullptr: the request fails
        Status expected;
    } cases[] = {
        {"2.2.0", Status::updateAvailable},
        {"2.1.0", Status::noUpdateAvailable},
        {nullptr, Status::error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.catalogueVersion ? c.catalogueVersion : "failure");
        if (c.catalogueVersion)
            seedCatalogue(QString::fromLatin1(c.catalogueVersion));
        else
            ASSERT_TRUE(
                control("POST", QStringLiteral("faults"),
                        R"({"service": "api", "path": "account-api/users/productUpdates", "kind": "status", "status": 500})"));
        OLUpdateViewController *view = openWindow();
        ASSERT_TRUE(view);
        view->showCheckForUpdates();
        EXPECT_EQ(view->updateStatus(), Status::checkingForUpdates);
        ASSERT_TRUE(waitFor([&] { return view->updateStatus() != Status::checkingForUpdates; }, 10000));
        EXPECT_EQ(view->updateStatus(), c.expected);

        // The check finished before the window appeared: its entry is still the one to download.
        m_window->window()->show();
        if (c.expected == Status::updateAvailable) {
            ASSERT_TRUE(view->softwareUpdater()->currentUpdate());
            EXPECT_EQ(view->softwareUpdater()->currentUpdate()->version()->stringVersion(), QStringLiteral("2.2.0"));
        }
        m_window.reset();
    }
}

TEST_F(UpdateWindowTest, CloseOnAnOfferSkipsExactlyThatVersionAndUpdateClearsIt)
{
    OLUpdateViewController *view = openWindow();
    ASSERT_TRUE(view);
    view->setAutoUpdateAvailable(entry(QStringLiteral("2.2.0"), QStringLiteral("http://127.0.0.1:1/u.sh")));
    view->showUpdateAvailable();
    // The window runs modally until Close closes it.
    bool closedByButton = false;
    QTimer::singleShot(100, [&] {
        EXPECT_EQ(OLModalSession::currentWindow(), m_window->window());
        view->cancelButton()->click();
        closedByButton = true;
    });
    EXPECT_TRUE(m_window->runModal());
    EXPECT_TRUE(closedByButton);
    EXPECT_FALSE(m_window->window()->isVisible());
    EXPECT_EQ(skipped(), std::optional<QString>(QStringLiteral("2.2.0")));

    // Later automatic checks pass over 2.2.0, but not 2.2.1.
    auto updater = OLSoftwareUpdater::create(OLGlobalPaths::softwareUpdatePath());
    auto check = [&](const QString &catalogueVersion) {
        seedCatalogue(catalogueVersion);
        std::atomic<int> result{-1};
        updater->checkForUpdates(OLServerProductVersion::fromVersionString(*skipped()),
                                 [&result](OLSoftwareUpdateCheckStatus status) { result = int(status); });
        EXPECT_TRUE(waitFor([&] { return result.load() >= 0; }, 10000));
        return OLSoftwareUpdateCheckStatus(result.load());
    };
    EXPECT_EQ(check(QStringLiteral("2.2.0")), OLSoftwareUpdateCheckStatus::noUpdateAvailable);
    EXPECT_EQ(check(QStringLiteral("2.2.1")), OLSoftwareUpdateCheckStatus::updateAvailable);

    // Update forgets the skipped version.
    m_window.reset();
    view = openWindow();
    view->setAutoUpdateAvailable(entry(QStringLiteral("2.2.0"), QStringLiteral("not a url")));
    m_window->window()->show();
    view->showUpdateAvailable();
    view->updateButton()->click();
    EXPECT_EQ(skipped(), std::nullopt);
}

TEST_F(UpdateWindowTest, DownloadShowsProgressAndCancelReturnsToTheOffer)
{
    const QByteArray data(2 * 1024 * 1024, 'd');
    const QString url =
        serveFile(QStringLiteral("update.sh"), data, m_key.sign(data), R"(, "chunkSize": 16384, "chunkDelayMs": 20)");
    ASSERT_FALSE(url.isEmpty());
    OLUpdateViewController *view = openWindow();
    ASSERT_TRUE(view);
    view->setAutoUpdateAvailable(entry(QStringLiteral("2.2.0"), url));
    m_window->window()->show();
    view->showUpdateAvailable();
    view->updateButton()->click();
    EXPECT_EQ(view->updateStatus(), Status::downloadingUpdate);

    ASSERT_TRUE(waitFor([&] { return view->progressValue() > 0; }, 10000));
    EXPECT_EQ(view->progressMaximum(), double(data.size()));
    const double first = view->progressValue();
    ASSERT_TRUE(waitFor([&] { return view->progressValue() > first; }, 10000));
    EXPECT_LT(view->progressValue(), double(data.size()));
    saveRender(m_window->window(), QStringLiteral("OLUpdateViewController-downloading-progress"));

    view->cancelButton()->click();
    expectShown(view, {false, true, true, true, "Do you want to download and install the update?", "Close"});
    EXPECT_EQ(view->updateStatus(), Status::updateAvailable);
    EXPECT_TRUE(m_window->window()->isVisible());
    // Opened with an entry: cancelling the download also skips that version.
    EXPECT_EQ(skipped(), std::optional<QString>(QStringLiteral("2.2.0")));
    spinFor(500);
    EXPECT_EQ(view->updateStatus(), Status::updateAvailable);
    EXPECT_FALSE(QFileInfo::exists(OLGlobalPaths::softwareUpdatePath() + QStringLiteral("/update.sh")));

    // A window that goes away during a download takes the download with it.
    view->updateButton()->click();
    const auto updater = view->softwareUpdater();
    ASSERT_TRUE(waitFor([&] { return updater->updateDownloadTask() != nullptr; }, 10000));
    m_window.reset();
    EXPECT_EQ(updater->updateDownloadTask(), nullptr);
    spinFor(300);
    EXPECT_FALSE(QFileInfo::exists(OLGlobalPaths::softwareUpdatePath() + QStringLiteral("/update.sh")));
}

TEST_F(UpdateWindowTest, VerifiedDownloadInstallsAndABadSignatureIsOnlyLoggedUntilCancel)
{
    const QByteArray script = markerScript(m_marker);
    SigningKey otherKey;
    struct Case {
        const char *what;
        OLUpdateMode mode;
        QByteArray signature;
        bool installs;
    } cases[] = {
        {"add-in: a second press installs", OLUpdateMode::powerPoint, m_key.sign(script), true},
        {"web application: installs at once", OLUpdateMode::dashboard, m_key.sign(script), true},
        {"signed by another key", OLUpdateMode::dashboard, otherKey.sign(script), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m_marker);
        m_terminations = 0;
        OLUpdateViewController::setUpdateMode(c.mode);
        const QString url = serveFile(QStringLiteral("install.sh"), script, c.signature, R"(, "chunkSize": 64)");
        OLUpdateViewController *view = openWindow();
        ASSERT_TRUE(view);
        view->setAutoUpdateAvailable(entry(QStringLiteral("2.2.0"), url));
        m_window->window()->show();
        view->showUpdateAvailable();
        view->updateButton()->click();
        if (!c.installs) {
            // Only logged: the window stays on the download until Cancel goes back to the offer.
            ASSERT_TRUE(waitFor(
                [&] {
                    return m_logger->leveledTexts().contains(
                        QStringLiteral("error OLUpdateViewController: Error downloading update"));
                },
                15000));
            spinFor(300);
            EXPECT_EQ(view->updateStatus(), Status::downloadingUpdate);
            expectShown(view, {true, false, false, false, "Downloading update...", "Cancel"});
            EXPECT_FALSE(QFileInfo::exists(m_marker));
            EXPECT_EQ(m_terminations.load(), 0);
            view->cancelButton()->click();
            EXPECT_EQ(view->updateStatus(), Status::updateAvailable);
            expectShown(view, {false, true, true, true, "Do you want to download and install the update?", "Close"});
            EXPECT_TRUE(m_window->window()->isVisible());
            m_window.reset();
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return view->updateStatus() != Status::downloadingUpdate; }, 15000));
        EXPECT_EQ(view->updateStatus(), Status::updateDownloaded);
        if (c.mode == OLUpdateMode::powerPoint) {
            EXPECT_EQ(view->messageLabel()->text(),
                      QStringLiteral("Your update has been downloaded. Please exit PowerPoint to update Brevano web."));
            spinFor(300);
            EXPECT_FALSE(QFileInfo::exists(m_marker));
            view->updateButton()->click();
        } else {
            EXPECT_TRUE(view->messageLabel()->text().isEmpty());
        }
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(m_marker); }, 10000));
        ASSERT_TRUE(waitFor([&] { return m_terminations.load() == 1; }));
        m_window.reset();
    }
}
