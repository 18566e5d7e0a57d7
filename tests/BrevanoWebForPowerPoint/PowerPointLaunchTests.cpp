// The launch and the slide-show start, run by the real proxy and messenger against the
// PowerPoint stand-in: scripts through the osascript stand-in, add-in messages back over
// the messenger's own TCP server.

#include "PowerPointStandinSupport.h"
#include "TestBundle.h"

#include "AppDelegate.h"
#include "Alerts/OLProgressDisplayController.h"
#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointMonitor.h"
#include "PowerPointSetup/OLPowerPointNotifications.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLSharedLibraryCopy.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "Extensions/OLRunningApplicationExtensions.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLBundle.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLQueue.h"
#include "support/RecordingLogger.h"
#include "support/RefusedPort.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// The two question slides are told apart by these dashed strings. A hand-built slide message
// further down sends the second one with its dashes removed, and the slide information is still
// expected to carry the dashed form, so both constants must stay in this shape.
const QString kGuid1 = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kGuid2 = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// Slides count from 1 here, so currentSlide 2 is the slide with kGuid2. The show tests expect
// showStarted(2) and the script "GoToSlide(2)" because of this value; changing it changes what
// they must expect. The third slide has a title but neither guid nor type.
QJsonObject threeSlideDeck()
{
    return {{QStringLiteral("slides"),
             QJsonArray{QJsonObject{{QStringLiteral("guid"), kGuid1}, {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")}},
                        QJsonObject{{QStringLiteral("guid"), kGuid2}, {QStringLiteral("type"), QStringLiteral("MultiChoiceSlide")}},
                        QJsonObject{{QStringLiteral("title"), QStringLiteral("No question here")}}}},
            {QStringLiteral("currentSlide"), 2}};
}

// A loopback port nobody listens on right now, for the port setting the server takes.
quint16 freePort()
{
    // Port 0 lets the system choose a free number. It has to be read while the probe still
    // listens, because a closed server reports 0; the probe's destructor then releases the port so
    // that the server under test can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as an empty array, the same as a file with no content.
    // Where that difference matters, as for the info file of a launched PowerPoint, the test
    // asserts that the file exists before reading it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // QFile does not create missing parent folders, so they are made first. Truncating lets a
    // short text fully replace a longer file, and comparing the written count with the size turns
    // a partial write into a failure.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Records the names (and slide-info actions) of the notifications it watches.
class NotificationLog {
public:
    // The callbacks capture this object, so it must stay where it was built; the mutex member
    // already rules out copying and moving it. Watching begins in the constructor, so what was
    // posted earlier is not in the log.
    explicit NotificationLog(const QStringList &names)
    {
        for (const QString &name : names)
            m_guards.emplace_back(OLNotificationCenter::defaultCenter().addObserver(name, [this](const OLNotification &n) {
                // The pointer form of any_cast gives null for any other payload instead of
                // throwing. A slide information with the action StartSlideShow is therefore
                // recorded as "OLNotificationSlideInfo:StartSlideShow", while a notification with
                // another payload or none is recorded by its name alone.
                QString entry = n.name;
                if (const auto *info = std::any_cast<OLSlideInfo>(&n.object))
                    entry += QLatin1Char(':') + info->action;
                // Notifications can be posted from worker threads while the test's own thread
                // reads the list, so appending and copying take the same lock.
                std::lock_guard lock(m_mutex);
                m_entries << entry;
            }));
    }
    QStringList entries() const
    {
        // The returned list is a copy made before the lock is released, so a caller can sort it or
        // take entries out without touching the log.
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_entries;
    // Declared last so that it is destroyed first: the guards go while the mutex and the list
    // their callbacks use still exist.
    std::vector<OLObserverGuard> m_guards;
};

// Fixture for tests that need a launch but no show. SetUp() prepares settings, a port and a clean
// log but starts no PowerPoint; a test then chooses startRunningPowerPoint(), the full launch(),
// or a start by the launch itself. Whichever process is used, m_control should point to it,
// because TearDown() ends it through that member.
class PowerPointLaunch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording logger goes in first and is cleared last. What the set-up itself logs is
        // thus kept away from the tests, one of which compares the whole log with a single line
        // and another of which expects no line at all.
        OLLogger::setSharedLogger(m_logger);
        OLBundle::setMain(OLBundle::fromPath(QStringLiteral(BWA_TEST_BUNDLE)));
        usePowerPointBundle();
        const auto settings = OLSettingsController::sharedInstance();
        // Each test gets a port of its own choosing time, so its server does not depend on the
        // port an earlier test used. The socket channel is switched on here as well, which is why
        // the launches expect SetUseSocket(true, ...) unless a test takes the port away.
        settings->systemSettings()->setPowerPointSocketPort(freePort());
        settings->softwareSettings()->setUsePowerPointSockets(true);
        resetPowerPointLink();
        // The server keeps the logger it was made with, an earlier test's.
        OLPowerPointMessenger::sharedMessenger()->socketServer()->setLogger(m_logger);
        m_logger->clear();
    }
    void TearDown() override
    {
        // A test that has already made PowerPoint quit puts an empty StandinControl here, and one
        // that never started it has none, so the quit request is sent just to a control that has a
        // process behind it.
        if (m_control.isValid())
            m_control.send("POST", QStringLiteral("quit"));
        // A PowerPoint the launch started, also one a failed test never reached, would
        // answer the next test's scripts in place of the one that test starts.
        EXPECT_GE(endLaunchedPowerPoints(), 0) << "a PowerPoint the launch started did not end";
        // The time scale belongs to the whole process. Setting it back here, and not at the end of
        // the tests that change it, also covers a test that an ASSERT left early; otherwise the
        // next test would run with shortened time-outs.
        OLClock::setScale(1.0);
    }

    // PowerPoint running at the discovered path with the three-slide deck.
    void startRunningPowerPoint()
    {
        // An ASSERT in here returns from this function alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well. The last wait matters for what follows: the
        // launch takes a different path for a PowerPoint that is already running, so the running
        // applications must name it before the launch looks.
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_control.post(QStringLiteral("deck"), threeSlideDeck()).value(QStringLiteral("ok")).toBool());
        ASSERT_TRUE(waitFor([] { return OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));
    }

    // Launched against the running PowerPoint; the add-in's theme colours have come back.
    void launch()
    {
        // The theme is set before launchPowerPoint() because the launch's last start-up macro,
        // SendThemeColors(Initialize), already asks for it. Waiting for the ten colours and the
        // label proves the whole round trip, script out and socket message back, before a test
        // goes on.
        ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
        ASSERT_TRUE(m_control.post(QStringLiteral("theme"), {{QStringLiteral("colors"), m_theme}, {QStringLiteral("label"), 16711680}})
                        .value(QStringLiteral("ok"))
                        .toBool());
        ASSERT_TRUE(proxy().launchPowerPoint());
        // The label colour is applied last of the theme (16711680 is blue in the add-in's
        // order of bytes).
        ASSERT_TRUE(waitFor(
            [] {
                const auto generator = OLChartGenerator::sharedGenerator();
                return generator->schemeChartColors().size() == 10 && generator->labelColor() == QColor(0, 0, 255);
            },
            10000))
            << QJsonDocument(sentMessages(m_control)).toJson().toStdString();
        // The start-up scripts are removed so that a test sees the ones it causes itself. A test
        // that examines the start-up scripts must therefore call startRunningPowerPoint() and
        // launchPowerPoint() on its own instead of this method.
        m_control.send("POST", QStringLiteral("log/clear"));
    }

    // The shared object is looked up at each call and not kept in the fixture, so code after
    // resetPowerPointLink() works with whatever object is shared at that moment.
    static OLPowerPointProxy &proxy() { return *OLPowerPointProxy::sharedProxy(); }
    static OLProgressDisplayController &progress() { return *OLProgressDisplayController::sharedController(); }
    QJsonObject state() const { return m_control.get(QStringLiteral("state")); }
    // Condenses the script log to one string per script, such as "GoToSlide(2)". The method is not
    // virtual: showStarted() prints this unfiltered list even in SlideShowStart, whose own log()
    // leaves the session's macros out.
    QStringList log() const { return scriptSummary(scriptLog(m_control)); }

    // The show has started and everything around it has settled.
    ::testing::AssertionResult showStarted(int slide)
    {
        // Both sides must agree that the show runs: the proxy's flags and progress window here,
        // and PowerPoint's own state. The request for that state stands last in the condition, so
        // it is made once the local checks hold and not on each round of the wait.
        const bool settled = waitFor(
            [&] {
                return proxy().slideShowRunning() && !proxy().slideShowStarting() && !progress().isRunning()
                       && !progress().window()->isVisible() && state()[QStringLiteral("slideShowRunning")].toBool();
            },
            15000);
        if (!settled)
            return ::testing::AssertionFailure() << "no show: " << log().join(' ').toStdString() << "\n"
                                                 << m_logger->texts().join('\n').toStdString();
        // The slide is compared after the wait, since the show is started and then moved to its
        // slide by separate scripts; while the show is settling the number may still be another
        // one.
        if (state()[QStringLiteral("currentSlide")].toInt() != slide)
            return ::testing::AssertionFailure() << "slide " << state()[QStringLiteral("currentSlide")].toInt();
        // These two flags are read once and not waited for. They have to be down by the time the
        // starting flag is, or the next start would find leftovers of this one.
        if (proxy().slideShowStartedFromToolbar() || proxy().slideShowRefreshActive())
            return ::testing::AssertionFailure() << "flags left set";
        return ::testing::AssertionSuccess();
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    // Ten colours with red in the lowest byte, then green, then blue: 255 is pure red, 65280
    // (0xFF00) pure green, and 4660 (0x1234) gives red 0x34 and green 0x12. The uneven values 1,
    // 256, 65536 and 4660 would expose swapped bytes that white, black or grey would hide.
    QJsonArray m_theme{255, 65280, 16711680, 0, 16777215, 8421504, 1, 256, 65536, 4660};
};

TEST_F(PowerPointLaunch, FoldersAreRefilledTheAddInRegisteredAndTheStartUpMacrosSentInOrder)
{
    const QString addInFolder = OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory();
    const QString hotSpots = OLGlobalPaths::powerPoint2016HotSpotImagesDirectory();
    const QString script = OLPowerPointUtility::powerPointAppleScriptPath();
    const QString resources = QStringLiteral(BWA_TEST_BUNDLE "/Contents/Resources");
    // The leftovers of an earlier run have to be in place before launch(), because what is tested
    // is how the launch treats them: a chart picture, a stray file in the add-in folder, a hot
    // spot picture and a script with foreign content.
    ASSERT_TRUE(QDir().mkpath(OLGlobalPaths::powerPoint2016ChartsDirectory()) && QDir().mkpath(hotSpots));
    ASSERT_TRUE(writePng(OLGlobalPaths::powerPoint2016ChartsDirectory() + QStringLiteral("/left-from-last-run.png")));
    ASSERT_TRUE(writeFile(addInFolder + QStringLiteral("/stale.txt"), "stale"));
    ASSERT_TRUE(writePng(hotSpots + QStringLiteral("/old-plot.png")));
    // A script left by another version: it must give way to this bundle's.
    ASSERT_TRUE(writeFile(script, "-- another version's script"));

    ASSERT_NO_FATAL_FAILURE(launch());

    // Hidden entries are listed too, so a temporary file left by the copying would fail the
    // comparison. The directory listing is sorted by name, which makes the expected order fixed.
    EXPECT_EQ(QDir(addInFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("BrevanoWebAddIn.ppam"), QStringLiteral("Charts")}));
    EXPECT_TRUE(QDir(OLGlobalPaths::powerPoint2016ChartsDirectory()).isEmpty());
    EXPECT_TRUE(QDir(hotSpots).exists());
    EXPECT_TRUE(QDir(hotSpots).isEmpty());
    // Comparing contents, not just names, shows that the files really are the bundle's. The
    // script's source carries the version in its name, while the installed one has the path the
    // utility gives, and its earlier content must be gone.
    EXPECT_EQ(readFile(addInFolder + QStringLiteral("/BrevanoWebAddIn.ppam")), readFile(resources + QStringLiteral("/BrevanoWebAddIn.ppam")));
    EXPECT_EQ(readFile(script), readFile(resources + QStringLiteral("/BrevanoWebAddIn_1.0.0.scpt")));

    const QJsonObject s = state();
    // PowerPoint's state keeps which form of the registration script reached it: "running" here,
    // and "launching" in the test where the script has to start PowerPoint first.
    EXPECT_EQ(s[QStringLiteral("registrationForm")].toString(), QStringLiteral("running"));
    EXPECT_EQ(s[QStringLiteral("addInPath")].toString(), addInFolder + QStringLiteral("/BrevanoWebAddIn.ppam"));
    EXPECT_EQ(proxy().addInPath(), addInFolder + QStringLiteral("/BrevanoWebAddIn.ppam"));
    EXPECT_TRUE(m_logger->texts().contains(QStringLiteral("OLPowerPointProxy: PowerPoint is already running, registering add-in")))
        << m_logger->texts().join('\n').toStdString();
    EXPECT_TRUE(proxy().powerPointMonitor());
    EXPECT_TRUE(OLPowerPointMessenger::sharedMessenger()->socketServer()->isListening());
}

TEST_F(PowerPointLaunch, StartUpMacrosCarryTheSettingsPathsLabelsAndIdentity)
{
    // The shared launch() would clear the script log that is examined here, so the two steps are
    // made separately. The log is read without a wait once launchPowerPoint() returns, which means
    // the start-up macros must have been sent by then.
    ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
    ASSERT_TRUE(proxy().launchPowerPoint());
    const QJsonArray entries = scriptLog(m_control);
    const QString port = QString::number(OLSettingsController::sharedInstance()->systemSettings()->powerPointSocketPort());
    const QString relay = QStringLiteral(BWA_TEST_BUNDLE "/Contents/Resources/slidewire.1.0.0");
    // The fourth entry is filled in from the actual list, since its argument is checked in decoded
    // form below. This comparison therefore fixes the other five entries, their order and the
    // total; value(3) gives an empty string if the list is too short, so a failure is reported and
    // not a crash.
    EXPECT_EQ(scriptSummary(entries),
              (QStringList{QStringLiteral("registerAddIn"), QStringLiteral("SetUseSocket(true,") + port + QLatin1Char(')'),
                           QStringLiteral("SetPaths(") + relay + QLatin1Char(',')
                               + OLGlobalPaths::powerPoint2016HotSpotImagesDirectory() + QLatin1Char(')'),
                           scriptSummary(entries).value(3), QStringLiteral("SetPresentationInfo(8,") + OLBundleVersion::fullVersion()
                               + QStringLiteral(",Brevano web for PowerPoint)"),
                           QStringLiteral("SendThemeColors(Initialize)")}));
    // The checks below index the array directly, so the test stops here when the count is wrong.
    // The six are the registration and the five macros that follow it.
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[3][QStringLiteral("macro")].toString(), QStringLiteral("SetShapeDescriptionText"));
    // The order of the labels matters as much as their text: they are compared as one list, so a
    // label moved to another place fails the test.
    EXPECT_EQ(entries[3][QStringLiteral("decoded")].toVariant().toStringList(),
              (QStringList{"Answer Text", "Correct Answer Indicator", "Countdown Timer", "Question Text", "Results Chart",
                           "Previous Responses", "Next Responses", "Rank", "Responses"}));
    EXPECT_TRUE(QFileInfo(relay).isExecutable());
    // The add-in stored what it was told, and its answers come over the socket.
    const QJsonObject s = state();
    EXPECT_EQ(s[QStringLiteral("channel")][QStringLiteral("port")].toInt(), port.toInt());
    EXPECT_EQ(s[QStringLiteral("relayPath")].toString(), relay);
}

TEST_F(PowerPointLaunch, TheThemeColoursBecomeTheGeneratorsSchemeColours)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    // The expected colours are the fixture's theme numbers split into bytes, in the same order:
    // 8421504 is 0x808080, so each part is 128, and 65536 is 0x10000, so blue is 1. The proxy and
    // both generators must hold the same list.
    const QList<QColor> expected{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(0, 0, 0),
                                 QColor(255, 255, 255), QColor(128, 128, 128), QColor(1, 0, 0), QColor(0, 1, 0),
                                 QColor(0, 0, 1), QColor(0x34, 0x12, 0)};
    EXPECT_EQ(proxy().chartColors(), expected);
    EXPECT_EQ(OLChartGenerator::sharedGenerator()->schemeChartColors(), expected);
    EXPECT_EQ(OLWordCloudGenerator::sharedGenerator()->schemeChartColors(), expected);
    EXPECT_EQ(proxy().labelColor(), QColor(0, 0, 255));
    EXPECT_EQ(OLChartGenerator::sharedGenerator()->labelColor(), QColor(0, 0, 255));

    // A change of theme reaches the generators with the next request.
    ASSERT_TRUE(m_control.post(QStringLiteral("theme"), {{QStringLiteral("colors"), QJsonArray{255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
                                                         {QStringLiteral("label"), 0}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    proxy().requestThemeColors(QStringLiteral("refreshRequestThemeColors"));
    // Waiting for the label is enough, because it is applied after the theme's colours; once it is
    // black, the word cloud's list checked next is the new one. The label was blue before, so the
    // old state cannot end this wait early.
    ASSERT_TRUE(waitFor([] { return OLChartGenerator::sharedGenerator()->labelColor() == QColor(0, 0, 0); }, 10000));
    EXPECT_EQ(OLWordCloudGenerator::sharedGenerator()->schemeChartColors(), QList<QColor>(10, QColor(255, 0, 0)));
}

// The application coming to the front tells the PowerPoint proxy, which brings
// PowerPoint's document window up with it (not during a show); going to the back is
// announced too, and moves nothing.
TEST_F(PowerPointLaunch, TheApplicationsActivationBringsPowerPointsDocumentWindowAlong)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    AppDelegate delegate;
    int active = 0;
    int resigned = 0;
    OLNotificationCenter &centre = OLNotificationCenter::defaultCenter();
    // The counter grows by one only when the notification carries no object, since the
    // comparison's bool is added as 0 or 1. An expected count of 1 therefore checks two things,
    // that it was posted once and that it had no payload.
    const OLObserverGuard activeGuard(centre.addObserver(kNotificationApplicationDidBecomeActive, [&](const OLNotification &n) {
        active += !n.object.has_value();
    }));
    const OLObserverGuard resignGuard(centre.addObserver(kNotificationApplicationDidResignActive, [&](const OLNotification &n) {
        resigned += !n.object.has_value();
    }));
    // Counts the scripts that select the document window since the log was last cleared. It asks
    // PowerPoint's log anew at each call, so it can serve as the condition of a wait.
    const auto selections = [&] { return scriptSummary(scriptLog(m_control)).count(QStringLiteral("selectLastDocumentWindow")); };
    m_control.send("POST", QStringLiteral("log/clear"));
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(active, 1);
    EXPECT_TRUE(waitFor([&] { return selections() == 1; }, 10000)) << scriptSummary(scriptLog(m_control)).join(' ').toStdString();
    delegate.applicationDidResignActive();
    EXPECT_EQ(resigned, 1);
    EXPECT_EQ(active, 1);
    // Here the wait is meant to run out: going to the back has half a second in which a second
    // selection script could appear, and none may.
    EXPECT_FALSE(waitFor([&] { return selections() > 1; }, 500));
}

TEST_F(PowerPointLaunch, WithPowerPointClosedTheLongScriptStartsIt)
{
    // The launch itself starts this PowerPoint, so the test holds no process to ask for its port.
    // These variables reach it through the environment and name the file it reports to and the
    // library it loads.
    const QString info = testRoot() + QStringLiteral("/powerpoint.info");
    qputenv("BV_POWERPOINT_STANDIN_INFO", QFile::encodeName(info));
    qputenv("BV_POWERPOINT_STANDIN_SHARED_LIB", BV_OLSHAREDLIB_COPY);
    ASSERT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());
    ASSERT_TRUE(proxy().launchPowerPoint());
    ASSERT_TRUE(QFileInfo::exists(info));
    // The port is the second word of the file's first line: a first line "a 50123" gives 50123.
    // value() yields an empty text for a missing line or word instead of stopping the program.
    const QByteArray port = readFile(info).split('\n').value(0).split(' ').value(1);
    // Putting the control in the fixture's member also gives TearDown() the means to end this
    // PowerPoint, which the test did not start itself.
    m_control = StandinControl(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port)));
    EXPECT_EQ(state()[QStringLiteral("registrationForm")].toString(), QStringLiteral("launching"));
    EXPECT_EQ(scriptSummary(scriptLog(m_control)).value(0), QStringLiteral("registerAddIn"));
    // The count is the same as with a PowerPoint that was already running: just the form of the
    // registration differs, and the five macros follow it in both cases.
    EXPECT_EQ(scriptSummary(scriptLog(m_control)).size(), 6);
    EXPECT_FALSE(m_logger->texts().join('\n').contains(QStringLiteral("already running")));
    // The add-in answers over the socket the launch told it.
    EXPECT_TRUE(waitFor([] { return OLChartGenerator::sharedGenerator()->schemeChartColors().size() == 10; }, 10000));
}

TEST_F(PowerPointLaunch, MacrosAskedForDuringTheSetUpFollowItsMacrosInTheirOrder)
{
    ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
    m_control.send("POST", QStringLiteral("log/clear"));
    // As at start-up: held before the launch goes to its worker, then the task pane's
    // first request, and another from the main thread while the launch runs.
    proxy().holdMacrosUntilAddInSetUp();
    proxy().getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    // The value is -1 while the launch runs, then 0 or 1 for its result. It is shared with the
    // worker's function so that it stays alive if the wait below fails and the test returns while
    // the launch is still under way.
    auto launched = std::make_shared<std::atomic<int>>(-1);
    OLQueue::global()->async([launched] { launched->store(proxy().launchPowerPoint() ? 1 : 0); });
    proxy().requestThemeColors(QStringLiteral("refreshRequestThemeColors"));
    ASSERT_TRUE(waitFor([launched] { return launched->load() >= 0; }, 60000));
    EXPECT_EQ(launched->load(), 1);
    const QStringList lines = log();
    // Nine lines are the launch's six, the two that getCurrentSlideInfo() causes (the slide
    // information and the selected slides) and the theme request made from the main thread. The
    // held ones must come after the six, in the order in which they were asked for.
    ASSERT_EQ(lines.size(), 9) << lines.join(' ').toStdString();
    // The third line is taken from the actual list here because it carries paths; its beginning is
    // checked by itself just below.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("registerAddIn"),
                                            QStringLiteral("SetUseSocket(true,")
                                                + QString::number(OLSettingsController::sharedInstance()->systemSettings()->powerPointSocketPort())
                                                + QLatin1Char(')'),
                                            lines.value(2)}));
    EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral("SetPaths(")));
    EXPECT_TRUE(lines.value(3).startsWith(QStringLiteral("SetShapeDescriptionText(")));
    EXPECT_TRUE(lines.value(4).startsWith(QStringLiteral("SetPresentationInfo(")));
    EXPECT_EQ(lines.mid(5), (QStringList{QStringLiteral("SendThemeColors(Initialize)"),
                                         QStringLiteral("SendCurrentSlideInfo(RefreshTaskPane)"),
                                         QStringLiteral("SendSelectedSlides()"),
                                         QStringLiteral("SendThemeColors(refreshRequestThemeColors)")}));
    EXPECT_FALSE(proxy().holdingMacros());
    // Sent once the add-in had its channel: its answer arrives.
    EXPECT_TRUE(waitFor([] {
        const auto info = proxy().currentSlideInfo();
        return info && info->action == QStringLiteral("RefreshTaskPane");
    }, 10000));

    // A launch that stops early (no add-in file) lets what it held go all the same.
    m_control.send("POST", QStringLiteral("log/clear"));
    // While this bundle is in force the launch finds no add-in file and returns false. The request
    // held before it must still have gone out when launchPowerPoint() returns, and the hold must
    // be lifted, or later macros would queue without end.
    const TestBundle bundle;
    proxy().holdMacrosUntilAddInSetUp();
    proxy().requestThemeColors(QStringLiteral("held"));
    EXPECT_TRUE(log().isEmpty());
    EXPECT_FALSE(proxy().launchPowerPoint());
    EXPECT_EQ(log(), QStringList{QStringLiteral("SendThemeColors(held)")});
    EXPECT_FALSE(proxy().holdingMacros());
}

