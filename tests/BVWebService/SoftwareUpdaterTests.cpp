#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "BVWebService/WebServices/SoftwareUpdates/OLSoftwareUpdater.h"
#include "BVWebService/WebServices/Updates/OLGatewayProductUpdates.h"
#include "BVWebService/WebServices/Updates/OLServerProducts.h"
#include "WebServiceTestSupport.h"
#include "platform/OLBundle.h"
#include "platform/OLConfiguration.h"
#include "support/SigningKey.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <mutex>

namespace {

// MARK: versions and the catalogue

struct Version {
    qint64 major, minor, patch;
};

// Uses non-fatal checks, so a wrong version reports each of its parts that differs and the
// remaining table rows still run.
void expectVersion(const OLServerProductVersion &version, Version expected)
{
    EXPECT_EQ(version.major(), expected.major);
    EXPECT_EQ(version.minor(), expected.minor);
    EXPECT_EQ(version.patch(), expected.patch);
}

// Makes a complete catalogue entry. The command is held as base64 text; tests that care about its
// content replace it, as offer does.
OLServerProductPtr product(const QString &code, const QString &version, const QString &url = "http://h/u.pkg")
{
    auto entry = std::make_shared<OLServerProduct>();
    entry->setProduct(code);
    entry->setName("Brevano");
    entry->setVersion(OLServerProductVersion::fromVersionString(version));
    entry->setUpdateFileUrl(url);
    entry->setUpdateCommand("b3Blbg==");
    return entry;
}

} // namespace

// Each part is read by itself, and one that is not a whole 64-bit number counts as 0 without
// disturbing its neighbours: "1.2.3-beta" splits into 1, 2 and "3-beta", giving 1.2.0. Missing
// parts are 0, and parts after the third are ignored. An empty part keeps its place, so "1..3" is
// 1.0.3. 9223372036854775808 is one too large and becomes 0, while its negative still fits.
TEST(ProductVersionTest, ParsesDottedVersions)
{
    struct Case {
        const char *text;
        Version expected;
        const char *string;
    } cases[] = {
        {"5.2.1", {5, 2, 1}, "5.2.1"},
        {"2.1", {2, 1, 0}, "2.1.0"},
        {"2.1.3.4567", {2, 1, 3}, "2.1.3"},
        {"2.x.3", {2, 0, 3}, "2.0.3"},
        {"1.2.3-beta", {1, 2, 0}, "1.2.0"},
        {"", {0, 0, 0}, "0.0.0"},
        {"10.0.0", {10, 0, 0}, "10.0.0"},
        {"+3.-2.007", {3, -2, 7}, "3.-2.7"},
        {" 1.2.3", {0, 2, 3}, "0.2.3"},
        {"1..3", {1, 0, 3}, "1.0.3"},
        {"+.-.1", {0, 0, 1}, "0.0.1"},
        {"9223372036854775807.9223372036854775808.-9223372036854775808",
         {INT64_MAX, 0, INT64_MIN},
         "9223372036854775807.0.-9223372036854775808"},
        {"١.2.3", {0, 2, 3}, "0.2.3"}, // digits of other scripts are not version numbers
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        auto version = OLServerProductVersion::fromVersionString(QString::fromUtf8(c.text));
        expectVersion(*version, c.expected);
        EXPECT_EQ(version->stringVersion(), c.string);
    }
    // Being well formed is stricter than being parsed, which accepts anything. "2.1" passes with a
    // part missing, and "2.1.0.beta" passes because the fourth part is not used, but "2.1.0-rc1"
    // fails on its third part, "0-rc1".
    EXPECT_TRUE(OLServerProductVersion::isWellFormedVersionString("2.1"));
    EXPECT_TRUE(OLServerProductVersion::isWellFormedVersionString("2.1.0.beta"));
    EXPECT_FALSE(OLServerProductVersion::isWellFormedVersionString(""));
    EXPECT_FALSE(OLServerProductVersion::isWellFormedVersionString("2.1.0-rc1"));
}

