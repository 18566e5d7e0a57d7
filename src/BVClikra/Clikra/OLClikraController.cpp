/*
 * Runs the listener and the helper as a pair. startClikra() opens the listener on the configured
 * port and then launches the helper with that same port, while stopClikra() takes the helper away,
 * has it terminated in the background and closes the listener. Both report back through weak
 * references to this object; the overrides at the end turn their events into states and pass
 * errors on to the application's delegate. The mutex guards only the logger and the delegate.
 */
#include "BVClikra/Clikra/OLClikraController.h"

#include "BVClikra/Clikra/OLClikraNotifications.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLBundle.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLNotificationCenter.h"
#include "platform/OLPreferences.h"
#include "platform/OLQueue.h"

namespace {
const QString kComponent = QStringLiteral("OLClikraController");
const QString kClikraComponent = QStringLiteral("Clikra");
} // namespace

std::shared_ptr<OLClikraController> OLClikraController::sharedController()
{
    // The pointer is never freed, so this controller's destructor does not run during process
    // exit, when other statics may already be gone.
    static auto *controller = new std::shared_ptr<OLClikraController>(create());
    return *controller;
}

std::shared_ptr<OLClikraController> OLClikraController::create()
{
    // The object must be owned by a shared_ptr from the start, because startClikra() hands out
    // weak_from_this().
    std::shared_ptr<OLClikraController> controller(new OLClikraController);
    controller->m_logger = OLLogger::sharedLogger();
    controller->m_clikraServer = OLClikraServer::create();
    controller->m_clikraLauncher = OLClikraLauncher::create();
    return controller;
}

OLClikraController::~OLClikraController()
{
    // The launcher can outlive this object, since its queued run holds a reference to it; the
    // delegate is cleared before the helper is told to end.
    m_clikraLauncher->setDelegate({});
    m_clikraLauncher->terminteClikra();
    m_clikraServer->setDelegate({});
    m_clikraServer->stopServer();
}

void OLClikraController::setState(OLClikraState state)
{
    // Stored before the post, so that an observer that reads state() does not find the old value.
    m_state.store(state);
    OLNotificationCenter::defaultCenter().post(kNotificationClikraStateChanged);
}

std::shared_ptr<OLLoggerProtocol> OLClikraController::logger() const
{
    std::lock_guard lock(m_mutex);
    return m_logger;
}

void OLClikraController::setLogger(std::shared_ptr<OLLoggerProtocol> logger)
{
    std::lock_guard lock(m_mutex);
    m_logger = std::move(logger);
}

std::shared_ptr<OLClikraControllerDelegate> OLClikraController::delegate() const
{
    std::lock_guard lock(m_mutex);
    // Returns a strong reference, or null once the delegate is gone, so a caller can use it with
    // the mutex released.
    return m_delegate.lock();
}

