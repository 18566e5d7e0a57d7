/*
 * Checks the crash reporter from its start to the delivery of a report. OLCrashReporter passes
 * user, tags and breadcrumbs to a process-wide OLCrashReportClient, which it installs when the DSN
 * is accepted. For a real crash, a forked child inherits the client's state, dies by a signal and
 * leaves a JSON file in the reports folder. A second client started on the same folder then posts
 * that file to a loopback server, whose answer decides whether the file stays. The fixture resets
 * the shared client around each test, because it outlives a single reporter.
 */
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLCrashReportClient.h"

#include "support/LoopbackHttpServer.h"
#include "support/Outcome.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The quotes in the organization name have to be escaped in the JSON report, so this account also
// exercises the writing of the report.
class Account : public OLUserAccountProtocol {
public:
    QString osterlinId() const override { return QStringLiteral("user-7"); }
    void setOsterlinId(const QString &) override {}
    QString firstName() const override { return {}; }
    void setFirstName(const QString &) override {}
    QString lastName() const override { return {}; }
    void setLastName(const QString &) override {}
    QString email() const override { return QStringLiteral("ada@example.org"); }
    void setEmail(const QString &) override {}
    QString marketType() const override { return {}; }
    void setMarketType(const QString &) override {}
    QString roleName() const override { return {}; }
    QString organizationName() const override { return QStringLiteral("Example \"College\""); }
};

// The user part is the key sent with a report, and the path is the project: 42 becomes
// /api/42/store/.
QString dsnFor(quint16 port) { return QStringLiteral("http://publickey@127.0.0.1:%1/42").arg(port); }

// A port nothing listens on.
quint16 closedPort()
{
    // The server takes a port and gives it up when it is destroyed on return, so the number was
    // valid a moment ago but connections to it are refused.
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response{}; });
    return server.port();
}

// Gives each test its own temporary folder and reporter, and a process without a shared client at
// the start and the end.
class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // The handler is stopped while the client can still be reached; once the shared pointer is
        // cleared, this code has no way to get at it.
        if (auto client = OLCrashReportClient::sharedClient())
            client->stopCrashHandler();
        OLCrashReportClient::setSharedClient(nullptr);
    }
    QString reportsFolder() const { return m_dir.filePath(QStringLiteral("Crash Reports")); }
    // Answers whatever client is installed afterwards, which is null when the DSN was rejected.
    std::shared_ptr<OLCrashReportClient> start(const QString &dsn)
    {
        m_reporter.startCrashReporter(dsn, reportsFolder());
        return OLCrashReportClient::sharedClient();
    }

    QTemporaryDir m_dir{testRoot() + QStringLiteral("/crash-XXXXXX")};
    OLCrashReporter m_reporter;
};

TEST_F(CrashReportTest, WithoutAClientEveryOperationDoesNothing)
{
    auto account = std::make_shared<Account>();
    for (const QString &dsn : {QString(), QStringLiteral("   ")}) {
        testing::internal::CaptureStdout();
        m_reporter.startCrashReporter(dsn, reportsFolder());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "an empty DSN is off, not an error";
    }
    m_reporter.userSignedIn(account);
    m_reporter.userSignedOut();
    m_reporter.setValue(QStringLiteral("v"), QStringLiteral("t"));
    m_reporter.removeValue(QStringLiteral("t"));
    m_reporter.addBreadcrumb(QStringLiteral("C"), QStringLiteral("m"), OLLogLevel::info);
    // Without a client this must return, or the whole test process would die here.
    m_reporter.crash();
    EXPECT_EQ(OLCrashReportClient::sharedClient(), nullptr);
    // Being switched off also means that no folder is created on disk.
    EXPECT_FALSE(QFileInfo::exists(reportsFolder()));
}