// The parts are compared as numbers from the left, so 1.10.0 is above 1.9.9 although it would sort
// below it as text, and 2.0.0 is above 1.99.99. A row with false for both means that the first
// version is the lower one.
TEST(ProductVersionTest, ComparesFieldByFieldAsNumbers)
{
    struct Case {
        Version a, b;
        bool greater, equal;
    } cases[] = {
        {{1, 10, 0}, {1, 9, 9}, true, false}, {{1, 9, 9}, {1, 10, 0}, false, false}, {{2, 0, 0}, {1, 99, 99}, true, false},
        {{1, 2, 4}, {1, 2, 3}, true, false},  {{1, 2, 3}, {1, 2, 3}, false, true},   {{-1, 0, 0}, {0, 0, 0}, false, false},
        {{0, 0, 1}, {0, 0, -1}, true, false},
    };
    for (const auto &c : cases) {
        OLServerProductVersion a(c.a.major, c.a.minor, c.a.patch), b(c.b.major, c.b.minor, c.b.patch);
        SCOPED_TRACE((a.stringVersion() + " vs " + b.stringVersion()).toStdString());
        EXPECT_EQ(a.isGreaterThanVersion(b), c.greater);
        EXPECT_EQ(a.isEqualToVersion(b), c.equal);
    }
}

// One incomplete entry refuses the whole catalogue, so a server mistake shows up as an error and
// not as a shorter list. Members that are not known, such as extra, are ignored.
TEST(ProductCatalogueTest, DecodesOnlyCompleteEntries)
{
    const QString entry = R"({"product": "BREVANO_WEB_ADD_IN_MAC", "name": "Brevano", "extra": [1],
        "version": {"major": 2, "minor": 1, "patch": 1}, "updateFileUrl": "http://h/u.pkg", "updateCommand": "b3Blbg=="})";
    auto catalogue = OLJsonRecord::decode<OLServerProductsPtr>(R"({"products": [)" + entry + "]}");
    ASSERT_TRUE(catalogue && *catalogue);
    ASSERT_EQ((*catalogue)->products().size(), 1);
    const auto first = (*catalogue)->products().first();
    EXPECT_EQ(first->version()->stringVersion(), "2.1.1");
    EXPECT_EQ(first->updateFileUrl(), "http://h/u.pkg");
    EXPECT_EQ(first->updateCommand(), "b3Blbg==");

    // The written form reads back the same.
    auto again = OLJsonRecord::decode<OLServerProductsPtr>(*OLJsonRecord::encode(**catalogue));
    ASSERT_TRUE(again && *again);
    EXPECT_EQ(*OLJsonRecord::encode(**again), *OLJsonRecord::encode(**catalogue));

    // The entries fail in turn for a missing command, a missing patch number, a fraction, a number
    // given as a string, and a null product code. The last four are wrong as a whole: products is
    // no list or is absent, the top level is an array, or the text breaks off.
    const char *broken[] = {
        R"({"products": [{"product": "A", "name": "n", "version": {"major": 1, "minor": 0, "patch": 0}, "updateFileUrl": "u"}]})",
        R"({"products": [{"product": "A", "name": "n", "version": {"major": 1, "minor": 0}, "updateFileUrl": "u", "updateCommand": "c"}]})",
        R"({"products": [{"product": "A", "name": "n", "version": {"major": 1.5, "minor": 0, "patch": 0}, "updateFileUrl": "u", "updateCommand": "c"}]})",
        R"({"products": [{"product": "A", "name": "n", "version": {"major": "1", "minor": 0, "patch": 0}, "updateFileUrl": "u", "updateCommand": "c"}]})",
        R"({"products": [{"product": null, "name": "n", "version": {"major": 1, "minor": 0, "patch": 0}, "updateFileUrl": "u", "updateCommand": "c"}]})",
        R"({"products": {}})",
        R"({})",
        R"([])",
        R"({"products": [)",
    };
    for (const char *text : broken) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(OLJsonRecord::decode<OLServerProductsPtr>(QString::fromUtf8(text)));
    }
}

