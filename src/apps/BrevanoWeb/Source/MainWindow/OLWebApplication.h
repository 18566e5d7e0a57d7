#pragma once

#include <QObject>

#include <functional>

class AppDelegate;

// How the application presents itself: regular (a task-bar entry for its windows)
// or accessory (its windows keep out of the task bar while another program leads).
enum class OLActivationPolicy { regular, accessory };

// The shared application: its delegate, the termination request and the activation
// policy. Main thread only.
class OLWebApplication : public QObject {
    Q_OBJECT
public:
    static OLWebApplication &shared();

    AppDelegate *delegate() const { return m_delegate; }
    void setDelegate(AppDelegate *delegate) { m_delegate = delegate; }

    // Asks the delegate; when it answers terminate-now, runs its shut-down and ends
    // the event loop. A request while a shut-down runs is ignored.
    void terminate(QObject *sender);
    bool isTerminating() const { return m_terminating; }
    // The system's quit (SIGTERM, SIGINT): nobody is asked. Open modal runs end, an open
    // Zephyl poll is closed and the hosted session ended, then the normal quit runs
    // without its prompt. A second request meanwhile cuts the waits short.
    void terminateForSystem();
    bool isSystemQuit() const { return m_systemQuit; }

    OLActivationPolicy activationPolicy() const { return m_policy; }
    void setActivationPolicy(OLActivationPolicy policy);
    // Raises the application's key window.
    void activate(bool ignoringOtherApps);

    // What ends the process's event loop after the shut-down (QCoreApplication::exit by
    // default); tests replace it. Answers the earlier one.
    using ExitFunction = std::function<void(int)>;
    static ExitFunction setExitFunction(ExitFunction exit);
    // Lets a new run start after a completed shut-down (tests only).
    void resetTermination();

signals:
    void activationPolicyChanged(OLActivationPolicy policy);

private:
    OLWebApplication() = default;
    AppDelegate *m_delegate = nullptr;
    bool m_terminating = false;
    bool m_systemQuit = false;
    OLActivationPolicy m_policy = OLActivationPolicy::regular;
};