// A quit that outwaits a set-up stuck past its limits, and held macros whose runner fails:
// the log says how many were lost.
TEST_F(PowerPointLaunch, HeldMacrosLostAtQuitOrToAFailingRunnerAreCounted)
{
    // No PowerPoint is needed: the held macros never leave the proxy in the first part, and in the
    // second the runner itself is missing.
    ASSERT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());
    proxy().holdMacrosUntilAddInSetUp();
    proxy().requestThemeColors(QStringLiteral("held"));
    proxy().requestThemeColors(QStringLiteral("held again"));
    // Nothing ends the set-up here: the quit's wait stops at its limit (scaled to 0.24 s).
    OLClock::setScale(0.001);
    // The limit of 0.24 s is 240 s times the scale of 0.001. The call returns when that time is
    // up, and the scale is set back right after it so that the rest of the test runs with normal
    // limits.
    proxy().finishAddInSetUpBeforeQuit();
    OLClock::setScale(1.0);
    EXPECT_TRUE(m_logger->texts().contains(QStringLiteral(
        "OLPowerPointProxy: The add-in set-up was still running after 0.24 s at quit: 2 held macros dropped")))
        << m_logger->texts().join('\n').toStdString();
    // The quit's wait does not end the set-up: the hold is still in force, and releaseHeldMacros()
    // below still finds the same two macros, reporting "2 of 2".
    EXPECT_TRUE(proxy().holdingMacros());

    m_logger->clear();
    // The runner's path is a setting for the whole process, so it is saved here and put back
    // directly after the release, before the checks; later tests run their scripts through it. The
    // release lifts the hold even though no macro could be delivered.
    const QString runner = OLConfiguration::value(OLAppleScript::kRunnerPathKey).toString();
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, testRoot() + QStringLiteral("/no-such-osascript"));
    proxy().releaseHeldMacros();
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, runner);
    EXPECT_FALSE(proxy().holdingMacros());
    EXPECT_TRUE(m_logger->texts().contains(
        QStringLiteral("OLPowerPointProxy: 2 of 2 macros held for after the add-in set-up did not reach PowerPoint")))
        << m_logger->texts().join('\n').toStdString();
    // With nothing held the quit does not wait at all.
    m_logger->clear();
    // An empty log shows that no time-out was reported: with the hold lifted there is nothing to
    // wait for, so this returns at once even at the normal time scale.
    proxy().finishAddInSetUpBeforeQuit();
    EXPECT_TRUE(m_logger->texts().isEmpty()) << m_logger->texts().join('\n').toStdString();
}

