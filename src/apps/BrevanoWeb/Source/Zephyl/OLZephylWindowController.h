#pragma once

#include <QObject>

#include <memory>

class OLZephylFloatingWindow;
class OLZephylPollingSession;
class OLZephylViewController;

// The initial controller of the "Zephyl" scenes: the bar's floating window with the
// bar as its content. The dashboard makes one when Zephyl mode starts and lets it go
// when the Zephyl session has ended.
class OLZephylWindowController : public QObject {
    Q_OBJECT
public:
    static inline const char *kStoryboardName = "Zephyl";

    explicit OLZephylWindowController(std::shared_ptr<OLZephylPollingSession> session = nullptr);
    ~OLZephylWindowController() override;

    OLZephylFloatingWindow *window() const { return m_window.get(); }
    OLZephylViewController *contentViewController() const { return m_content; }

    // Shows the window in front, placed and sized by the bar.
    void showWindow();
    // Hides it, keeping its position for the next show.
    void orderOut();

private:
    std::unique_ptr<OLZephylFloatingWindow> m_window;
    OLZephylViewController *m_content = nullptr;
};