// The order of the catalogue decides, not the highest version. Against 2.1.0 the first row passes
// over 2.0.9 and takes 2.1.1, although 2.2.0 follows. An equal version is not newer, and codes
// must match in full apart from their case.
TEST(ProductCatalogueTest, OffersTheFirstNewerEntryOfTheAddIn)
{
    const OLServerProductVersion running(2, 1, 0);
    struct Case {
        const char *what;
        QList<OLServerProductPtr> products;
        int offered; // index, -1 for none
    } cases[] = {
        {"case ignored, first qualifying",
         {product("brevano_web_add_in_mac", "2.0.9"), product("brevano_web_add_in_mac", "2.1.1"),
          product("BREVANO_WEB_ADD_IN_MAC", "2.2.0")},
         1},
        {"equal version passed over",
         {product("BREVANO_WEB_ADD_IN_MAC", "2.1.0"), product("BREVANO_WEB_ADD_IN_MAC", "3.0.0")},
         1},
        {"other products only", {product("BREVANO_WEB", "9.0.0"), product("BREVANO_WEB_ADD_IN_WIN", "9.0.0")}, -1},
        {"empty catalogue", {}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OLServerProducts catalogue;
        catalogue.setProducts(c.products);
        auto offered = OLGatewayProductUpdates::firstOfferedProduct(catalogue, running);
        // Compares pointers, so the offered product must be the very entry from the list and not
        // an equal copy.
        EXPECT_EQ(offered, c.offered < 0 ? nullptr : c.products.at(c.offered));
    }
}

namespace {

// MARK: updater fixture

class ProgressRecorder : public OLSoftwareUpdaterDelegate {
public:
    // Progress may be reported from another thread while the test reads the list, hence the lock
    // here and in calls.
    void downloadProgressUpdated(qint64 bytesReceived, qint64 totalBytes) override
    {
        std::lock_guard lock(m_mutex);
        m_calls << std::pair(bytesReceived, totalBytes);
    }
    // Returns a copy made under the lock, so the caller can walk through it while further reports
    // arrive.
    QList<std::pair<qint64, qint64>> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    mutable std::mutex m_mutex;
    QList<std::pair<qint64, qint64>> m_calls;
};

// An installer that writes its arguments and its working folder into the marker file.
QByteArray markerScript(const QString &marker)
{
    // The lines go to a .part file that is renamed at the end, so the marker appears only when its
    // content is complete and a waiting test can read it at once. It holds one line for each
    // argument, then the working folder. The path stands in single quotes, so it may contain
    // spaces but no single quote.
    return "#!/bin/sh\n"
           "marker='"
           + marker.toUtf8()
           + "'\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$marker.part\"\n"
             "pwd >> \"$marker.part\"\n"
             "mv \"$marker.part\" \"$marker\"\n";
}

class SoftwareUpdaterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_standin.isRunning());
        // Has to be read before the next line replaces it, or TearDown would have nothing to put
        // back.
        m_originalLogger = OLLogger::sharedLogger();
        OLLogger::setSharedLogger(m_logger);
        // The folder names contain spaces, so the tests also cover the quoting of paths in the
        // update command.
        m_root = testRoot() + "/Application Support/Osterlin/Software Updates";
        m_appsFolder = testRoot() + "/Applications";
        // A fatal check inside a helper only leaves the helper. This wrapper makes the caller stop
        // as well, here and wherever makeBundle and seedCatalogue are used.
        ASSERT_NO_FATAL_FAILURE(makeBundle(m_appsFolder + "/Brevano web.app", "2.1.0"));
        m_marker = testRoot() + "/installed marker";
        // The tests of one process share its root.
        QFile::remove(m_marker);
        QDir(m_root).removeRecursively();
        OLConfiguration::set(OLSoftwareUpdater::kUpdateSigningPublicKeyKey, m_key.publicKeyPem());
        OLGatewayAPIWebService::setSharedInstance(std::make_shared<OLGatewayAPIWebService>(m_standin.url("api")));
        storeSignInCookie(m_standin.signIn());
        // Replaces quitting by counting, so that a started update does not end the test process.
        // The sender is stored before the count goes up, so a test that has seen the count can
        // rely on the sender.
        OLSoftwareUpdater::setTerminateFunction([this](const std::shared_ptr<OLSoftwareUpdater> &sender) {
            m_terminatedBy = sender.get();
            ++m_terminations;
        });
    }

    void TearDown() override
    {
        // The replaced function captures this fixture, so it must be gone before the fixture is
        // destroyed.
        OLSoftwareUpdater::resetTerminateFunction();
        OLConfiguration::unset(OLSoftwareUpdater::kUpdateSigningPublicKeyKey);
        OLGatewayAPIWebService::setSharedInstance(nullptr);
        OLBundle::setMain(nullptr);
        OLLogger::setSharedLogger(m_originalLogger);
        resetWebServiceState();
    }

    // Writes the smallest bundle that has a version and makes it the main bundle. Each call
    // replaces the previous main bundle, which is how tests change the running version or the
    // place the application runs from.
    static void makeBundle(const QString &path, const QString &version)
    {
        QDir().mkpath(path + "/Contents/Resources");
        QFile plist(path + "/Contents/Info.plist");
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleVersion</key><string>"
                    + version.toUtf8() + "</string></dict></plist>\n");
        // Closing writes the buffered text to disk; the bundle is read from the same path right
        // afterwards.
        plist.close();
        OLBundle::setMain(OLBundle::fromPath(path));
    }

    // Takes only the JSON list of products and adds the objects around it. A later call replaces
    // the earlier catalogue.
    void seedCatalogue(const QByteArray &productsJson)
    {
        ASSERT_TRUE(m_standin.control("POST", "catalogue", R"({"catalogue": {"products": )" + productsJson + "}}"));
    }

    // Serves data as name (and signature, when given, as name + ".sig"); the file's URL.
    QString serveFile(const QString &name, const QByteArray &data, const std::optional<QByteArray> &signature,
                      const QByteArray &options = {})
    {
        // options is raw JSON text that is appended before the closing brace, so it must begin
        // with a comma, as in , "chunkSize": 4096. The name is not escaped and must not need it.
        // An empty URL is returned if the server does not give one.
        QByteArray body = R"({"name": ")" + name.toUtf8() + R"(", "dataBase64": ")" + data.toBase64() + '"';
        if (signature)
            body += R"(, "signatureBase64": ")" + signature->toBase64() + '"';
        body += options + "}";
        auto reply = m_standin.control("POST", "updateFiles", body);
        if (!reply || !reply->objectValue())
            return QString();
        return reply->objectValue()->value("url")->stringValue().value_or(QString());
    }

    // An update offered by the catalogue, with the command given as plain text.
    OLServerProductPtr offer(const QString &url, const QString &command)
    {
        // Version 2.2.0 is above the 2.1.0 of the fixture's bundle. Tests set this update directly
        // and so skip the catalogue check.
        auto update = product("BREVANO_WEB_ADD_IN_MAC", "2.2.0", url);
        update->setUpdateCommand(QString::fromLatin1(command.toUtf8().toBase64()));
        return update;
    }

    std::shared_ptr<OLSoftwareUpdater> makeUpdater()
    {
        auto updater = OLSoftwareUpdater::create(m_root);
        updater->setDelegate(m_progress);
        return updater;
    }

    // Turns the asynchronous check into a call that waits, and verifies that the callback came
    // exactly once. The callback holds its own copy of outcome, and the copies share their state.
    // Without a version to ignore, any newer entry can be offered.
    OLSoftwareUpdateCheckStatus check(const std::shared_ptr<OLSoftwareUpdater> &updater,
                                      const OLServerProductVersionPtr &ignoring = nullptr)
    {
        Outcome<OLSoftwareUpdateCheckStatus> outcome;
        updater->checkForUpdates(ignoring, [outcome](OLSoftwareUpdateCheckStatus status) { outcome.set(status); });
        EXPECT_TRUE(outcome.wait());
        EXPECT_EQ(outcome.calls.load(), 1);
        return outcome.get();
    }

    // Has three results: success, failure, and nothing when no completion arrives within 15
    // seconds. Callers therefore compare with an optional, so that a download that hangs is not
    // taken for one that failed. The completion must arrive off the main thread.
    std::optional<bool> download(const std::shared_ptr<OLSoftwareUpdater> &updater)
    {
        Outcome<bool> outcome;
        updater->downloadUpdate([outcome](bool success) { outcome.set(success); });
        if (!outcome.wait(15000))
            return std::nullopt;
        EXPECT_FALSE(outcome.onMainThread.load());
        return outcome.get();
    }

    // A missing marker gives an empty list. Skipping empty parts drops the piece after the last
    // line break, but it would also hide an empty argument.
    QStringList installedLines() const
    {
        QFile file(m_marker);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    HostedStandin m_standin;
    std::shared_ptr<OLLoggerProtocol> m_originalLogger;
    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::shared_ptr<ProgressRecorder> m_progress = std::make_shared<ProgressRecorder>();
    SigningKey m_key;
    QString m_root;
    QString m_appsFolder;
    QString m_marker;
    // Both are atomic because the terminate function may be called on a thread other than the one
    // that reads them.
    std::atomic<int> m_terminations{0};
    std::atomic<OLSoftwareUpdater *> m_terminatedBy{nullptr};
};