TEST_F(PowerPointLaunch, AColdPowerPointStartHasALimitOfItsOwnLongerThanOtherScripts)
{
    // Every other script may run 3 s here, the one that starts PowerPoint 12 s; this
    // PowerPoint takes 5 s before it answers.
    OLClock::setScale(0.1);
    const QString info = testRoot() + QStringLiteral("/cold-powerpoint.info");
    // A file left from an earlier run would satisfy the wait below before this PowerPoint has
    // written its own port.
    QFile::remove(info);
    qputenv("BV_POWERPOINT_STANDIN_INFO", QFile::encodeName(info));
    qputenv("BV_POWERPOINT_STANDIN_SHARED_LIB", BV_OLSHAREDLIB_COPY);
    // This delay is real time and is not scaled, so it was chosen to lie between the two scaled
    // limits: longer than the 3 s other scripts may take and shorter than the 12 s of the start.
    // With a single common limit of 3 s the launch would fail.
    qputenv("BV_POWERPOINT_STANDIN_START_DELAY_MS", "5000");
    struct Unset {
        // The destructor removes the variable on each way out, also when an ASSERT returns early;
        // otherwise a PowerPoint started by a later test would inherit the delay.
        ~Unset() { qunsetenv("BV_POWERPOINT_STANDIN_START_DELAY_MS"); }
    } unset;
    ASSERT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());
    ASSERT_TRUE(proxy().launchPowerPoint());
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(info); }, 10000));
    const QByteArray port = readFile(info).split('\n').value(0).split(' ').value(1);
    m_control = StandinControl(QStringLiteral("http://127.0.0.1:%1/").arg(QString::fromLatin1(port)));
    EXPECT_EQ(state()[QStringLiteral("registrationForm")].toString(), QStringLiteral("launching"));
    EXPECT_EQ(scriptSummary(scriptLog(m_control)).value(0), QStringLiteral("registerAddIn"));
    // The logged limit is the unscaled 120 s, although only 12 s apply at the scale of 0.1.
    const QStringList texts = m_logger->texts();
    EXPECT_TRUE(texts.contains(
        QStringLiteral("OLPowerPointProxy: Starting PowerPoint with the add-in; the start may take up to 120 s")))
        << texts.join('\n').toStdString();
}