void OLClikraController::setDelegate(std::weak_ptr<OLClikraControllerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

void OLClikraController::record(const QString &message, const QString &component, OLLogLevel level, bool writeToFile) const
{
    if (auto l = logger())
        l->logMessage(message, component, level, writeToFile);
}

std::shared_ptr<OLPreferences> OLClikraController::standardPreferences()
{
    const QString identifier = OLBundle::main() ? OLBundle::main()->bundleIdentifier() : QString();
    // No main bundle and a bundle without an identifier both lead to the shared domain.
    return OLPreferences::forDomain(identifier.isEmpty() ? OLPreferences::sharedDomain() : identifier);
}

qint64 OLClikraController::clikraPort() const
{
    const qint64 port = standardPreferences()->integerValue(kClikraPortKey, 0);
    // A missing key reads as 0 and becomes 12345; a stored 8080 is kept.
    return port < 1 ? kDefaultClikraPort : port;
}

void OLClikraController::startClikra()
{
    // Set before the listener starts, so that an early connection is not missed.
    m_clikraServer->setDelegate(weak_from_this());
    const qint64 port = clikraPort();
    // Must come before the server and the helper start: set later, it could overwrite the
    // connected state that clientConnected() assigns from the listener's queue.
    setState(OLClikraState::connecting);
    // A repeated start keeps the open listener and still goes on to the launch, which brings back
    // a helper that has exited.
    if (m_clikraServer->isListening()) {
        record(QStringLiteral("Clikra server already running"), kComponent, OLLogLevel::info, true);
    } else {
        record(QStringLiteral("Starting Clikra Server"), kClikraComponent, OLLogLevel::info, false);
        if (!m_clikraServer->startServer(port)) {
            record(QStringLiteral("Error starting Clikra server with port %1").arg(port), kClikraComponent, OLLogLevel::error,
                   false);
            // The helper is not launched after this failure, as it would have no listener to
            // connect to.
            setState(OLClikraState::disconnected);
            // The localized text holds a printf-style %d, which QString::arg() does not fill in,
            // so it is replaced by hand.
            if (auto d = delegate())
                d->displayError(OLLocalizedString("Error starting Clikra server with port %d")
                                    .replace(QStringLiteral("%d"), QString::number(port)));
            return;
        }
    }
    launchClikraClient(port);
}

void OLClikraController::launchClikraClient(qint64 port)
{
    // Stays empty unless the launch failed, and that decides whether an error is reported below.
    QString text;
    switch (m_clikraLauncher->launchClikra(port)) {
    // Means only that the run was queued. The state stays connecting until clientConnected()
    // arrives.
    case OLClikraLaunchStatus::launched:
        m_clikraLauncher->setDelegate(weak_from_this());
        break;
    case OLClikraLaunchStatus::notFound:
        text = OLLocalizedString("Clikra client not found");
        setState(OLClikraState::disconnected);
        break;
    // startClikra() has just overwritten the state with connecting, so a link that is already up
    // has to be recognised again here.
    case OLClikraLaunchStatus::alreadyRunning: {
        m_clikraLauncher->setDelegate(weak_from_this());
        // Connected only when that helper's connection request was answered; otherwise
        // the state stays connecting until it connects (the listener may have just
        // started again, or the helper lost its link).
        const OLClikraClientPtr client = m_clikraServer->connectedClient();
        if (client && client->connectionRequest())
            setState(OLClikraState::connected);
        break;
    }
    }
    if (!text.isEmpty()) {
        record(text, kClikraComponent, OLLogLevel::error, true);
        if (auto d = delegate())
            d->displayError(text);
    }
}

void OLClikraController::stopClikra()
{
    if (m_clikraLauncher->hasClikraProcess()) {
        // Cleared first, so that this intended end is not reported as an unexpected exit.
        m_clikraLauncher->setDelegate({});
        // Taken from the launcher now, so that a start right after this one launches a
        // new helper instead of counting on this one, whose end is never reported.
        auto launcher = m_clikraLauncher;
        auto process = launcher->takeClikraProcess();
        // The lambda holds both the launcher and the process, so the termination goes through even
        // if this controller is destroyed meanwhile.
        OLQueue::global()->async([launcher, process] { launcher->terminateClikraProcess(process); });
    }
    if (m_clikraServer->isListening())
        m_clikraServer->stopServer();
    // Assigned, and so announced, even when neither helper nor listener was running.
    setState(OLClikraState::disconnected);
}

QList<OLCKReceiver> OLClikraController::receivers() const { return m_clikraServer->receivers(); }

void OLClikraController::setChannel(qint64 channel, const OLCKReceiver &receiver)
{
    m_clikraServer->setChannel(channel, receiver);
}

OLControlErrorCode OLClikraController::lastServerErrorCode() const { return m_clikraServer->lastErrorCode(); }

// Asks the helper to join the web service's current session again. False means there is no service
// or no session and nothing was requested; true means only that the join was requested, not that
// it succeeded.
bool OLClikraController::retry()
{
    auto service = OLMobileResponsesWebService::sharedInstance();
    const auto session = service ? service->currentSession() : std::nullopt;
    if (!session)
        return false;
    m_clikraServer->joinSession(session->sessionId);
    return true;
}

void OLClikraController::clikraExited()
{
    record(QStringLiteral("Clikra client exited"), kClikraComponent, OLLogLevel::error, false);
    // Set before the delegate is told: if the delegate starts the link again from its callback,
    // the new connecting state is not overwritten. The listener is left open, and such a start
    // reuses it.
    setState(OLClikraState::disconnected);
    if (auto d = delegate())
        d->clikraExited();
}

void OLClikraController::clientConnected() { setState(OLClikraState::connected); }

void OLClikraController::clientDisconnected() { setState(OLClikraState::disconnected); }

void OLClikraController::mobileResponsesConnectionError()
{
    // A state of its own keeps a lost hosted session apart from a lost helper; neither the helper
    // nor the listener is stopped here.
    setState(OLClikraState::mobileResponsesDisconnected);
    if (auto d = delegate())
        d->mobileResponsesConnectionError();
}