// The first entry has the highest version but belongs to another product, so it must be passed
// over. The second matches only if the case of the code is ignored.
const QByteArray kOfferedCatalogue = R"([
    {"product": "OTHER", "name": "x", "version": {"major": 9, "minor": 0, "patch": 0}, "updateFileUrl": "http://h/o", "updateCommand": ""},
    {"product": "brevano_web_add_in_mac", "name": "Brevano", "version": {"major": 2, "minor": 1, "patch": 1},
     "updateFileUrl": "http://h/updates/update.pkg", "updateCommand": "b3Blbg=="}])";

} // namespace

// Ignoring applies to exactly the offered version: with 2.1.1 ignored nothing is offered, with
// 2.1.0 ignored the same entry is. The file path is the updater's folder plus the last part of the
// URL.
TEST_F(SoftwareUpdaterTest, CheckOffersTheNewerEntryUnlessIgnored)
{
    ASSERT_NO_FATAL_FAILURE(seedCatalogue(kOfferedCatalogue));
    auto updater = makeUpdater();

    EXPECT_EQ(check(updater, OLServerProductVersion::fromVersionString("2.1.1")), OLSoftwareUpdateCheckStatus::noUpdateAvailable);
    EXPECT_TRUE(m_logger->leveledTexts().contains("info OLSoftwareUpdater: Ignoring version: 2.1.1"));
    EXPECT_EQ(updater->currentUpdate(), nullptr);

    EXPECT_EQ(check(updater, OLServerProductVersion::fromVersionString("2.1.0")), OLSoftwareUpdateCheckStatus::updateAvailable);
    ASSERT_NE(updater->currentUpdate(), nullptr);
    EXPECT_EQ(updater->currentUpdate()->version()->stringVersion(), "2.1.1");
    EXPECT_EQ(updater->updateFilePath(), m_root + "/update.pkg");

    // A check that offers nothing leaves the known update in place.
    ASSERT_NO_FATAL_FAILURE(seedCatalogue("[]"));
    EXPECT_EQ(check(updater), OLSoftwareUpdateCheckStatus::noUpdateAvailable);
    EXPECT_NE(updater->currentUpdate(), nullptr);

    // Three checks make three requests, so the ignored version is dropped only after the server
    // has answered, and no answer is reused for a later check.
    const auto requests = m_standin.requests("api", "account-api/users/productUpdates");
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.first().objectValue()->value("status")->intValue(), 200);
}