TEST_F(PowerPointLaunch, AnOlderPowerPointGetsTheBundlesAddInAndItsFoldersAreLeftAlone)
{
    const QString old = testRoot() + QStringLiteral("/Old/Microsoft PowerPoint.app");
    QByteArray plist = readFile(QStringLiteral(BV_POWERPOINT_BUNDLE "/Contents/Info.plist"));
    // The version comes from the application's Info.plist, so a copy with 14.7 in place of 16.89
    // is enough to be taken for PowerPoint 2011. The assertion on currentPowerPointVersion() makes
    // sure that the replacement really took effect.
    plist.replace("16.89", "14.7");
    ASSERT_TRUE(writeFile(old + QStringLiteral("/Contents/Info.plist"), plist));
    // The utility has to know this path before the process starts and the running check is made,
    // since that check looks for the compatible PowerPoint and not for just any copy.
    OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(std::make_shared<OLPowerPointVersionWrapper>(old));
    ASSERT_EQ(OLPowerPointUtility::sharedUtility()->currentPowerPointVersion(), OLPowerPointVersion::powerPoint2011);
    const QString stale = OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory() + QStringLiteral("/stale.txt");
    ASSERT_TRUE(writeFile(stale, "stale"));
    m_powerPoint = startPowerPoint(old);
    ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
    m_control = StandinControl(*m_powerPoint);
    ASSERT_TRUE(waitFor([] { return OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));

    ASSERT_TRUE(proxy().launchPowerPoint());
    // For this version the add-in is registered straight from the bundle, so nothing is copied:
    // the stray file survives, no script is installed and no hot spot folder appears. These are
    // the opposites of what the first test expects for the newer version.
    EXPECT_EQ(state()[QStringLiteral("addInPath")].toString(), QStringLiteral(BWA_TEST_BUNDLE "/Contents/Resources/BrevanoWebAddIn.ppam"));
    EXPECT_TRUE(QFileInfo::exists(stale));
    EXPECT_FALSE(QFileInfo::exists(OLPowerPointUtility::powerPointAppleScriptPath()));
    EXPECT_FALSE(QDir(OLGlobalPaths::powerPoint2016HotSpotImagesDirectory()).exists());
}

TEST_F(PowerPointLaunch, WithoutPowerPointTheAlertIsShownAndNothingElseHappens)
{
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, QStringList{testRoot() + "/none.app"});
    // A fresh utility is made after the setting has been changed, so that it searches with the new
    // list; the path in it does not exist.
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    QStringList shown;
    QTimer closer;
    closer.setInterval(5);
    // launchPowerPoint() does not return while its alert is open, so the alert has to be answered
    // from a timer that fires inside the alert's own event loop. Ticks before the window is
    // visible do nothing, and the text is kept as "title|message" before the button closes it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        shown << alert->window()->windowTitle() + QLatin1Char('|') + alert->messageLabel()->text();
        alert->button1()->click();
    });
    closer.start();
    // After the refusal the launch has left no trace: the checks below find no server, no add-in
    // folder and no monitor. The exact list of alerts also shows that the user is told once.
    EXPECT_FALSE(proxy().launchPowerPoint());
    EXPECT_EQ(shown, QStringList{QStringLiteral("PowerPoint Cannot Be Found|The system was unable to locate PowerPoint. "
                                                "Please make sure it is installed and try again.")});
    EXPECT_FALSE(OLPowerPointMessenger::sharedMessenger()->socketServer()->isListening());
    EXPECT_FALSE(QDir(OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory()).exists());
    EXPECT_FALSE(proxy().powerPointMonitor());
}

TEST_F(PowerPointLaunch, WithoutTheAddInFileOnlyTheServerIsStarted)
{
    ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
    m_control.send("POST", QStringLiteral("log/clear"));
    const TestBundle bundle; // holds no "BrevanoWebAddIn.ppam"
    // The result is false, yet the socket server is listening afterwards: it is started before the
    // add-in file is looked for. No script goes out, and neither the folder nor the monitor is
    // made.
    EXPECT_FALSE(proxy().launchPowerPoint());
    EXPECT_TRUE(OLPowerPointMessenger::sharedMessenger()->socketServer()->isListening());
    EXPECT_TRUE(scriptLog(m_control).isEmpty());
    EXPECT_FALSE(QDir(OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory()).exists());
    EXPECT_FALSE(proxy().powerPointMonitor());
    // No alert and no line of its own: only the server's start is logged.
    EXPECT_EQ(m_logger->texts(),
              QStringList{QStringLiteral("OLPowerPointSocketServer: Starting Server, listening on port ")
                          + QString::number(OLSettingsController::sharedInstance()->systemSettings()->powerPointSocketPort())});

    // A bundle without a resource folder hands the add-in an empty relay path.
    EXPECT_EQ(OLPowerPointProxy::relayPath(), bundle.resourcePath() + QStringLiteral("/slidewire.1.0.0"));
    ASSERT_TRUE(QDir(bundle.resourcePath()).removeRecursively());
    EXPECT_EQ(OLPowerPointProxy::relayPath(), QString());
}

TEST_F(PowerPointLaunch, SwitchingTheSocketSettingTellsTheAddInAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
    proxy(); // observes the setting from its creation
    const auto settings = OLSettingsController::sharedInstance();
    const auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
    const QString port = QString::number(settings->systemSettings()->powerPointSocketPort());
    // The server is started directly, without a launch, so that the script log contains nothing
    // but what the changes of the setting cause.
    ASSERT_TRUE(server->startServer(port.toInt()));
    // Only the channel setting counts: the port alone sends nothing, and the add-in is
    // given the port the server listens on, not the one the setting names by now.
    settings->systemSettings()->setPowerPointSocketPort(port.toInt() + 1);
    settings->softwareSettings()->setUsePowerPointSockets(false);
    settings->softwareSettings()->setUsePowerPointSockets(true);
    // The log is read right after the setters, without a wait: the macros are sent while the
    // setting is being changed. The second entry says true because the server is still listening.
    EXPECT_EQ(log(), (QStringList{QStringLiteral("SetUseSocket(false,") + port + QLatin1Char(')'),
                                  QStringLiteral("SetUseSocket(true,") + port + QLatin1Char(')')}));

    // With nobody listening the add-in keeps to the message port.
    server->stopServer();
    m_control.send("POST", QStringLiteral("log/clear"));
    settings->softwareSettings()->setUsePowerPointSockets(false);
    settings->softwareSettings()->setUsePowerPointSockets(true);
    // With the server stopped, the port comes from the setting instead. If the server had listened
    // on 50000, the setting now says 50001 and both macros carry that number; both also say false,
    // although the setting was switched on again.
    const QString setting = QString::number(port.toInt() + 1);
    EXPECT_EQ(log(), (QStringList{QStringLiteral("SetUseSocket(false,") + setting + QLatin1Char(')'),
                                  QStringLiteral("SetUseSocket(false,") + setting + QLatin1Char(')')}));
}