TEST_F(CrashReportTest, RejectedDsnsPrintOneLineAndStartNothing)
{
    const char *bad[] = {"not a url",
                         "ftp://s3cr3t@host/1",
                         "https://host/1",
                         "https://s3cr3t@host/",
                         "https://s3cr3t@host/1/2",
                         "https://s3cr3t@/1",
                         "https://s3cr3t@host/1?x=1",
                         "http://s3cr3t@reports.example.org/1"}; // plain HTTP leaves this machine
    // The loop demands the same outcome for each malformed DSN: one line with a fixed start, no
    // key in it, and no shared client.
    for (const char *dsn : bad) {
        testing::internal::CaptureStdout();
        m_reporter.startCrashReporter(QString::fromLatin1(dsn), reportsFolder());
        const std::string out = testing::internal::GetCapturedStdout();
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check.
        EXPECT_EQ(out.rfind("Error starting crash handler: ", 0), 0u) << dsn;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << dsn;
        EXPECT_EQ(out.find("s3cr3t"), std::string::npos) << "the DSN's key is not printed";
        EXPECT_EQ(OLCrashReportClient::sharedClient(), nullptr) << dsn;
    }
    // An HTTPS DSN with a port is accepted. The endpoint keeps the port, drops the key k and puts
    // project 7 into the path.
    auto client = OLCrashReportClient::create(QStringLiteral("https://k@reports.example.org:8443/7"), reportsFolder());
    ASSERT_TRUE(client);
    EXPECT_EQ(client->endpoint().toString(), QStringLiteral("https://reports.example.org:8443/api/7/store/"));
}

TEST_F(CrashReportTest, StartLeavesTheCourseTagNoUserAndTenBreadcrumbs)
{
    // With a closed port, nothing the client might try to send can arrive anywhere.
    auto client = start(dsnFor(closedPort()));
    ASSERT_TRUE(client);
    EXPECT_TRUE(client->isCrashHandlerStarted());
    EXPECT_EQ(client->tags(), (OLCrashReportClient::Tags{{QStringLiteral("Course"), QStringLiteral("none")}}));
    EXPECT_FALSE(client->user().has_value());
    EXPECT_EQ(client->maxBreadcrumbs(), 10);

    // The logger hands every message over; the store keeps the ten newest.
    auto reporter = std::make_shared<OLCrashReporter>();
    OLLogger logger;
    logger.initializeLogger(m_dir.filePath(QStringLiteral("logs")), QStringLiteral("a.log"), QStringLiteral("b.log"), reporter);
    // Both arrays have the same order, so one index gives a log level and the severity expected
    // for it.
    const OLLogLevel levels[] = {OLLogLevel::debug, OLLogLevel::info, OLLogLevel::warning, OLLogLevel::error, OLLogLevel::fatal};
    const OLCrashReportSeverity severities[] = {OLCrashReportSeverity::debug, OLCrashReportSeverity::info,
                                                OLCrashReportSeverity::warning, OLCrashReportSeverity::error,
                                                OLCrashReportSeverity::fatal};
    // Eleven messages, m0 to m10, go in, one more than the limit of ten. The last argument
    // alternates, and a breadcrumb is expected for both of its values.
    for (int i = 0; i < 11; ++i)
        logger.logMessage(QStringLiteral("m%1").arg(i), QStringLiteral("C%1").arg(i), levels[i % 5], i % 2 == 0);
    const auto crumbs = client->breadcrumbs();
    ASSERT_EQ(crumbs.size(), 10);
    // Message m0 has been pushed out, so crumbs[0] is m1 with severity info, and crumbs[9] is m10
    // with severity debug, since 10 % 5 = 0.
    for (int i = 1; i < 11; ++i) {
        EXPECT_EQ(crumbs[i - 1].message, QStringLiteral("m%1").arg(i));
        EXPECT_EQ(crumbs[i - 1].category, QStringLiteral("C%1").arg(i));
        EXPECT_EQ(crumbs[i - 1].severity, severities[i % 5]);
    }
    // Lets the log writes finish before the logger and then the temporary folder go away.
    waitFor([&] { return !logger.hasPendingWrites(); });
}