TEST_F(SoftwareUpdaterTest, CheckFailuresAndTheRunningVersion)
{
    auto updater = makeUpdater();
    // A catalogue that does not decode, and a failed status, are errors, not "no update".
    ASSERT_TRUE(
        m_standin.control("POST", "catalogue", R"({"text": "{\"products\": [{\"product\": \"BREVANO_WEB_ADD_IN_MAC\"}]}"})"));
    EXPECT_EQ(check(updater), OLSoftwareUpdateCheckStatus::error);
    // A valid catalogue is put back first, so that the status 500 alone can cause the next error.
    ASSERT_NO_FATAL_FAILURE(seedCatalogue(kOfferedCatalogue));
    m_standin.addFault(R"({"service": "api", "path": "account-api/users/productUpdates", "kind": "status", "status": 500})");
    EXPECT_EQ(check(updater), OLSoftwareUpdateCheckStatus::error);
    EXPECT_EQ(updater->currentUpdate(), nullptr);

    // A running version that is no version counts as 0.0.0 and is logged.
    ASSERT_NO_FATAL_FAILURE(makeBundle(m_appsFolder + "/Odd.app", "beta"));
    auto odd = makeUpdater();
    ASSERT_NO_FATAL_FAILURE(
        seedCatalogue(R"([{"product": "BREVANO_WEB_ADD_IN_MAC", "name": "B", "version": {"major": 0, "minor": 0, "patch": 1},
                       "updateFileUrl": "http://h/u.pkg", "updateCommand": ""}])"));
    EXPECT_EQ(check(odd), OLSoftwareUpdateCheckStatus::updateAvailable);
    EXPECT_TRUE(m_logger->leveledTexts().contains("warning OLSoftwareUpdater: The running version \"beta\" is not a version; its "
                                                  "unreadable parts count as 0"));
}