TEST_F(PowerPointLaunch, WithTheSocketPortTakenTheAddInAnswersOverTheMessagePort)
{
    // This listener has to stay open for the whole test: it keeps the port occupied when the
    // launch tries to start its server, and at the end it shows whether anyone tried to connect to
    // it.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(other.serverPort());
    OLSettingsController::sharedInstance()->systemSettings()->setPowerPointSocketPort(other.serverPort());

    ASSERT_NO_FATAL_FAILURE(startRunningPowerPoint());
    ASSERT_TRUE(m_control.post(QStringLiteral("theme"), {{QStringLiteral("colors"), m_theme}, {QStringLiteral("label"), 0}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_TRUE(proxy().launchPowerPoint());
    EXPECT_FALSE(OLPowerPointMessenger::sharedMessenger()->socketServer()->isListening());
    // The launch still succeeds with the port taken. The second script tells the add-in false,
    // with the port that is set, and the answers then have to come by the other channel.
    EXPECT_EQ(log().value(1), QStringLiteral("SetUseSocket(false,") + port + QLatin1Char(')'));
    const QStringList texts = m_logger->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("OLPowerPointProxy: The socket server is not listening, the add-in is told to "
                                              "use the message port")))
        << texts.join('\n').toStdString();
    // The answer to the launch's theme request arrives through the relay; none went to the other listener.
    EXPECT_TRUE(waitFor([] { return OLChartGenerator::sharedGenerator()->schemeChartColors().size() == 10; }, 10000))
        << QJsonDocument(sentMessages(m_control)).toJson().toStdString();
    const QJsonArray sent = sentMessages(m_control);
    ASSERT_FALSE(sent.isEmpty());
    // The record of the message sent names the channel it took, so this proves the way of the
    // answer and not just its arrival.
    EXPECT_EQ(sent[0][QStringLiteral("channel")].toString(), QStringLiteral("relay"));
    EXPECT_FALSE(other.hasPendingConnections());
}

TEST_F(PowerPointLaunch, TheSharedLibraryIsCopiedIntoAPrivateFolderAndLoadedFromThere)
{
    const QString folder = testRoot() + QStringLiteral("/Osterlin");
    OLConfiguration::set(OLSharedLibraryCopy::kFolderKey, folder);
    ASSERT_TRUE(writeFile(OLSharedLibraryCopy::copyPath(), "an older copy"));
    // The folder exists with wider rights and an older copy in it, so the test covers replacing
    // the file and narrowing the folder, not just creating both. copySharedLibrary() must leave it
    // at 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_TRUE(OLSharedLibraryCopy::copySharedLibrary());
    EXPECT_EQ(readFile(OLSharedLibraryCopy::copyPath()),
              readFile(QStringLiteral(BWA_TEST_BUNDLE "/Contents/Resources/OLSharedLib.2.0.0.dylib")));
    // Hidden files are listed as well, so a temporary file left next to the copy would fail this
    // comparison.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("~$OLSharedLib.2.0.0.dylib")});
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask keeps the nine permission bits and drops the bits for the file type, which stat()
    // returns in the same number.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // PowerPoint's add-in loads the copy and answers over the socket.
    m_powerPoint = std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN), QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE),
                                                           QStringLiteral("--shared-lib"), OLSharedLibraryCopy::copyPath()});
    ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
    m_control = StandinControl(*m_powerPoint);
    ASSERT_TRUE(waitFor([] { return OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));
    ASSERT_TRUE(proxy().launchPowerPoint());
    EXPECT_TRUE(waitFor([] { return OLChartGenerator::sharedGenerator()->schemeChartColors().size() == 10; }, 10000))
        << QJsonDocument(sentMessages(m_control)).toJson().toStdString();
}

TEST_F(PowerPointLaunch, AFolderThatIsALinkAFileOrAnotherUsersIsRefused)
{
    const QString target = testRoot() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    // A case is a name for the messages and a function that puts something unsuitable at the given
    // path. The function returns false if it could not, so that a case that was not set up is not
    // counted as a refusal.
    struct Case {
        const char *name;
        std::function<bool(const QString &)> make;
    };
    std::vector<Case> cases{
        {"symbolic link", [&](const QString &path) { return QFile::link(target, path); }},
        {"file", [](const QString &path) { return writeFile(path, "x"); }},
    };
    // Only root can give a folder away to test this.
    if (::getuid() == 0)
        cases.push_back({"other owner", [](const QString &path) {
                             return QDir().mkpath(path) && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
                         }});
    for (const auto &c : cases) {
        // The blanks are replaced so that each case has a plain folder name of its own: "symbolic
        // link" becomes "Osterlin-symbolic-link".
        const QString folder = testRoot() + QStringLiteral("/Osterlin-") + QString::fromLatin1(c.name).replace(' ', '-');
        // What a repeat of this test in the same process left: the link (not its target),
        // the file or the folder.
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        ASSERT_TRUE(c.make(folder)) << c.name;
        OLConfiguration::set(OLSharedLibraryCopy::kFolderKey, folder);
        m_logger->clear();
        EXPECT_FALSE(OLSharedLibraryCopy::copySharedLibrary()) << c.name;
        EXPECT_TRUE(m_logger->texts().contains(QStringLiteral("AppDelegate: Error creating shared library directory")))
            << c.name << m_logger->texts().join('\n').toStdString();
    }
    // The link's target must still be empty: a refusal that came after writing through the link
    // would show here.
    EXPECT_TRUE(QDir(target).isEmpty());
}

// The four ways a show starts, each ending with the show running at the right slide and
// the progress window gone.
class SlideShowStart : public PowerPointLaunch {
protected:
    // An ASSERT inside launch() would end just launch(), so it is wrapped; a fatal failure in
    // SetUp() then keeps the test's body from running without a usable PowerPoint.
    void SetUp() override
    {
        PowerPointLaunch::SetUp();
        // The program's one session answers the refreshes too: always there, and empty.
        OLPowerPointPollingSession::sharedSession()->forgetPresentation();
        ASSERT_NO_FATAL_FAILURE(launch());
    }
    // The wait turns the proxy's delay from seconds into milliseconds and adds 200 as a margin: a
    // delay of 1.5 s would give 1700. It has to come before the base class ends PowerPoint, since
    // a late report may still need it.
    void TearDown() override
    {
        // An alert queued at the very end is answered here, not in the next test; and the
        // slide report a show from PowerPoint sends after its refresh (a fixed delay later)
        // goes out here, not into the next test's notifications.
        spinFor(int(OLPowerPointProxy::kSlideInfoNotificationDelay * 1000) + 200);
        PowerPointLaunch::TearDown();
    }
    // The proxy's scripts: the session's write-back and drawing at a refresh's end are
    // left out (they come whenever its thread gets to them, and are its own tests' matter).
    QStringList log() const
    {
        // This hides the base class's method of the same name, so test bodies in this fixture see
        // the filtered list. The names are compared up to and including the opening bracket, so a
        // macro whose name just begins the same way is kept.
        QStringList lines = PowerPointLaunch::log();
        lines.removeIf([](const QString &line) {
            for (const char *sessionMacro : {"UpdateQuestionXML(", "AddChart(", "AddTables(", "AddResponsesOnly(",
                                             "AddWordCloudImageToSlidesWithGUID(", "ReAlignHorizontalChartForSlide(",
                                             "AddCountdownTimer(", "AddCorrectAnswerIndicatorToSlide("})
                if (line.startsWith(QLatin1String(sessionMacro)))
                    return true;
            return false;
        });
        return lines;
    }
    void reportEvents()
    {
        // Events are off until the add-in reports them. The wait is needed because the report
        // travels over the socket, and the proxy decides between its two ways of starting a show
        // by the flag it sets.
        ASSERT_TRUE(m_control.post(QStringLiteral("events"), {{QStringLiteral("supported"), true}}).value(QStringLiteral("ok")).toBool());
        ASSERT_TRUE(waitFor([] { return proxy().eventsSupported(); }, 10000));
    }
    void knowCurrentSlide()
    {
        // After this the proxy knows slide 2 and can go to it without asking first. The log is
        // cleared at the end so that this request does not appear among the scripts of the start.
        proxy().getCurrentSlideInfo(QStringLiteral("RefreshTaskPane"));
        ASSERT_TRUE(waitFor([] { return proxy().currentSlideInfo().has_value(); }, 10000));
        m_control.send("POST", QStringLiteral("log/clear"));
    }
    // The refresh, then the show run by the scripts at slide 2. The slide information
    // comes back while SendSelectedSlides may still run, so that one is left out.
    static QStringList scriptedStart()
    {
        // Without events the order is fixed: refresh first, then ask for the slide, and only with
        // its answer run the show and go to that slide. The answer names slide 2, hence
        // "GoToSlide(2)".
        return refresh()
               + QStringList{QStringLiteral("SendCurrentSlideInfo(StartSlideShow)"), QStringLiteral("runSlideShow"),
                             QStringLiteral("GoToSlide(2)"), QStringLiteral("activate"), QStringLiteral("SlideShowStarted()")};
    }
    QStringList logWithoutSelection() const
    {
        QStringList lines = log();
        lines.removeAll(QStringLiteral("SendSelectedSlides()"));
        return lines;
    }
    static QString refreshed() { return QStringLiteral("RefreshSlides(OLStartSlideShowRefreshAction)"); }
    static QStringList refresh()
    {
        // The presentation carries no desktop product's "6" (saved on a Mac): its slides
        // are converted before the refresh.
        return {QStringLiteral("SendThemeColors(refreshRequestThemeColors)"),
                QStringLiteral("GetPresentationInfo(OLStartSlideShowRefreshAction)"), QStringLiteral("ConvertPCSlides()"),
                refreshed()};
    }

    // As a member it is built before SetUp() runs, so it would also hold notifications posted
    // during the launch. The tests that compare the first entry rely on the launch posting none of
    // these three.
    NotificationLog m_notifications{{OLPowerPointProxy::kSlideShowStartedNotification,
                                     OLPowerPointProxy::kRefreshStartedNotification, kNotificationSlideInfo}};
    // A start that fails tells the presenter.
    AlertAnswerer m_alerts;
};

// The part before the bar is the alert's title. It is joined with the message text to match the
// "title|message" form in which answered alerts are recorded.
const QString kNotStarted = QStringLiteral("The Slide Show Did Not Start|");
const QString kAddInDidNotAnswer = QStringLiteral("The add-in in PowerPoint did not answer. Please make sure PowerPoint is "
                                                  "running with the add-in loaded and try again.");