TEST_F(CrashReportTest, SigningInAndOutTouchesOnlyTheUserAndTheOrganization)
{
    auto client = start(dsnFor(closedPort()));
    ASSERT_TRUE(client);
    // Removes even the tag set itself, so the next call has to create one rather than add to it.
    client->setTags(std::nullopt);
    m_reporter.setValue(QStringLiteral("English"), kCrashReportingTagLanguage); // into no tag set at all
    EXPECT_EQ(client->tags(), (OLCrashReportClient::Tags{{QStringLiteral("language"), QStringLiteral("English")}}));
    m_reporter.setValue(QStringLiteral("none"), kCrashReportingTagCourse);
    m_reporter.setValue(QStringLiteral("US"), kCrashReportingTagRegion);
    m_reporter.setValue(QStringLiteral("16.0"), kCrashReportingTagPowerPointVersion);
    // A copy from before the sign-in. Comparing with it after the sign-out shows that the
    // organization tag went and that the language, course, region and version tags stayed.
    const auto before = *client->tags();

    m_reporter.userSignedIn(std::make_shared<Account>());
    EXPECT_EQ(client->tags()->value(QStringLiteral("osterlin.org")), QStringLiteral("Example \"College\""));
    ASSERT_TRUE(client->user().has_value());
    EXPECT_EQ(client->user()->userId, QStringLiteral("user-7"));
    EXPECT_EQ(client->user()->email, QStringLiteral("ada@example.org"));

    m_reporter.userSignedOut();
    EXPECT_EQ(*client->tags(), before);
    EXPECT_FALSE(client->user().has_value());
    // Removing a tag that does not exist leaves the set as it was.
    m_reporter.removeValue(QStringLiteral("never set"));
    EXPECT_EQ(*client->tags(), before);
}

