#pragma once

#include <QString>

#include <functional>

// One copy of the add-in application per user: a second copy would take over the add-in
// port, the message port and the channel PowerPoint uses, and empty the folders the
// running copy draws into. The copy that holds the per-user lock (a file lock in the
// message ports' socket folder, released by the system however the process ends) is
// the one; a later copy asks it, over a per-user local socket, to bring its window
// forward, and exits having touched nothing else. Main thread, before anything starts.
class OLSingleInstance {
public:
    static inline const QString kPortName = QStringLiteral("com.osterlin.Brevano-Web-Add-In.instance");
    static constexpr int kActivateMessageID = 1;
    // How long a later copy tries to reach a first copy that is still starting.
    static constexpr int kReachTimeoutMs = 10000;

    // True when this process is the one copy (it keeps the lock until it ends); also
    // true when no lock can be taken at all (no usable folder), so the program still runs.
    static bool claim();
    // The first copy: later copies' requests call `bringForward` on the main thread.
    static void listen(std::function<void()> bringForward);
    // A later copy: asks the first copy to come forward; true when it was reached.
    static bool bringFirstCopyForward();
};