TEST_F(SlideShowStart, FromTheToolbarWithoutEventsTheScriptsRunTheShowAtTheCurrentSlide)
{
    proxy().startSlideShow(false);
    // The flag is up as soon as startSlideShow() returns, although the refresh has yet to finish;
    // it is what makes a second start during that time recognisable.
    EXPECT_TRUE(proxy().slideShowStarting());
    ASSERT_TRUE(showStarted(2));
    EXPECT_EQ(logWithoutSelection(), scriptedStart());
    EXPECT_FALSE(state()[QStringLiteral("presenterView")].toBool()); // one screen
    // The show starts inside the proxy's own observer of the slide information: whether
    // this log sees that information before or after the start depends only on which
    // observer came first.
    QStringList entries = m_notifications.entries();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.takeFirst(), QStringLiteral("OLNotificationRefreshStarted"));
    // The refresh must be first and has been taken out above; the remaining two are sorted so that
    // their order, which is not fixed, does not matter while their number and names still do.
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("OLNotificationSlideInfo:StartSlideShow"), QStringLiteral("OLSlideShowStarted")}));
}

TEST_F(SlideShowStart, FromTheToolbarWithEventsPowerPointRunsTheShowAndReportsItBeforeTheRefresh)
{
    ASSERT_NO_FATAL_FAILURE(reportEvents());
    ASSERT_NO_FATAL_FAILURE(knowCurrentSlide());
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    // Here the show comes first and the refresh after it, the reverse of the start without events.
    // PowerPoint is not asked for the slide, because knowCurrentSlide() has already supplied it.
    EXPECT_EQ(log(), QStringList({QStringLiteral("runSlideShow"), QStringLiteral("GoToSlide(2)")}) + refresh());
    EXPECT_FALSE(proxy().sendCurrentSlideInfoNotification());
    // The wait goes past the moment at which a slide report would be sent, so its absence
    // afterwards means it was not planned, not merely that it was still to come.
    spinFor(int(OLPowerPointProxy::kSlideInfoNotificationDelay * 1000) + 300);
    EXPECT_FALSE(m_notifications.entries().contains(QStringLiteral("OLNotificationSlideInfo:PowerPointEvent")));
    EXPECT_EQ(m_notifications.entries().count(QStringLiteral("OLSlideShowStarted")), 1);
}

TEST_F(SlideShowStart, FromPowerPointWithEventsTheSlideInformationFollowsTheShow)
{
    // The slide shows reported after the refresh, as the bar sees them.
    std::mutex mutex;
    QStringList shown;
    // Collects just the reports made for a show, as "index guid", and leaves out the answers to
    // the test's own requests, which carry other actions. The lock is there because the callback
    // need not run on the thread that reads the list.
    const OLObserverGuard guard(OLNotificationCenter::defaultCenter().addObserver(kNotificationSlideInfo, [&](const OLNotification &n) {
        if (const auto *info = std::any_cast<OLSlideInfo>(&n.object); info && info->action == OLPowerPointProxy::kPowerPointEventAction) {
            std::lock_guard lock(mutex);
            shown << info->slideIndex + QLatin1Char(' ') + info->guid;
        }
    }));
    auto shownSlides = [&] {
        std::lock_guard lock(mutex);
        return shown;
    };
    const QStringList askedForTheSlide{QStringLiteral("SendCurrentSlideInfo(PowerPointEvent)"), QStringLiteral("SendSelectedSlides()")};

    ASSERT_NO_FATAL_FAILURE(reportEvents());
    // Heard before the show, on slide 2; the presenter then starts the show on slide 1.
    // Slide 2's report names another question: PowerPoint is asked for the slide shown.
    ASSERT_NO_FATAL_FAILURE(knowCurrentSlide());
    ASSERT_EQ(proxy().currentSlideInfo()->slideIndex, QStringLiteral("2"));
    ASSERT_TRUE(m_control.post(QStringLiteral("show/start"), {{QStringLiteral("slide"), 1}}).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(showStarted(1));
    ASSERT_TRUE(waitFor([&] { return !shownSlides().isEmpty(); }));
    EXPECT_EQ(shownSlides(), QStringList{QStringLiteral("1 ") + kGuid1});
    // The comparison that follows would be too early if it ran before the last script was logged,
    // so the wait is for the expected number: the four of the refresh and the two that ask for the
    // slide.
    EXPECT_TRUE(waitFor([&] { return log().size() >= refresh().size() + askedForTheSlide.size(); }));
    EXPECT_EQ(log(), refresh() + askedForTheSlide);
    QStringList entries = m_notifications.entries();
    EXPECT_LT(entries.indexOf(QStringLiteral("OLSlideShowStarted")), entries.indexOf(QStringLiteral("OLNotificationSlideInfo:PowerPointEvent")));

    // Message 16 sets both flags before the main thread gets to the refresh.
    ASSERT_TRUE(m_control.post(QStringLiteral("show/end")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(waitFor([] { return !proxy().slideShowRunning(); }, 10000));
    // The flag has to be up again after the first show, otherwise finding it down after message 16
    // would prove nothing.
    ASSERT_TRUE(proxy().sendCurrentSlideInfoNotification());
    m_control.send("POST", QStringLiteral("log/clear"));
    // The message is handed over directly on the test's own thread. Its event loop does not run
    // again before the checks below, so they see the state between the message and the refresh:
    // both flags set and no progress window yet.
    OLPowerPointMessenger::handleMessageFromPort(16, QString());
    EXPECT_TRUE(proxy().slideShowStarting());
    EXPECT_FALSE(proxy().sendCurrentSlideInfoNotification());
    EXPECT_FALSE(progress().isRunning());
    // A slide heard of once the show has begun (the presenter moved on during the refresh)
    // is the one reported, without asking again.
    const QString separator = QStringLiteral("|*#*|");
    OLPowerPointMessenger::handleMessageFromPort(
        1, QStringList{QStringLiteral("RefreshTaskPane"), QStringLiteral("2"), QString(kGuid2).remove(QLatin1Char('-')),
                       QStringLiteral("MultiChoiceSlide"), QStringLiteral("0")}
               .join(separator));
    // PowerPoint runs its own show; the refresh then marks it running here.
    EXPECT_TRUE(waitFor([] { return proxy().slideShowRunning() && !proxy().slideShowStarting() && !progress().isRunning(); },
                        15000));
    // Slide 2 is expected although the deck's state was last used with slide 1, because the
    // message above was heard after the start. The script log must end up holding the refresh
    // alone, without a further question for the slide.
    ASSERT_TRUE(waitFor([&] { return shownSlides().size() == 2; }));
    EXPECT_EQ(shownSlides().last(), QStringLiteral("2 ") + kGuid2);
    spinFor(int(OLPowerPointProxy::kSlideInfoNotificationDelay * 1000) + 300);
    EXPECT_EQ(log(), refresh());
}

TEST_F(SlideShowStart, APowerPointStartWithoutEventsIsRunByTheScripts)
{
    // Message 16 is sent by the add-in itself here, without events having been reported. The proxy
    // must then take the same scripted way as for the toolbar, including asking for the slide.
    ASSERT_TRUE(m_control.post(QStringLiteral("send"), {{QStringLiteral("id"), 16}, {QStringLiteral("payload"), QString()}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_TRUE(showStarted(2));
    EXPECT_EQ(logWithoutSelection(), scriptedStart());
}

TEST_F(SlideShowStart, ARefreshThatNeverEndsTimesOutAndASecondStartMeanwhileIsIgnored)
{
    OLClock::setScale(0.05);
    // The add-in answers to a port nobody listens on: no refresh ever finishes.
    const RefusedPort refused;
    // The macro bypasses the settings and points the add-in at a port that refuses connections.
    // Its scripts still arrive and are logged, but no answer comes back, so the refresh can end
    // just by its time-out.
    ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, refused.port())));
    m_control.send("POST", QStringLiteral("log/clear"));
    // The refresh keeps the main thread in the progress window's modal run; a timer in
    // that run plays PowerPoint's own start meanwhile.
    bool reported = false;
    QTimer during;
    during.setInterval(5);
    // The flag lets the timer report a start once, although it keeps firing every 5 ms; the report
    // has to fall into the time when the progress window is running.
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!reported && progress().isRunning()) {
            reported = true;
            proxy().slideShowStartingReported();
        }
    });
    during.start();
    proxy().startSlideShow(false);
    ASSERT_TRUE(waitFor([&] { return reported && !progress().isRunning(); }, 10000));
    EXPECT_FALSE(proxy().slideShowStarting());
    EXPECT_FALSE(proxy().slideShowRefreshActive());
    EXPECT_FALSE(proxy().slideShowRunning());
    // A count of one shows that the start reported meanwhile did not begin a second refresh. It
    // was dropped with a line in the log, and the presenter gets a single alert, the one for the
    // time-out.
    EXPECT_EQ(log().count(QStringLiteral("GetPresentationInfo(OLStartSlideShowRefreshAction)")), 1);
    const QStringList texts = m_logger->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("OLPowerPointProxy: The slide show was not started: the refresh timed out")))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("OLPowerPointProxy: Slide show start ignored: the slides are being refreshed for a show")));
    ASSERT_TRUE(waitFor([&] { return !m_alerts.shown().isEmpty(); }));
    EXPECT_EQ(m_alerts.shown(), QStringList{kNotStarted + kAddInDidNotAnswer});
}

