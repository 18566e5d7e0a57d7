#include "WebAppTestSupport.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorageProtocol.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "platform/OLNetwork.h"
#include "platform/OLPreferences.h"
#include "platform/OLWorkspace.h"
#include "support/ProgramDriver.h"
#include "support/StandinValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QHostAddress>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <utility>

#ifndef BV_TEST_OUTPUT_DIR
#define BV_TEST_OUTPUT_DIR "tests/output"
#endif

// The image starts out transparent and the render flags leave out the window background, so areas
// no widget paints stay transparent in the file. The null check ends only this function; the
// calling test goes on with a failure recorded.
void webRender(QWidget *widget, const QString &name)
{
    ASSERT_NE(widget, nullptr);
    const QString folder = QStringLiteral(BV_TEST_OUTPUT_DIR "/windows");
    QDir().mkpath(folder);
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_TRUE(image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) << name.toStdString();
}

// Has to be called before the alert is raised: a modal alert holds up the caller, and only a timer
// served by the running event loop can act on it meanwhile. It polls every 5 ms and calls the
// action once.
void whenWebAlertShows(std::function<void(OLAlertWindowController &)> action)
{
    auto *timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
        const auto controller = OLAlertHandler::currentController();
        // A visible window is not enough; a modal session must be running too before the action
        // gets the controller.
        if (!controller || !controller->window() || !controller->window()->isVisible() || OLModalSession::depth() < 1)
            return;
        // The timer stops first, so an action that runs events itself is not called a second time.
        // Deletion is only queued, because deleting the timer here would destroy this lambda and
        // the action it holds.
        timer->stop();
        timer->deleteLater();
        action(*controller);
    });
    timer->start();
}

// Works in two waits, each with the full time limit: first for the port in the info file, then for
// the first line the helper sends. After success at least one line is therefore already stored.
bool ClickerHelperControl::connect(const QString &infoPath, int timeoutMs)
{
    QByteArray port;
    if (!waitFor(
            [&] {
                // The file may not exist yet or may still lack the line, so it is read anew on
                // each try. From "control 40123" the part after the first 8 characters, "40123",
                // is the port.
                QFile file(infoPath);
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                for (const QByteArray &line : file.readAll().split('\n'))
                    if (line.startsWith("control "))
                        port = line.mid(8).trimmed();
                return !port.isEmpty();
            },
            timeoutMs))
        return false;
    // Connected before the socket is, so that the first line is not missed. Data can arrive in
    // pieces; an unfinished line stays in the socket until its newline comes.
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] {
        while (m_socket.canReadLine())
            m_lines << m_socket.readLine().trimmed();
    });
    m_socket.connectToHost(QHostAddress::LocalHost, port.toUShort());
    return waitFor([&] { return !m_lines.isEmpty(); }, timeoutMs);
}

bool ClickerHelperControl::command(const QByteArray &line, int timeoutMs)
{
    // Only lines after this point can answer the command, so an "OK" from an earlier one does not
    // count. Event lines that come in between stay stored for waitForLine().
    const qsizetype before = m_lines.size();
    m_socket.write(line + '\n');
    return waitFor([&] { return m_lines.indexOf("OK", before) >= 0; }, timeoutMs);
}

// Lines already received count as well. To wait for something new, take lineCount() before the
// action and pass it as `from`.
bool ClickerHelperControl::waitForLine(const QByteArray &part, int timeoutMs, qsizetype from)
{
    return waitFor(
        [&] {
            for (qsizetype i = from; i < m_lines.size(); ++i)
                if (m_lines[i].contains(part))
                    return true;
            return false;
        },
        timeoutMs);
}

void useSharedSettingsDomain()
{
    const auto settings = OLSettingsController::sharedInstance();
    settings->setSettingsGroup(OLPreferences::sharedDomain());
    settings->registerDefaults();
}

namespace {
// A port a program of the test listens on later: below the range the kernel hands out to
// outgoing connections and to port 0, so that nothing takes it between this probe and the
// program's listen.
qint64 freeListeningPort()
{
    // The random start keeps test processes running side by side apart; the atomic counter gives
    // successive calls in this process different candidates.
    static std::atomic<int> next{int(20000 + QRandomGenerator::global()->bounded(10000))};
    for (int tries = 0; tries < 200; ++tries) {
        // Wraps the counter into 20000 to 31999: 31996 stays as it is, while the next value,
        // 32003, becomes 20003. As 7 and 12000 share no factor, the 200 tries are 200 different
        // ports.
        const int port = 20000 + (next.fetch_add(7) - 20000) % 12000;
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port)))
            return port;
    }
    return 0;
}
} // namespace

void useFreeClickerPort()
{
    const qint64 port = freeListeningPort();
    // A result of 0 means that no try succeeded; the settings then keep the port they had.
    if (!port)
        return;
    for (const QString &domain : {OLPreferences::webDomain(), OLPreferences::sharedDomain()})
        OLPreferences::forDomain(domain)->setValue(OLClikraController::kClikraPortKey, port);
}

void useFreePowerPointSocketPort()
{
    const qint64 port = freeListeningPort();
    if (!port)
        return;
    // The port is written through the settings controller, so the controller is turned to the
    // shared domain first.
    useSharedSettingsDomain();
    OLSettingsController::sharedInstance()->systemSettings()->setPowerPointSocketPort(port);
}

