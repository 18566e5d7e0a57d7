#pragma once

#include "Alerts/OLClikraAlertWindowController.h"

#include "BVClikra/Clikra/OLClikraControllerDelegate.h"
#include "platform/OLNotificationCenter.h"

#include <functional>
#include <memory>

class OLClikraController;

// The clicker link's delegate in the add-in application: each report becomes an alert
// on the main thread; a lost hosted session opens the reconnect window, whose Retry
// asks the link to join again; the window closes by itself once the helper reports the
// session joined. Lives for the whole run.
class OLClikraAlertHandler : public OLClikraControllerDelegate,
                             public OLClikraAlertWindowDelegate,
                             public std::enable_shared_from_this<OLClikraAlertHandler> {
public:
    static std::shared_ptr<OLClikraAlertHandler> sharedInstance();

    // The controller a retry asks (the shared one unless set).
    void setClikraController(std::shared_ptr<OLClikraController> controller);

    // The reconnect window while one is open (main thread).
    OLClikraAlertWindowController *clikraAlertController() const { return m_clikraAlertController.get(); }

    // OLClikraControllerDelegate: any thread; the work moves to the main queue.
    void clikraExited() override;
    void mobileResponsesConnectionError() override;
    void displayError(const QString &message) override;

    // OLClikraAlertWindowDelegate: main thread.
    void clikraAlertRetryClicked() override;
    void clikraAlertWindowClosed() override;

    OLClikraAlertHandler() = default;

private:
    std::shared_ptr<OLClikraController> controller() const;
    // Main thread: a status after a retry that reports no error means the helper joined,
    // and the waiting window (its buttons disabled) goes.
    void statusUpdated();

    std::unique_ptr<OLClikraAlertWindowController> m_clikraAlertController;
    std::shared_ptr<OLClikraController> m_controller;
    bool m_retrying = false; // main thread
    bool m_observingStatus = false; // main thread
    OLObserverGuard m_statusObserver;
};