TEST_F(SlideShowStart, ACancelledRefreshStartsNoShowWhenItsEndArrivesLate)
{
    const RefusedPort refused;
    ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, refused.port())));
    bool cancelled = false;
    QTimer during;
    during.setInterval(5);
    QObject::connect(&during, &QTimer::timeout, [&] {
        // Once the refresh's requests are out, so none of them lands after the clearing below.
        if (!cancelled && progress().isRunning()
            && log().contains(QStringLiteral("GetPresentationInfo(OLStartSlideShowRefreshAction)"))) {
            cancelled = true;
            progress().cancelButton()->click();
        }
    });
    during.start();
    proxy().startSlideShow(false);
    ASSERT_TRUE(waitFor([&] { return cancelled && !progress().isRunning() && !proxy().slideShowStarting(); }, 10000));
    // The add-in's end of that refresh, long after.
    proxy().setSocketInfo();
    m_control.send("POST", QStringLiteral("log/clear"));
    // Message 3 with the slide-show action as its payload is how the add-in reports the end of
    // that refresh. Since the refresh was cancelled, it must be recognised as given up and lead to
    // no script, no progress window and no show.
    ASSERT_TRUE(m_control.post(QStringLiteral("send"), {{QStringLiteral("id"), 3}, {QStringLiteral("payload"), OLPowerPointProxy::kStartSlideShowRefreshAction}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    ASSERT_TRUE(waitFor([&] { return m_logger->texts().contains(QStringLiteral("OLPowerPointProxy: A slide show refresh finished after it was given up")); }));
    EXPECT_TRUE(log().isEmpty()) << log().join(' ').toStdString();
    EXPECT_FALSE(proxy().slideShowRunning());
    EXPECT_FALSE(progress().isRunning());
    EXPECT_TRUE(m_alerts.shown().isEmpty()) << m_alerts.shown().join(QLatin1Char('\n')).toStdString(); // the presenter cancelled it
}

TEST_F(SlideShowStart, StartingIsClearedWhenNoShowComes)
{
    OLClock::setScale(0.05);
    // No slide to start at: the refresh ends, the show does not start.
    ASSERT_TRUE(m_control.post(QStringLiteral("deck"), {{QStringLiteral("currentSlide"), 0}}).value(QStringLiteral("ok")).toBool());
    proxy().startSlideShow(false);
    // First the beginning is awaited, then the end. Without the first wait, the second could be
    // satisfied before the refresh had started at all.
    ASSERT_TRUE(waitFor([] { return proxy().slideShowRefreshActive() || progress().isRunning(); }));
    ASSERT_TRUE(waitFor([] { return !progress().isRunning() && !proxy().slideShowStarting(); }, 10000))
        << m_logger->texts().join('\n').toStdString();
    EXPECT_FALSE(proxy().slideShowRunning());
    EXPECT_FALSE(log().contains(QStringLiteral("runSlideShow")));

    // With events, a show whose start the add-in never reports gives up after its time-out.
    ASSERT_NO_FATAL_FAILURE(reportEvents());
    const RefusedPort refused;
    ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, refused.port())));
    // With events the proxy has PowerPoint run the show and waits for the add-in to report it.
    // That report goes to the refused port, so both flags can come down just through the time-out.
    proxy().startSlideShow(false);
    EXPECT_TRUE(proxy().slideShowStarting());
    EXPECT_TRUE(waitFor([] { return !proxy().slideShowStarting() && !proxy().slideShowStartedFromToolbar(); }, 10000));
    ASSERT_TRUE(waitFor([&] { return !m_alerts.shown().isEmpty(); }));
    // The list holds one alert, which also shows that the first start, the one without a slide,
    // ended without telling the presenter anything.
    EXPECT_EQ(m_alerts.shown(), QStringList{kNotStarted + kAddInDidNotAnswer});

    // And the end of the show clears it at once.
    proxy().startSlideShow(false);
    ASSERT_TRUE(proxy().slideShowStarting());
    // The flag is checked directly after the post, without a wait: observers that clear it must
    // have run before post() returns.
    OLNotificationCenter::defaultCenter().post(kNotificationSlideShowEnded);
    EXPECT_FALSE(proxy().slideShowStarting());
}