// 300 KB in chunks of 32768 bytes make ten chunks with a short pause between them, enough for
// progress to be reported on the way. The leftover file shows that the folder is emptied before
// the new file is stored.
TEST_F(SoftwareUpdaterTest, DownloadsAVerifiedFileIntoTheEmptiedFolder)
{
    const QByteArray data(300 * 1024, 'u');
    const QString url = serveFile("update.pkg", data, m_key.sign(data), R"(, "chunkSize": 32768, "chunkDelayMs": 5)");
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(url, "open [UPDATE_FILE]"));
    QDir().mkpath(m_root);
    QFile stale(m_root + "/left from before.pkg");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    EXPECT_EQ(download(updater), std::optional<bool>(true));
    EXPECT_FALSE(QFileInfo::exists(m_root + "/left from before.pkg"));
    QFile file(m_root + "/update.pkg");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), data);
    // Masks out the owner's rights and expects nothing to remain: group and others may neither
    // list, read nor change the folder that holds the installer.
    EXPECT_EQ(QFileInfo(m_root).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    // A finished download must let go of its task and of the observation of its progress.
    EXPECT_EQ(updater->updateDownloadTask(), nullptr);
    EXPECT_EQ(updater->downloadTaskObservation(), nullptr);
    EXPECT_TRUE(m_logger->leveledTexts().contains("info OLSoftwareUpater: Downloading update..."));

    if (OLSoftwareUpdater::downloadProgressAvailable()) {
        const auto calls = m_progress->calls();
        ASSERT_FALSE(calls.isEmpty());
        // The received count may stay the same between two reports but must not fall, and the last
        // report has to reach the full 307200 bytes. The total is the same in each report.
        qint64 last = 0;
        for (const auto &[received, total] : calls) {
            EXPECT_EQ(total, data.size());
            EXPECT_GE(received, last);
            last = received;
        }
        EXPECT_EQ(last, data.size());
    }
}

// Without a content length the total is unknown, so no progress is reported at all, while the
// download itself still succeeds and is verified.
TEST_F(SoftwareUpdaterTest, DownloadWithoutContentLengthReportsNoProgress)
{
    const QByteArray data(100 * 1024, 'n');
    const QString url = serveFile("update.pkg", data, m_key.sign(data), R"(, "contentLength": false, "chunkSize": 8192)");
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(url, "open [UPDATE_FILE]"));
    EXPECT_EQ(download(updater), std::optional<bool>(true));
    EXPECT_TRUE(m_progress->calls().isEmpty());
}

TEST_F(SoftwareUpdaterTest, CancelledDownloadNeverCompletes)
{
    // 1 MB in chunks of 4096 bytes makes 256 chunks; at 50 ms each this takes over 12 seconds, so
    // the cancellation surely falls into the running transfer.
    const QByteArray data(1024 * 1024, 'c');
    const QString url = serveFile("update.pkg", data, m_key.sign(data), R"(, "chunkSize": 4096, "chunkDelayMs": 50)");
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(url, "open [UPDATE_FILE]"));

    Outcome<bool> completions;
    updater->downloadUpdate([completions](bool ok) { completions.set(ok); });
    // The task may not exist yet when downloadUpdate returns, and cancelling before that would not
    // test a running download.
    ASSERT_TRUE(waitFor([&] { return updater->updateDownloadTask() != nullptr; }, 10000));
    updater->cancelDownload();
    EXPECT_EQ(updater->updateDownloadTask(), nullptr);
    // That something does not happen can only be seen by waiting, so a late completion gets half a
    // second to show itself.
    spinFor(500);
    EXPECT_EQ(completions.calls.load(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_root + "/update.pkg"));
}

