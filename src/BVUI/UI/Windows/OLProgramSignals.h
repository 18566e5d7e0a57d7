#pragma once

#include <functional>

class QObject;

// What both programs' main() needs before the application runs.
namespace OLProgramSignals {

// SIGTERM and SIGINT call quit on the main thread (through a socket pair, so the
// handler only writes a byte), so that the application's shut-down runs.
void watchTerminationSignals(QObject *owner, std::function<void()> quit);

// Whether an X11 or Wayland display is named in the environment.
bool hasDisplay();

} // namespace OLProgramSignals