TEST_F(SlideShowStart, AStartThatFailsTellsThePresenterWhy)
{
    const struct Case {
        const char *name;
        bool events;
        QString alert;
    } cases[] = {
        // Without events the refresh waits for an add-in that never answers.
        {"PowerPoint closed, no events", false, kNotStarted + kAddInDidNotAnswer},
        // With events PowerPoint is told to run the show, and that script fails.
        {"PowerPoint closed, events", true,
         kNotStarted + QStringLiteral("PowerPoint did not start the slide show. Please make sure PowerPoint is running "
                                      "with a presentation open and try again.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() has launched already, but each case ends its PowerPoint, so each needs a new
        // launch. The link is reset first, which also keeps the events reported in one case from
        // deciding the next.
        resetPowerPointLink();
        OLClock::setScale(0.05); // the refresh gives up after 3 s
        ASSERT_NO_FATAL_FAILURE(launch());
        if (c.events) {
            ASSERT_NO_FATAL_FAILURE(reportEvents());
        }
        m_control.send("POST", QStringLiteral("quit"));
        // The process is gone, so the control is emptied; TearDown() checks isValid() and then
        // sends no second quit request.
        m_control = StandinControl();
        ASSERT_TRUE(waitFor([] { return !OLRunningApplicationExtensions::isCompatiblePowerPointRunning(); }, 10000));
        // The alerts of the cases add up in one list. Its size before the start is the index of
        // the alert this start causes: with one alert recorded so far, the second case reads entry
        // 1.
        const qsizetype before = m_alerts.shown().size();
        proxy().startSlideShow(false);
        ASSERT_TRUE(waitFor([&] { return m_alerts.shown().size() > before; }, 15000)) << m_logger->texts().join('\n').toStdString();
        EXPECT_EQ(m_alerts.shown().value(before), c.alert);
        EXPECT_FALSE(proxy().slideShowStarting());
        EXPECT_FALSE(proxy().slideShowRefreshActive());
        EXPECT_FALSE(proxy().slideShowRunning());
    }

    // Without any PowerPoint found there is nothing to start.
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, QStringList{testRoot() + "/none.app"});
    // As in the launch without PowerPoint, the utility is replaced after the setting so that it
    // searches again. Nothing is refreshed in this case: there is an alert, but no progress window
    // and no starting flag.
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    const qsizetype before = m_alerts.shown().size();
    proxy().startSlideShow(false);
    ASSERT_TRUE(waitFor([&] { return m_alerts.shown().size() > before; }));
    EXPECT_EQ(m_alerts.shown().value(before),
              QStringLiteral("PowerPoint Cannot Be Found|The system was unable to locate PowerPoint. Please make sure it "
                             "is installed and try again."));
    EXPECT_FALSE(progress().isRunning());
    EXPECT_FALSE(proxy().slideShowStarting());
}

TEST_F(SlideShowStart, AShowStartsWhenPowerPointIsMissingFromTheRunningApplications)
{
    // PowerPoint runs at the chosen path, but the record of running applications does not
    // name it (another bundle identifier).
    auto version = std::make_shared<OLPowerPointVersionWrapper>(QStringLiteral(BV_POWERPOINT_BUNDLE));
    version->setBundleIdentifier(QStringLiteral("com.example.not-in-the-record"));
    OLPowerPointUtility::sharedUtility()->setCompatiblePowerPointVersion(version);
    // This confirms the starting condition: the check says that PowerPoint is not running although
    // it is. The show must start all the same, so a start may not be refused on the strength of
    // that check.
    ASSERT_FALSE(OLRunningApplicationExtensions::isCompatiblePowerPointRunning());
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    EXPECT_EQ(logWithoutSelection(), scriptedStart());
    EXPECT_TRUE(m_alerts.shown().isEmpty()) << m_alerts.shown().join('\n').toStdString();
}

TEST_F(SlideShowStart, ARefreshStillAnsweringIsNotGivenUpHoweverLongItTakes)
{
    // The refresh may go 3 s without a message. Its slide data keeps coming for 5 s, one
    // every 0.5 s, as from a large deck, before its end.
    OLClock::setScale(0.05);
    const RefusedPort refused;
    ASSERT_TRUE(proxy().runMacro(OLAddInMacro::setUseSocket(true, refused.port())));
    m_control.send("POST", QStringLiteral("log/clear"));
    QElapsedTimer since;
    int sent = 0;
    bool finished = false;
    QTimer slides;
    slides.setInterval(500);
    QObject::connect(&slides, &QTimer::timeout, [&] {
        // Ticks before the refresh is running are skipped, so the data messages fall into its
        // time, and ticks after the end are skipped so that the end is reported once.
        if (!progress().isRunning() || finished)
            return;
        if (sent == 0)
            since.start();
        // The first ten ticks each send data and the eleventh sends the end, which is about ten
        // intervals of 500 ms, or 5 s, after the first. If the messages did not renew the 3 s
        // limit, the refresh would have timed out before that.
        if (sent++ < 10) {
            // Delivered on a worker, as the channel's threads deliver.
            OLQueue::global()->async([] { OLNotificationCenter::defaultCenter().post(kNotificationSlideData); });
            return;
        }
        finished = true;
        proxy().setSocketInfo(); // the add-in's channel back for the show's own exchange
        OLQueue::global()->async(
            [] { OLPowerPointMessenger::handleMessageFromPort(3, OLPowerPointProxy::kStartSlideShowRefreshAction); });
    });
    slides.start();
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    EXPECT_TRUE(finished);
    // The bound lies a little under the expected 5 s to allow for the timer's tolerance, and well
    // above the 3 s limit, so passing means that the limit really was outlasted.
    EXPECT_GT(since.elapsed(), 4500);
    EXPECT_FALSE(m_logger->texts().join('\n').contains(QStringLiteral("timed out")));
    EXPECT_TRUE(m_alerts.shown().isEmpty()) << m_alerts.shown().join('\n').toStdString();
}

TEST_F(SlideShowStart, AShowOnBetaSlidesStartsOnceTheyAreConverted)
{
    // Information with this JSON text marks the slides as made by the beta web add-in. They are
    // then converted through SendBetaAddInSlideData() in place of the usual refresh, and the show
    // has to wait for the conversion's end instead.
    ASSERT_TRUE(m_control
                    .post(QStringLiteral("presentation-info"),
                          {{QStringLiteral("json"),
                            QStringLiteral("{\"softwareVersion\": 1.2, \"platform\": \"MAC\", \"protocolVersion\": 1}")}})
                    .value(QStringLiteral("ok"))
                    .toBool());
    m_control.send("POST", QStringLiteral("log/clear"));
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    const QStringList lines = logWithoutSelection();
    EXPECT_TRUE(lines.contains(QStringLiteral("SendBetaAddInSlideData()"))) << lines.join(' ').toStdString();
    EXPECT_FALSE(lines.contains(refreshed()));
    // Both scripts have to be there and in this order: a show started before the conversion would
    // run on slides that are still in the beta form.
    EXPECT_LT(lines.indexOf(QStringLiteral("SendBetaAddInSlideData()")), lines.indexOf(QStringLiteral("runSlideShow")));
    EXPECT_TRUE(m_alerts.shown().isEmpty()) << m_alerts.shown().join('\n').toStdString();
}

TEST_F(SlideShowStart, PresentationInformationDecidesHowTheSlidesAreRefreshed)
{
    // Each case gives the presentation's information and the exact scripts and notifications it
    // leads to. With "6" the slides are refreshed directly, with "2" they are converted first, and
    // the beta JSON leads to the converter alone, without a refresh and so without its
    // notification.
    struct Case {
        const char *name;
        QJsonObject info;
        QStringList scripts;
        QStringList notifications;
    } const cases[] = {
        {"saved on a Mac by the desktop product", {{QStringLiteral("bvOS"), QStringLiteral("6")}},
         {QStringLiteral("GetPresentationInfo(OLToolbarRefresh)"), QStringLiteral("RefreshSlides(OLToolbarRefresh)")},
         {QStringLiteral("OLNotificationRefreshStarted")}},
        {"saved elsewhere by the desktop product", {{QStringLiteral("bvOS"), QStringLiteral("2")}},
         {QStringLiteral("GetPresentationInfo(OLToolbarRefresh)"), QStringLiteral("ConvertPCSlides()"),
          QStringLiteral("RefreshSlides(OLToolbarRefresh)")},
         {QStringLiteral("OLNotificationRefreshStarted")}},
        {"made by the beta web add-in",
         {{QStringLiteral("json"), QStringLiteral("{\"softwareVersion\": 1.2, \"platform\": \"MAC\", \"protocolVersion\": 1}")}},
         // The deck holds no beta slide: the converter's end asks for the slide again.
         {QStringLiteral("GetPresentationInfo(OLToolbarRefresh)"), QStringLiteral("SendBetaAddInSlideData()"),
          QStringLiteral("SendCurrentSlideInfo(slideConversion)"), QStringLiteral("SendSelectedSlides()")},
         {}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(m_control.post(QStringLiteral("presentation-info"), c.info).value(QStringLiteral("ok")).toBool()) << c.name;
        m_control.send("POST", QStringLiteral("log/clear"));
        // Made anew in each round, after the information is set, so that it begins empty and
        // counts the notifications of one case.
        NotificationLog posted{{OLPowerPointProxy::kRefreshStartedNotification}};
        proxy().getPresentationInfo(QStringLiteral("OLToolbarRefresh"));
        ASSERT_TRUE(waitFor([&] { return log().size() == c.scripts.size(); }, 10000)) << c.name << log().join(' ').toStdString();
        // The wait above ends as soon as the expected number is reached. This short extra time
        // gives a surplus script or notification the chance to appear before the exact comparison.
        spinFor(100);
        EXPECT_EQ(log(), c.scripts) << c.name;
        EXPECT_EQ(posted.entries(), c.notifications) << c.name;
        // Just the JSON case yields a decoded presentation information; for the two desktop cases
        // the outer record exists, but this part of it is empty.
        EXPECT_EQ(proxy().currentPresentationInfo()->presentationInfo.has_value(), c.scripts.contains("SendBetaAddInSlideData()")) << c.name;
    }

    // The end of any other refresh leaves the slide-show state alone.
    OLNotificationCenter::defaultCenter().post(kNotificationRefreshFinished, QStringLiteral("OLToolbarRefresh"));
    spinFor(100);
    EXPECT_FALSE(proxy().slideShowRunning());
    EXPECT_FALSE(progress().isRunning());
}

// The presenter view comes with a second screen. The two-screen case is this same test in a
// process of its own, on an offscreen platform configured with two screens.
TEST_F(SlideShowStart, ThePresenterViewRunsFromTwoScreensOn)
{
    // The variable is absent in the normal run, where one screen is expected, and is "2" in the
    // child process. It decides both what is expected here and whether the test goes on to start a
    // child.
    const QByteArray expected = qgetenv("BV_TEST_EXPECTED_SCREENS");
    const int screens = expected.isEmpty() ? 1 : expected.toInt();
    ASSERT_EQ(QGuiApplication::screens().size(), screens);
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    // The stand-in's script runner takes only the show's exact lines; it records the value.
    QJsonArray shows;
    for (const QJsonValue entry : scriptLog(m_control))
        if (entry[QStringLiteral("op")].toString() == QLatin1String("runSlideShow"))
            shows.append(entry);
    ASSERT_EQ(shows.size(), 1) << log().join(' ').toStdString();
    EXPECT_EQ(shows[0][QStringLiteral("presenterView")].toBool(), screens >= 2);
    EXPECT_EQ(state()[QStringLiteral("presenterView")].toBool(), screens >= 2);
    // The child stops here. Without this return it would start a further child, and that one
    // another.
    if (!expected.isEmpty())
        return;

    const QString config = testRoot() + QStringLiteral("/two-screens.json");
    // The second screen begins at x 1280, where the first one ends, so the two lie side by side
    // without overlapping.
    const QJsonArray two{QJsonObject{{"name", "Left"}, {"x", 0}, {"y", 0}, {"width", 1280}, {"height", 800},
                                     {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}},
                         QJsonObject{{"name", "Right"}, {"x", 1280}, {"y", 0}, {"width", 1920}, {"height", 1080},
                                     {"logicalDpi", 96}, {"logicalBaseDpi", 96}, {"dpr", 1}}};
    ASSERT_TRUE(writeFile(config, QJsonDocument(QJsonObject{{"screens", two}}).toJson()));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QStringLiteral("BV_TEST_EXPECTED_SCREENS"), QStringLiteral("2"));
    // The child runs one chosen test and takes over the parent's environment, so a setting for the
    // order of many tests is left out of it.
    environment.remove(QStringLiteral("GTEST_SHUFFLE"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SlideShowStart.ThePresenterViewRunsFromTwoScreensOn")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output;
    // Waiting in steps keeps the child's output collected while it runs, so it can be shown if the
    // child fails or takes longer than two minutes. What arrives between the last step and the
    // child's end is read once more below.
    const bool ended = waitFor(
        [&] {
            output += child.readAll();
            return child.state() == QProcess::NotRunning;
        },
        120000);
    output += child.readAll();
    if (!ended)
        child.kill();
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 is not enough, as a filter that matches no test also ends with 0. The line
    // in the output proves that one test really ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST_F(SlideShowStart, PresentationStateAndWindowScripts)
{
    // The task pane's check only records the information.
    proxy().getPresentationInfo(OLPowerPointProxy::kTaskPanePresentationCheckAction);
    ASSERT_TRUE(waitFor([] { return proxy().currentPresentationInfo().has_value(); }, 10000));
    EXPECT_EQ(proxy().currentPresentationInfo()->action, OLPowerPointProxy::kTaskPanePresentationCheckAction);
    // The time is for what must not happen: for this action the information is stored, but neither
    // a conversion nor a refresh may follow it, as it does for other actions.
    spinFor(200);
    EXPECT_EQ(log(), QStringList{QStringLiteral("GetPresentationInfo(taskPanePresentationCheck)")});
    EXPECT_TRUE(m_notifications.entries().isEmpty());

    // PowerPoint reads the numbers as left, top, right and bottom.
    EXPECT_TRUE(proxy().setPresentationWindowBounds(QRectF(0, 25, 1000, 800)));
    EXPECT_EQ(state()[QStringLiteral("documentWindowBounds")].toVariant().toList(), (QVariantList{0.0, 25.0, 1000.0, 800.0}));
    m_control.send("POST", QStringLiteral("log/clear"));

    // Becoming active brings the document window forward, except during a show.
    OLNotificationCenter::defaultCenter().post(OLPowerPointProxy::kApplicationDidBecomeActiveNotification);
    // The script is in the log as soon as post() returns, so no wait is needed. That also makes
    // the empty log during the show, checked below in the same way, a real answer and not one read
    // too early.
    EXPECT_EQ(log(), QStringList{QStringLiteral("selectLastDocumentWindow")});
    proxy().startSlideShow(false);
    ASSERT_TRUE(showStarted(2));
    m_control.send("POST", QStringLiteral("log/clear"));
    OLNotificationCenter::defaultCenter().post(OLPowerPointProxy::kApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(log().isEmpty());
    ASSERT_TRUE(m_control.post(QStringLiteral("show/end")).value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(waitFor([] { return !proxy().slideShowRunning(); }, 10000));
}

} // namespace