// The file served is a working installer that would leave the marker if it ran, so a missing
// marker really means that it was not started. The rows cover a signature that is missing, comes
// from another key, belongs to other bytes or is not one at all, and a configured key that is
// empty or malformed.
TEST_F(SoftwareUpdaterTest, FilesWithoutAValidSignatureAreDeleted)
{
    const QByteArray data = markerScript(m_marker);
    SigningKey otherKey;
    struct Case {
        const char *what;
        std::optional<QByteArray> signature;
        std::optional<QByteArray> configuredKey; // nothing: the test's key
    } cases[] = {
        {"no signature", std::nullopt, std::nullopt},
        {"signed by another key", otherKey.sign(data), std::nullopt},
        {"signature of other bytes", m_key.sign(data + "tampered"), std::nullopt},
        {"signature as base64 text of other bytes", m_key.sign("x").toBase64(), std::nullopt},
        {"garbage signature", QByteArray("not a signature"), std::nullopt},
        {"no configured key", m_key.sign(data), QByteArray()},
        {"malformed configured key", m_key.sign(data), QByteArray("-----BEGIN PUBLIC KEY-----\nAAAA\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each row, because the key configured for one row would otherwise stay in
        // force for the next. An empty key is a value of its own here and does not fall back to
        // the test's key.
        OLConfiguration::set(OLSoftwareUpdater::kUpdateSigningPublicKeyKey, c.configuredKey.value_or(m_key.publicKeyPem()));
        const QString url = serveFile("install.sh", data, c.signature);
        auto updater = makeUpdater();
        updater->setCurrentUpdate(offer(url, "/bin/sh [UPDATE_FILE]"));
        EXPECT_EQ(download(updater), std::optional<bool>(false));
        EXPECT_FALSE(QFileInfo::exists(m_root + "/install.sh"));

        // Starting afterwards runs nothing and the application keeps running.
        updater->startUpdateProcess();
        // The log line shows that the updater has dealt with the start request. Only after it do
        // the missing marker and the termination count of 0 mean anything.
        EXPECT_TRUE(waitFor([&] { return m_logger->leveledTexts().filter("Update command: ").size() > 0; }));
        spinFor(200);
        EXPECT_FALSE(QFileInfo::exists(m_marker));
        EXPECT_EQ(m_terminations.load(), 0);
        // A fresh logger for each row; otherwise the line logged in this row would end the wait of
        // the next one at once.
        m_logger = std::make_shared<RecordingLogger>();
        OLLogger::setSharedLogger(m_logger);
    }

    // A 404 fails the download the same way.
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(m_standin.url("files") + "updates/missing.pkg", "open [UPDATE_FILE]"));
    EXPECT_EQ(download(updater), std::optional<bool>(false));
}

TEST_F(SoftwareUpdaterTest, StartsTheVerifiedInstallerAndQuits)
{
    const QByteArray script = markerScript(m_marker);
    const QString url = serveFile("install.sh", script, m_key.sign(script));
    auto updater = makeUpdater();
    // The catalogue's command is not what runs: the verified file is.
    updater->setCurrentUpdate(offer(url, "/bin/sh -c [quote1]touch [quote2]" + m_marker + ".catalogue[quote2][quote1]"));
    ASSERT_EQ(download(updater), std::optional<bool>(true));

    updater->startUpdateProcess();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(m_marker); }, 10000));
    const QString resources = m_appsFolder + "/Brevano web.app/Contents/Resources";
    // The installer gets the web application's resource folder as its one argument, unbroken
    // despite the space in it, and works in the folder that contains the application. That folder
    // is compared in its canonical form, with symbolic links resolved.
    EXPECT_EQ(installedLines(), QStringList({resources, QDir(m_appsFolder).canonicalPath()}));
    ASSERT_TRUE(waitFor([&] { return m_terminations.load() == 1; }));
    EXPECT_EQ(m_terminatedBy.load(), updater.get());
    EXPECT_FALSE(QFileInfo::exists(m_marker + ".catalogue"));
    EXPECT_TRUE(m_logger->leveledTexts().contains("info OLSoftwareUpdater: Update command resource path: " + resources));
    EXPECT_TRUE(m_logger->leveledTexts().contains("info OLSoftwareUpdater: Update command: \"" + m_root + "/install.sh\" \""
                                                  + resources + "\""));
}

// The signature is checked again at the start, not only after the download. The appended line
// keeps the script runnable, so only that second check can stop it.
TEST_F(SoftwareUpdaterTest, FileChangedAfterDownloadNeverRuns)
{
    const QByteArray script = markerScript(m_marker);
    const QString url = serveFile("install.sh", script, m_key.sign(script));
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(url, "/bin/sh [UPDATE_FILE]"));
    ASSERT_EQ(download(updater), std::optional<bool>(true));

    QFile file(m_root + "/install.sh");
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("touch \"$marker.tampered\"\n");
    file.close();

    updater->startUpdateProcess();
    // The changed file is deleted, which also tells the test that the start request has been
    // handled. After that neither the original part of the script nor the added line may have left
    // a file.
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(m_root + "/install.sh"); }));
    spinFor(300);
    EXPECT_FALSE(QFileInfo::exists(m_marker));
    EXPECT_FALSE(QFileInfo::exists(m_marker + ".tampered"));
    EXPECT_EQ(m_terminations.load(), 0);
}