// Crashes a child process through the client and answers the report file it left.
QJsonObject crashChild(const std::shared_ptr<OLCrashReportClient> &client)
{
    // The child gets a copy of the client's memory and the installed signal handler, so it crashes
    // with the same user, tags and breadcrumbs while the test process goes on.
    const pid_t pid = fork();
    if (pid == 0) {
        struct rlimit none {
            0, 0
        };
        // A core size limit of zero keeps the intended crash from leaving a core file.
        setrlimit(RLIMIT_CORE, &none);
        // The child has to end inside this call; if it returned, the child would carry on with the
        // parent's checks below.
        client->crash();
    }
    int status = 0;
    // Polling with WNOHANG keeps a child that never ends from blocking the test inside waitpid.
    EXPECT_TRUE(waitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000));
    EXPECT_TRUE(WIFEXITED(status)) << "the handler ends the process itself";
    // By shell convention, death by a signal is reported as 128 plus its number: 139 for SIGSEGV
    // where that is 11. An unhandled signal would fail the WIFEXITED check instead.
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGSEGV);
    QFile file(client->pendingReportPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error;
    // A clean parse shows that the quotes and the line break in the test data were escaped when
    // the handler wrote the file.
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

TEST_F(CrashReportTest, AFatalSignalWritesTheEventThatTheNextStartSends)
{
    // A report answered with 200 is done and its file goes; one answered with 503 stays to be
    // offered again.
    struct Case {
        int status;
        bool keptForLater;
    } cases[] = {{200, false}, {503, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        reset();
        // Both cases share one fixture, so old reports are cleared to make sure that the server
        // gets exactly one.
        QDir(reportsFolder()).removeRecursively();
        auto client = start(dsnFor(closedPort()));
        ASSERT_TRUE(client);
        m_reporter.userSignedIn(std::make_shared<Account>());
        m_reporter.addBreadcrumb(QStringLiteral("OLPolling"), QStringLiteral("line \"one\"\n"), OLLogLevel::warning);

        const QJsonObject event = crashChild(client);
        EXPECT_EQ(event.value(QStringLiteral("signal")).toInt(), SIGSEGV);
        EXPECT_EQ(event.value(QStringLiteral("level")).toString(), QStringLiteral("fatal"));
        const QJsonObject tags = event.value(QStringLiteral("tags")).toObject();
        EXPECT_EQ(tags.value(QStringLiteral("Course")).toString(), QStringLiteral("none"));
        EXPECT_EQ(tags.value(QStringLiteral("osterlin.org")).toString(), QStringLiteral("Example \"College\""));
        EXPECT_EQ(event.value(QStringLiteral("user")).toObject().value(QStringLiteral("email")).toString(),
                  QStringLiteral("ada@example.org"));
        const QJsonArray crumbs = event.value(QStringLiteral("breadcrumbs")).toArray();
        ASSERT_EQ(crumbs.size(), 1);
        EXPECT_EQ(crumbs[0].toObject().value(QStringLiteral("message")).toString(), QStringLiteral("line \"one\"\n"));
        EXPECT_EQ(crumbs[0].toObject().value(QStringLiteral("level")).toString(), QStringLiteral("warning"));

        // The next start posts the file to the DSN's endpoint.
        reset();
        // The server stands in for the report service and answers with the status of the case.
        LoopbackHttpServer server([&](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Response response;
            response.status = c.status;
            return response;
        });
        // The same folder is used with a new DSN: starting the client is enough to send what the
        // crash left, without a further call.
        auto next = start(dsnFor(server.port()));
        ASSERT_TRUE(next);
        ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
        const auto request = server.requests().first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/42/store/");
        EXPECT_EQ(request.header("X-Crash-Report-Key"), "publickey");
        const QJsonObject sent = QJsonDocument::fromJson(request.body).object();
        // The matching id ties the request to the event that the child wrote.
        EXPECT_EQ(sent.value(QStringLiteral("event_id")), event.value(QStringLiteral("event_id")));
        EXPECT_TRUE(sent.contains(QStringLiteral("timestamp")));

        // Offering again shows whether the first answer kept the file.
        Outcome<std::pair<int, int>> again; // sent, kept
        // The server records a request before the client has dealt with its answer, so for 200
        // this waits until the file is gone. For 503 the file is still there and the condition
        // holds at once.
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(client->pendingReportPath()) == c.keptForLater; }));
        // The callback holds a copy of the outcome while the test waits on the original, so the
        // two must share their state.
        next->sendPendingReports([again](int s, int k) { again.set({s, k}); });
        ASSERT_TRUE(again.wait());
        EXPECT_EQ(again.get().second, c.keptForLater ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(client->pendingReportPath()), c.keptForLater);
    }
}

TEST_F(CrashReportTest, TornReportFilesAreDroppedNotSent)
{
    // No client has run in this test yet, so the folder must be made here.
    QDir().mkpath(reportsFolder());
    QFile torn(reportsFolder() + QStringLiteral("/torn.json"));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    // The text stops inside a tag name, as after a write that was cut short, and is not valid
    // JSON.
    torn.write(R"({"event_id":"abc","signal":11,"tags":{"Cou)");
    torn.close();
    LoopbackHttpServer server([](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response{}; });
    // The client is created directly rather than through the reporter, so that the test makes the
    // sending call itself and sees the count it reports.
    auto client = OLCrashReportClient::create(dsnFor(server.port()), reportsFolder());
    ASSERT_TRUE(client);
    Outcome<int> sent;
    client->sendPendingReports([sent](int s, int) { sent.set(s); });
    ASSERT_TRUE(sent.wait());
    EXPECT_EQ(sent.get(), 0);
    // The unreadable file must be gone even though nothing was sent; otherwise each later start
    // would meet it again.
    EXPECT_FALSE(torn.exists());
    EXPECT_TRUE(server.requests().isEmpty());
}

} // namespace
