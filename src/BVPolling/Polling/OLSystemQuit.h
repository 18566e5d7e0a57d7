#pragma once

#include <functional>
#include <memory>

class OLPollingSession;

// What both programs do when the system asks them to quit (SIGTERM, SIGINT: a log-out or
// shut-down): nobody is asked, nothing is left open on the hosted service. Main thread.
namespace OLSystemQuit {

// The most one step waits: the whole quit must end within a few seconds.
inline constexpr int kStepMs = 3000;

// Closes the session's open poll, then ends the hosted session with its results kept
// under the session's name, each step waited for at most kStepMs (or until hurry());
// then runs `then` on the main thread. The main loop runs meanwhile.
void closePollAndEndSession(const std::shared_ptr<OLPollingSession> &session, std::function<void()> then);

// A second quit signal: the steps still waited for are skipped.
void hurry();
bool isHurried();

} // namespace OLSystemQuit
