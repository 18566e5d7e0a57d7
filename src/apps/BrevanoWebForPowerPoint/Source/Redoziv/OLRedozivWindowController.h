#pragma once

#include <QObject>

#include <memory>

class OLFloatingWindow;
class OLPowerPointPollingSession;
class OLPowerPointProxy;
class OLRedozivViewController;
class QWidget;

// The Redoziv of one slide show: the floating panel over PowerPoint and the bar inside
// it. The toolbar makes one when a slide show starts, shows it, and closes and releases
// it when the show ends. Main thread only.
class OLRedozivWindowController : public QObject {
    Q_OBJECT
public:
    // Without arguments: the application's polling session and PowerPoint proxy.
    explicit OLRedozivWindowController(std::shared_ptr<OLPowerPointPollingSession> session = {},
                                       std::shared_ptr<OLPowerPointProxy> proxy = {});
    ~OLRedozivWindowController() override;

    OLFloatingWindow *window() const { return m_window.get(); }
    OLRedozivViewController *contentViewController() const { return m_contentViewController.get(); }

    // Places the bar (its saved position or the top-right corner) and shows it.
    void showWindow();
    // Stores the position and hides the window; the controller can then be released.
    void close();

private:
    std::unique_ptr<OLFloatingWindow> m_window;
    std::shared_ptr<OLRedozivViewController> m_contentViewController;
};