// The signature is valid, so the download succeeds and the failure comes only when the process is
// created. The application may quit only after the installer has really started; otherwise the
// user would be left with neither.
TEST_F(SoftwareUpdaterTest, FilesThatCannotStartKeepTheApplicationRunning)
{
    // Signed, but no program: neither a binary nor a script with its interpreter line.
    const QByteArray data = "not a program\n";
    const QString url = serveFile("update.pkg", data, m_key.sign(data));
    auto updater = makeUpdater();
    updater->setCurrentUpdate(offer(url, "/bin/sh [UPDATE_FILE]"));
    ASSERT_EQ(download(updater), std::optional<bool>(true));
    updater->startUpdateProcess();
    EXPECT_TRUE(
        waitFor([&] { return m_logger->leveledTexts().contains("error OLSoftwareUpdater: Error creating update process"); }));
    spinFor(100);
    EXPECT_EQ(m_terminations.load(), 0);
}

// The command is built from the path of the downloaded file and the resource folder, each in
// double quotes because both can contain spaces. What the catalogue supplies has no influence,
// even when it is empty or not base64.
TEST_F(SoftwareUpdaterTest, TheCommandIsTheUpdateFileWithTheWorkPath)
{
    auto updater = makeUpdater();
    const QString resources = m_appsFolder + "/Brevano web.app/Contents/Resources";
    // Whatever the catalogue's command says, valid or not, it is not the command.
    const QByteArray catalogueCommands[] = {
        QByteArray("installer -pkg [quote2][UPDATE_FILE][quote2] -target [quote1]/[quote1]").toBase64(),
        QByteArray("rm -rf [WORK_PATH]").toBase64(),
        "not base64!",
        "",
    };
    for (const QByteArray &encoded : catalogueCommands) {
        SCOPED_TRACE(encoded.toStdString());
        auto update = product("BREVANO_WEB_ADD_IN_MAC", "3.0.0", "http://h/updates/Update 2.pkg");
        update->setUpdateCommand(QString::fromLatin1(encoded));
        updater->setCurrentUpdate(update);
        EXPECT_EQ(updater->updateCommand(), "\"" + m_root + "/Update 2.pkg\" \"" + resources + "\"");
    }
    // Without an update there is no file to run, so the command is empty instead of consisting of
    // the folder alone.
    updater->setCurrentUpdate(nullptr);
    EXPECT_EQ(updater->updateCommand(), "");

    // The add-in inside the web application installs from the web application's resources.
    ASSERT_NO_FATAL_FAILURE(makeBundle(resources + "/Brevano web for PowerPoint.app", "2.1.0"));
    updater->setCurrentUpdate(product("BREVANO_WEB_ADD_IN_MAC", "3.0.0"));
    EXPECT_EQ(updater->updateCommand(), "\"" + m_root + "/u.pkg\" \"" + resources + "\"");
}

// The last part of the URL becomes the file name, so "." and ".." would point at the updater's
// folder itself or at the one above it. Such an update has no file path, and so no command, no
// download and no start.
TEST_F(SoftwareUpdaterTest, FileNamesThatLeaveTheFolderAreRefused)
{
    // Deleting an unverified "file" named ".." would remove the folder above.
    const char *urls[] = {"http://h/updates/..", "http://h/updates/.", ".."};
    for (const char *url : urls) {
        SCOPED_TRACE(url);
        // A successful download empties this folder. That keep survives shows that the refusal
        // comes before anything is deleted.
        QDir().mkpath(m_root + "/keep");
        auto updater = makeUpdater();
        updater->setCurrentUpdate(offer(QString::fromUtf8(url), "/bin/sh -c [quote1]touch [UPDATE_FILE][quote1]"));
        EXPECT_EQ(updater->updateFilePath(), std::nullopt);
        EXPECT_EQ(updater->updateCommand(), "");
        EXPECT_EQ(download(updater), std::optional<bool>(false));
        updater->startUpdateProcess();
        spinFor(300);
        // Here the start stops before a command is logged, unlike for a file whose signature is
        // wrong, where the line does appear.
        EXPECT_TRUE(m_logger->leveledTexts().filter("Update command: ").isEmpty());
        EXPECT_TRUE(QFileInfo::exists(m_root + "/keep"));
        EXPECT_EQ(m_terminations.load(), 0);
    }
}
