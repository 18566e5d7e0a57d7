#pragma once

#include "BVClikra/Clikra/IP/OLClikraServer.h"
#include "BVClikra/Clikra/OLClikraControllerDelegate.h"
#include "BVClikra/Clikra/OLClikraLauncher.h"
#include "BVClikra/Clikra/OLClikraLauncherDelegate.h"
#include "BVClikra/Clikra/OLClikraState.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"

#include <atomic>
#include <memory>
#include <mutex>

class OLPreferences;

// The clicker link's one entry point: starts the listener and then the helper, stops
// both, keeps the link state (announced at every assignment with
// "OLNotificationClikraStateChanged", on the assigning thread) and passes receivers,
// channels and session joins between the application and the helper.
//
// Start, stop and the queries run on the caller's thread (the main thread); listener
// events arrive on the listener's queue and the helper's end on a background queue,
// so the state is atomic.
class OLClikraController : public OLClikraServerDelegate,
                           public OLClikraLauncherDelegate,
                           public std::enable_shared_from_this<OLClikraController> {
public:
    static constexpr qint64 kDefaultClikraPort = 12345;
    static inline const QString kClikraPortKey = QStringLiteral("clikraPort");

    // The process's controller, created on first use and kept for the process's life.
    static std::shared_ptr<OLClikraController> sharedController();
    // A controller of its own (tests).
    static std::shared_ptr<OLClikraController> create();
    ~OLClikraController() override;

    OLClikraState state() const { return m_state.load(); }
    void setState(OLClikraState state);
    std::shared_ptr<OLLoggerProtocol> logger() const;
    void setLogger(std::shared_ptr<OLLoggerProtocol> logger);
    std::shared_ptr<OLClikraControllerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<OLClikraControllerDelegate> delegate);

    const OLClikraServerPtr &clikraServer() const { return m_clikraServer; }
    const OLClikraLauncherPtr &clikraLauncher() const { return m_clikraLauncher; }

    void startClikra();
    void stopClikra();
    QList<OLCKReceiver> receivers() const;
    void setChannel(qint64 channel, const OLCKReceiver &receiver);
    OLControlErrorCode lastServerErrorCode() const;
    bool retry();

    // "clikraPort" of the running application's own standard preferences; 12345 when
    // it is missing or below 1.
    qint64 clikraPort() const;
    // The running application's own preferences domain: the main bundle's identifier,
    // else the add-in application's domain.
    static std::shared_ptr<OLPreferences> standardPreferences();

    // OLClikraLauncherDelegate
    void clikraExited() override;
    // OLClikraServerDelegate
    void clientConnected() override;
    void clientDisconnected() override;
    void mobileResponsesConnectionError() override;

private:
    OLClikraController() = default;
    void launchClikraClient(qint64 port);
    void record(const QString &message, const QString &component, OLLogLevel level, bool writeToFile) const;

    std::atomic<OLClikraState> m_state{OLClikraState::notConnected};
    mutable std::mutex m_mutex;
    std::shared_ptr<OLLoggerProtocol> m_logger;
    std::weak_ptr<OLClikraControllerDelegate> m_delegate;
    OLClikraServerPtr m_clikraServer;
    OLClikraLauncherPtr m_clikraLauncher;
};

using OLClikraControllerPtr = std::shared_ptr<OLClikraController>;
