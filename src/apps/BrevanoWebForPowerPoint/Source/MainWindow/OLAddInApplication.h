#pragma once

#include <functional>

class AppDelegate;

// The shared application of the add-in application: its delegate and the termination
// request. Main thread only.
class OLAddInApplication {
public:
    static OLAddInApplication &shared();

    AppDelegate *delegate() const { return m_delegate; }
    void setDelegate(AppDelegate *delegate) { m_delegate = delegate; }

    // Asks the delegate; when it answers terminate-now, runs its shut-down and ends the
    // event loop. A request while a shut-down runs is ignored.
    void terminate();
    bool isTerminating() const { return m_terminating; }
    // The system's quit (SIGTERM, SIGINT): nobody is asked. Open modal runs end, the
    // delegate closes what is open, then the normal quit runs without its prompt. A
    // second request meanwhile cuts the delegate's waits short.
    void terminateForSystem();
    bool isSystemQuit() const { return m_systemQuit; }

    // What ends the event loop after the shut-down (QCoreApplication::exit by default).
    using ExitFunction = std::function<void(int)>;
    static void setExitFunction(ExitFunction exit);

private:
    OLAddInApplication() = default;
    AppDelegate *m_delegate = nullptr;
    bool m_terminating = false;
    bool m_systemQuit = false;
};