void HostedWebFixture::forgetCrashReports()
{
    for (const QString &key : {QStringLiteral("Configuration/webCrashReportDsn"), QStringLiteral("Configuration/addInCrashReportDsn")})
        OLPreferences::shared()->remove(key);
    const QDir osterlin(QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin")));
    for (const QString &application : {QStringLiteral("Brevano web"), QStringLiteral("Brevano web for PowerPoint")})
        QDir(osterlin.filePath(application + QStringLiteral("/Crash Reports"))).removeRecursively();
}

void HostedWebFixture::SetUp()
{
    useFreeClickerPort();
    standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN));
    ASSERT_TRUE(standin->isRunning()) << standin->output().toStdString();
    m_control = StandinControl(*standin);
    OLCookieStore::shared().deleteAllCookies();
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    const QString regionsUrl = standin->baseUrl(QStringLiteral("regions")) + QStringLiteral("api/");
    OLConfiguration::set(QStringLiteral("regionsProductionUrl"), regionsUrl);
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/regionsProductionUrl"), regionsUrl);
    useSharedSettingsDomain();
    // What an earlier test of this process left: PowerPoint installed, the remember-me
    // prompt turned off, the programs' logs, the clicker stand-in's info files (a stale
    // one names a helper that has gone).
    installPowerPoint(false);
    for (const QString &folder : {testRoot(), QDir::tempPath()}) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("clikra*.info")}, QDir::Files))
            QFile::remove(dir.filePath(name));
    }
    OLSettingsController::sharedInstance()->softwareSettings()->setSuppressRememberMe(false);
    // Zephyl's polling settings as a fresh install has them (a test's settings sheet
    // saves its choices, such as no charts or screen pictures sent to the devices).
    for (const QString &key : OLSoftwareSettings::zephylDefaults().keys())
        OLSettingsController::sharedInstance()->settingStorage()->removeObject(key);
    QFile::remove(QDir(OLGlobalPaths::userApplicationSupportDirectory())
                      .filePath(QStringLiteral("Osterlin/Brevano web for PowerPoint/ZAVidAdeZi.log")));
    QFile::remove(QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web/BVWeb.log")));
    // Analytics a quit could not upload (a test held the upload back): the next program
    // would send them at its start, an upload its test does not expect.
    QDir(QDir(OLGlobalPaths::userApplicationSupportDirectory()).filePath(QStringLiteral("Osterlin/Brevano web/Analytics")))
        .removeRecursively();
    // A crash-reporting test's reports and reporting address (never sent: a closed port).
    forgetCrashReports();
    const OLRegionPtr region = standinRegion(m_control);
    ASSERT_TRUE(region);
    OLServerURLs::setCurrentRegion(region);
    OLSettingsController::sharedInstance()->systemSettings()->setSelectedRegion(region);
}

void HostedWebFixture::TearDown()
{
    forgetCrashReports();
    OLCookieStore::shared().deleteAllCookies();
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
    standin.reset();
}

QJsonObject HostedWebFixture::control(const QByteArray &method, const QString &path, const QJsonObject &body)
{
    return m_control.send(method, path, body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact))
        .object();
}

QNetworkCookie HostedWebFixture::signInCookie()
{
    QNetworkCookie cookie("osterlin_session", m_control.signIn().toUtf8());
    // With the root path the cookie fits every path of the host it is used for.
    cookie.setPath(QStringLiteral("/"));
    return cookie;
}

QJsonArray HostedWebFixture::requests(const QString &service, const QString &path) { return m_control.requests(service, path); }

// Stores a probe cookie and tries to read it back. The earlier value is put back whatever the
// result, so a remembered sign-in survives the check.
bool HostedWebFixture::storedCookiesWork()
{
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    const auto before = system->rememberedUserData();
    system->setRememberedUserData(QList<QNetworkCookie>{QNetworkCookie("probe", "1")});
    const bool works = system->rememberedUserData().has_value();
    system->setRememberedUserData(before);
    return works;
}

// Searches from the end, as each new line replaces the state the earlier ones told. Without such a
// line the result is an empty string.
QString dashboardLine(const ProgramDriver &program)
{
    const QStringList lines = program.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(QLatin1String("Dashboard: ")))
            return lines[i];
    return QString();
}

// Only the newest line is compared at each poll, so a state that came and went between two polls
// is not seen.
bool waitForDashboard(const ProgramDriver &program, const QString &part, int timeoutMs)
{
    return waitFor([&] { return dashboardLine(program).contains(part); }, timeoutMs);
}

// A file that cannot be opened gives an empty list, so startedAddIns() is 0 until the child has
// written its report.
QStringList addInReport(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int startedAddIns(const QString &path)
{
    int n = 0;
    for (const QString &line : addInReport(path))
        n += line.startsWith(QLatin1String("started ")) ? 1 : 0;
    return n;
}

void installPowerPoint(bool installed)
{
    const QString bundle = QDir(testRoot()).filePath(QStringLiteral("Applications/Microsoft PowerPoint.app"));
    if (installed) {
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                    "<key>CFBundleIdentifier</key><string>com.microsoft.Powerpoint</string>"
                    "<key>CFBundleVersion</key><string>16.89</string></dict></plist>\n");
    } else {
        // An earlier test of this process may have installed it.
        QDir(bundle).removeRecursively();
    }
    // The list names the test's own folder in both cases, so a PowerPoint really installed on the
    // machine is not on it.
    OLPreferences::shared()->setValue(QStringLiteral("Configuration/powerPointBundlePaths"), QStringList{bundle});
}
