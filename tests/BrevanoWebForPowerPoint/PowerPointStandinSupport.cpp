#include "PowerPointStandinSupport.h"

#include "Alerts/OLProgressDisplayController.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVClikra/Clikra/OLClikraController.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVClikra/Clikra/OLClikraLauncher.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLBundle.h"
#include "platform/OLMessagePortServer.h"
#include "platform/OLClock.h"
#include "platform/OLConfiguration.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <memory>

void usePowerPointBundle(const QString &bundlePath)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, QStringLiteral(BV_OSASCRIPT_STANDIN));
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey, QStringList{bundlePath});
    // Made last, so the new shared utility cannot have read the runner or bundle paths that were
    // configured before.
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
}

AlertAnswerer::AlertAnswerer()
{
    m_timer.setInterval(5);
    // Runs on the event loop, so alerts are answered only while the test lets events through. The
    // timer is a member, so the connection ends with the object the lambda points to.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        // Recorded before the click, since the click can dismiss the alert. Entries read
        // "title|message".
        m_shown << alert->window()->windowTitle() + QLatin1Char('|') + alert->messageLabel()->text();
        alert->button1()->click();
    });
    m_timer.start();
}

AlertAnswerer::~AlertAnswerer()
{
    // The main queue runs in order: once this marker has run, every alert posted before it
    // has come up and been answered.
    auto drained = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared with the marker: if the wait gives up after its limit, a marker that runs
    // later still writes to living memory. The timer keeps answering during the wait, as members
    // are destroyed only after this body.
    OLQueue::main()->async([drained] { drained->store(true); });
    waitFor([drained] { return drained->load(); }, 10000);
}

void restoreMessengerPort()
{
    const auto port = OLPowerPointMessenger::sharedMessenger()->messagePort();
    // Nothing to do without a port, or while its socket file is still there. If the file has been
    // removed, the port is stopped and started anew.
    if (!port || QFileInfo::exists(port->socketPath()))
        return;
    port->stop();
    port->start();
}

void resetPowerPointLink()
{
    restoreMessengerPort();
    OLClock::setScale(1.0);
    OLClock::resetOffset();
    auto *progress = OLProgressDisplayController::sharedController();
    if (progress->isRunning())
        progress->cancel();
    // Cancelling need not end the progress at once, so the rest of the reset waits for it, up to
    // the limit.
    waitFor([progress] { return !progress->isRunning(); }, 5000);
    OLPowerPointMessenger::sharedMessenger()->socketServer()->stopServer();
    OLPowerPointProxy::sharedProxy()->resetLinkState();
    // No theme yet, as at start: a wait for the theme a launch brings must not be met by
    // an earlier test's.
    OLPowerPointProxy::sharedProxy()->setChartColors({});
    OLPowerPointProxy::sharedProxy()->setLabelColor(QColor(0, 0, 0));
    // Replaces the utility only; the bundle path set by usePowerPointBundle stays configured.
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    QDir(OLGlobalPaths::powerPoint2016BrevanoWebAddInDirectory()).removeRecursively();
    QDir(OLGlobalPaths::powerPoint2016HotSpotImagesDirectory()).removeRecursively();
    QFile::remove(OLPowerPointUtility::powerPointAppleScriptPath());
}

bool makePowerPointBundle(const QString &bundlePath)
{
    if (!QDir().mkpath(bundlePath + QStringLiteral("/Contents")))
        return false;
    // QFile::copy does not overwrite, so an Info.plist from an earlier call has to go first.
    QFile::remove(bundlePath + QStringLiteral("/Contents/Info.plist"));
    return QFile::copy(QStringLiteral(BV_POWERPOINT_BUNDLE "/Contents/Info.plist"),
                       bundlePath + QStringLiteral("/Contents/Info.plist"));
}

std::unique_ptr<StandinProcess> startPowerPoint(const QString &bundlePath, const QStringList &extraArguments)
{
    return std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN),
        QStringList{QStringLiteral("--bundle"), bundlePath, QStringLiteral("--shared-lib"), QStringLiteral(BV_OLSHAREDLIB_COPY)}
            + extraArguments);
}

// A reply without this entry gives an empty array, which looks the same as a log in which nothing
// ran.
QJsonArray scriptLog(const StandinControl &control)
{
    return control.get(QStringLiteral("log")).value(QStringLiteral("entries")).toArray();
}
QJsonArray sentMessages(const StandinControl &control)
{
    return control.get(QStringLiteral("log")).value(QStringLiteral("sent")).toArray();
}

QStringList scriptSummary(const QJsonArray &log)
{
    QStringList lines;
    for (const QJsonValue &value : log) {
        const QJsonObject entry = value.toObject();
        // A macro becomes one line such as SetUseSocket(true,14217); other entries show just their
        // op. Commas inside a parameter are not escaped.
        if (entry[QStringLiteral("op")].toString() == QLatin1String("macro"))
            lines << entry[QStringLiteral("macro")].toString() + QLatin1Char('(')
                         + entry[QStringLiteral("parameters")].toVariant().toStringList().join(QLatin1Char(',')) + QLatin1Char(')');
        else
            lines << entry[QStringLiteral("op")].toString();
    }
    return lines;
}

bool writePng(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, "PNG");
}

ClickerHelperBundle::ClickerHelperBundle()
    : m_infoPath(testRoot() + QStringLiteral("/clikra.info"))
    , m_previousBundle(OLBundle::main())
{
    const QString app = testRoot() + QStringLiteral("/bundle/Brevano.app");
    const QString helperFolder = app + QStringLiteral("/Contents/Resources/Clikra.app/Contents/MacOS");
    // An earlier helper bundle of this process left its link and info file behind.
    QFile::remove(helperFolder + QStringLiteral("/Clikra"));
    QFile::remove(m_infoPath);
    // An early return here or below leaves m_ready unset.
    if (!QDir().mkpath(helperFolder) || !QFile::link(QStringLiteral(BV_CLIKRA_STANDIN), helperFolder + QStringLiteral("/Clikra")))
        return;
    OLBundle::setMain(OLBundle::fromPath(app));
    qputenv("BV_CLIKRA_STANDIN_INFO", m_infoPath.toUtf8());
    // Port 0 lets the system choose a free port. The probe closes at the end of the constructor,
    // which frees the number for the helper.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return;
    OLClikraController::standardPreferences()->setValue(OLClikraController::kClikraPortKey, qint64(probe.serverPort()));
    m_ready = true;
}

ClickerHelperBundle::~ClickerHelperBundle()
{
    if (m_controller) {
        m_controller->stopClikra();
        // The helper has to be gone before its port setting, environment variable and bundle are
        // taken away below.
        waitFor([&] { return !m_controller->clikraLauncher()->hasClikraProcess(); }, 10000);
    }
    OLClikraController::standardPreferences()->remove(OLClikraController::kClikraPortKey);
    qunsetenv("BV_CLIKRA_STANDIN_INFO");
    OLBundle::setMain(m_previousBundle);
}

qint64 ClickerHelperBundle::info(const QByteArray &key) const
{
    QFile file(m_infoPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(key + ' '))
            return line.mid(key.size() + 1).trimmed().toLongLong();
    return 0;
}
